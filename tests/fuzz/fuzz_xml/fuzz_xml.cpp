// Fuzz entry point for the XML readers: the substring reader THvXML with all its
// searches and typed readers, the value list's three XML forms and the stored forms
// of tokens (parameter lists, instances and instance lists). The input is the text
// for every reader; for THvXML its first line names the element and its second the
// attribute searched, the rest is the text. The stored forms the program writes must
// read back to the same text. Readers may refuse a text with EKOBUError; a crash, a
// sanitizer report or an endless loop is a finding.
#include "HvkBasicInformationFactory.h"
#include "HvkBasicValues.h"
#include "HvkBasicXML.h"
#include "HvkUtilParamHelper.h"
#include "KOBUError.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

void check(bool aOk, const char *aWhat, const QString &aFirst, const QString &aSecond)
{
    if (aOk)
        return;
    std::fprintf(stderr, "%s does not read back the same\n%s\n%s\n", aWhat, qPrintable(aFirst),
                 qPrintable(aSecond));
    std::abort();
}

void searches(const QString &aTag, const QString &aAttr, const QString &aText)
{
    const THvXML xml(aText);
    xml.Attribut(aTag, aAttr);
    xml.IntAttribut(aTag, aAttr);
    xml.Int64Attribut(aTag, aAttr);
    xml.floatAttribut(aTag, aAttr);
    xml.DateAttribut(aTag, aAttr);
    xml.TimeAttribut(aTag, aAttr);
    xml.FullTimeAttribut(aTag, aAttr);
    xml.AdvReadEntity(aTag);
    const int count = xml.EntityCount(aTag);
    // Past the last element too, and the indices no element has.
    for (int i = -1; i <= qMin(count, 4) + 1; ++i) {
        xml.ReadEntity(aTag, i);
        xml.AdvReadEntity(aTag, i);
        xml.AdvReadInnerEntity(aTag, i);
        xml.AdvReadInnerEntityAsInteger(aTag, i);
        xml.AdvReadInnerEntityAsAnsiString(aTag, i);
        xml.AdvReadEntityAsXML(aTag, i);
        for (const bool ansi : {false, true}) {
            xml.AdvReadAttribut(aTag, i, aAttr, ansi);
            xml.AdvReadIntAttribut(aTag, i, aAttr, ansi);
            xml.AdvReadIdAttribut(aTag, i, aAttr, ansi);
            xml.AdvReadInt64Attribut(aTag, i, aAttr, ansi);
            xml.AdvReadFloatAttribut(aTag, i, aAttr, ansi);
            xml.AdvReadDateAttribut(aTag, i, aAttr, ansi);
            xml.AdvReadTimeAttribut(aTag, i, aAttr, ansi);
        }
        THvXML inner(aText);
        inner.TruncByInnerEntity(aTag, i);
    }
    QStringList list;
    xml.SetStringListAsXML(list, aTag);
    xml.replaceFirstInnerEntity(aTag, QStringLiteral("<x/>"));
    THvXML changed(aText);
    changed.InsertAttribut(aTag, aAttr, QStringLiteral("v"));
    changed.TruncByEntity(aTag);
    THvXML destroyed(aText);
    while (!destroyed.DestructiveReadEntity(aTag).isEmpty()) {
    }
    DecodeXMLValue(aText, false);
    DecodeXMLValue(aText, true);
    UnescapeXMLText(aText);
    EncodeXMLName(aText);
    CompactToDateTime(aText);
}

void valueLists(const QString &aText)
{
    QStringList errors;
    TValueList list;
    list.SetXML(aText, nullptr, &errors);
    list.AsXML(&errors);
    list.SetServiceXML(aText, &errors);
    list.ServiceXML(&errors);
    list.SetSimpleXML(aText, &errors);
    list.WriteToStr();
}

void storedTokens(TBasicInformationFactory &aFactory, const QString &aText)
{
    TInformationParamList params(nullptr, &aFactory);
    bool read = true;
    try {
        params.SetAsStorage(aText);
    } catch (const EKOBUError &) {
        read = false;
    }
    if (read) {
        // What the program stored must read (an error here is a finding too).
        const QString stored = params.AsStorage();
        TInformationParamList back(nullptr, &aFactory);
        back.SetAsStorage(stored);
        check(back.AsStorage() == stored, "parameter list", stored, back.AsStorage());
    }

    std::unique_ptr<TBasicInformationInstance> instance;
    try {
        instance = aFactory.CreateInformationInstance(aText);
    } catch (const EKOBUError &) {
    }
    if (instance) {
        const QString stored = instance->AsString();
        const auto back = aFactory.CreateInformationInstance(stored);
        check(back->AsString() == stored, "instance", stored, back->AsString());
    }

    TBasicInformationInstanceList list(&aFactory);
    read = true;
    try {
        list.SetAsStorageXML(aText);
    } catch (const EKOBUError &) {
        read = false;
    }
    if (read) {
        const QString stored = list.AsStorageXML();
        TBasicInformationInstanceList back(&aFactory);
        back.SetAsStorageXML(stored);
        check(back.AsStorageXML() == stored, "instance list", stored, back.AsStorageXML());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *aData, size_t aSize)
{
    static TBasicInformationFactory *const factory = [] {
        auto *f = new TBasicInformationFactory;
        f->FillInTheOldWay(TokenCatalogue());
        return f;
    }();
    const QString input =
        QString::fromUtf8(reinterpret_cast<const char *>(aData), qsizetype(aSize));
    const qsizetype tagEnd = input.indexOf(u'\n');
    const qsizetype attrEnd = tagEnd < 0 ? -1 : input.indexOf(u'\n', tagEnd + 1);
    if (attrEnd >= 0)
        searches(input.left(tagEnd), input.mid(tagEnd + 1, attrEnd - tagEnd - 1),
                 input.mid(attrEnd + 1));
    else
        searches(QStringLiteral("a"), QStringLiteral("t"), input);
    valueLists(input);
    storedTokens(*factory, input);
    return 0;
}
