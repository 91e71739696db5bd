// Replays the HTML forms' fuzz corpus without libFuzzer (any compiler); with
// --write-seeds <dir> it writes short forms of a show and of a competition with the
// tokens of the demo forms, in the older inline form and (the competition's) converted.
#include "HvkUtilHTMLForms.h"
#include "KOBUFuzzReplay.h"

namespace {

const char *const kShow =
    "<html><head><title>A</title></head><body><p>{E=VANummer;S} in {E=Location;S}</p>"
    "<p>{E=StartOfT;D0dd.mm.yyyy} {E=Nennschluss;D@Ddd.mm.yyyy}</p>"
    "<p>{IIF=\"E=LateEntry;B\";eq;\"/T=T\";\"/T=ja\";\"/T=nein\"}</p>"
    "<p>{E=Veranstaltungsort.Ort;S}</p><p>{Offizielle=Richter;\", \"}{Offizielle=2;\", \"}</p>"
    "<div>{E=BesBestimmungen.myText;S}</div><p>{E=PartsPerDayHTML;S}</p>"
    "<p>{E=TournamentFees;\"LText;S\"}</p>{407=<prop str=\"TournamentParts\"/>"
    "<form str=\"Pruefung\"/><from int=\"0\"/><to int=\"9999\"/>}</body></html>";
const char *const kPart = "<h3>{E=Number;I}: {E=Bezeichnung1;S}</h3><p>{E=Geld;F#,##0.00} EUR</p>";

QByteArray converted(const char *aInline)
{
    TMergableHTML form(&HTMLInformationFactory());
    form.HTML = form.TokenDic.ConvertFromOld(QString::fromUtf8(aInline));
    return form.SaveToString().toUtf8();
}

QList<QPair<QString, QByteArray>> seeds()
{
    return {{QStringLiteral("show-inline"), kShow},
            {QStringLiteral("part-inline"), kPart},
            {QStringLiteral("part"), converted(kPart)}};
}

} // namespace

int main(int argc, char *argv[])
{
    return KOBUFuzzReplayMain(argc, argv, seeds);
}
