#include "HvkUtilHTMLForms.h"

THTMLInformationSource::THTMLInformationSource(QObject *parent)
    : THvInterfacedObject(parent)
{}

IBasicInformationSource *
THTMLInformationSource::CalcInformationTarget(TBasicInformationRedirector *,
                                              TIBasicInformationSourceList *)
{
    return this;
}

void THTMLInformationSource::Evaluate(TBasicInformationEvaluation *) {}

QString THTMLInformationSource::GetDisplayname() const
{
    return QString::fromLatin1(metaObject()->className());
}

IBasicUniversalValueRef THTMLInformationSource::Query(const TInformationQueryCommand &)
{
    return nullptr;
}
