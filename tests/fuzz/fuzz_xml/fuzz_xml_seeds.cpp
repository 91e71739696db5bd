// Replays the XML readers' fuzz corpus without libFuzzer (any compiler); with
// --write-seeds <dir> it writes seeds made by the program's own writers.
#include "HvkBasicInformationFactory.h"
#include "HvkBasicValues.h"
#include "HvkUtilParamHelper.h"
#include "KOBUFuzzReplay.h"

namespace {

// The entry point gives each input to all its readers, so a seed's name only tells which one it is
// meant for.
QList<QPair<QString, QByteArray>> seeds()
{
    // One value of each of several types goes into the list, which is then written in two forms
    // below, as AsXML and as ServiceXML.
    TValueList values;
    values.AddBoolean(QStringLiteral("b"), true);
    values.AddInteger(QStringLiteral("i"), -3);
    values.AddFloat(QStringLiteral("f"), 1.5);
    // Day 45000 is 15.03.2023 and the fraction 0.4375 is 10:30, so both the date and the time part
    // are filled.
    values.AddDateTime(QStringLiteral("d"), 45000.4375);
    // Markup characters, a line break, a tab, characters beyond ASCII and a control character make
    // the writer use its escapes.
    values.AddString(QStringLiteral("s"), QStringLiteral("<a & \"b\">\r\n\tü€\x01"));
    values.AddIdent(QStringLiteral("id"), 8);
    TInts ints;
    ints.Add(5);
    ints.Add(-1);
    values.AddInts(QStringLiteral("l"), ints);

    // Declared before the instance and the list, which hold its address, so that it is destroyed
    // after them.
    TBasicInformationFactory factory;
    factory.FillInTheOldWay(TokenCatalogue());
    TBasicInformationInstance instance(&factory);
    instance.SetToken(50105);
    instance.SetLevel(2);
    instance.SetWidth(150);
    instance.SetTitle(QStringLiteral("Preis €"));
    instance.SetFormat(QStringLiteral("0.00 €"));
    instance.ParamList()->SetAsOldString(
        QStringLiteral("Hallo;\"b;c\";<prop str=\"TournamentParts\"/> <to int=\"9999\"/>"));
    // The first item is in the form the program writes itself, the second is a short stored token
    // written by hand with an empty parameter element.
    TBasicInformationInstanceList list(&factory);
    list.Add(instance.AsString());
    list.Add(QStringLiteral("<TI ID=\"100\" img=\"T\" ><rd></rd></TI>"));

    // The first seed opens with the lines "a" and "x" because the entry point takes them as the
    // element and the attribute to search. An input with fewer than two line breaks is searched
    // for element "a" and attribute "t" instead.
    return {
        {QStringLiteral("hvxml"),
         QByteArrayLiteral("a\nx\n<r><a x=\"1,5\" y=\"20240514\"/><a>text &amp; &#32;</a>"
                           "<a x=\"12:30\">in<b>x</b></a><a/><b>2</b></r>")},
        {QStringLiteral("valuelist"), values.AsXML().toUtf8()},
        {QStringLiteral("servicexml"), values.ServiceXML().toUtf8()},
        {QStringLiteral("simplexml"), QByteArrayLiteral("<p><x i=\"3\"/><y s=\"a&amp;b\"/></p>")},
        {QStringLiteral("paramlist"), instance.ParamList()->AsStorage().toUtf8()},
        {QStringLiteral("instance"), instance.AsString().toUtf8()},
        {QStringLiteral("instancelist"), list.AsStorageXML().toUtf8()},
        {QStringLiteral("instancelines"), QByteArrayLiteral("E;150;Titel;Image\r\n/T=x;abc\n\nE")},
    };
}

} // namespace

int main(int argc, char *argv[])
{
    return KOBUFuzzReplayMain(argc, argv, seeds);
}
