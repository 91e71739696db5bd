#pragma once

#include "HvkBasicInformationInterface.h"

// The information source every model derives from. Until the HTML forms engine answers
// tokens, a source finds nothing: Evaluate leaves the result untouched and Query
// answers nothing.
class THTMLInformationSource : public THvInterfacedObject, public IBasicInformationSource
{
    Q_OBJECT
    Q_INTERFACES(IBasicInformationSource)

public:
    explicit THTMLInformationSource(QObject *parent = nullptr);

    // Returns itself and appends nothing to the chain.
    IBasicInformationSource *
    CalcInformationTarget(TBasicInformationRedirector *ARedirector,
                          TIBasicInformationSourceList *ARedirChain) override;
    void Evaluate(TBasicInformationEvaluation *Evaluation) override;
    // The class name.
    QString GetDisplayname() const override;
    int GetImageIndex() const override { return -1; }
    IBasicUniversalValueRef Query(const TInformationQueryCommand &ACommand) override;
    QObject *TheInstance() override { return this; }
    void Prepare() override {}
};
