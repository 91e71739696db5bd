// Reads and writes a whole show through its JSON model and compares the times with
// QJsonDocument parsing and printing the same text in the same run. The show is the demo
// project 4712's newest one, grown to 200 competitions with every value set, held by a
// version with the 2025 catalogue (so writing "Aufgabe" looks up each definition). Prints
// figures; it never passes or fails.
//
// Last line: RESULT show_read_ratio=<median SetAsJSONText into a fresh show / median
// QJsonDocument::fromJson> show_write_ratio=<median GetAsJSONText / median toJson(Compact)>
#include "HvkJSONObjects.h"
#include "KOBUModelProjectVersions.h"
#include "KOBUModelTournament.h"
#include "KOBUModelTournamentParts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Middle of the sorted times, without a warm-up run: 31 runs give index 15, the sixteenth
// smallest. aRuns must be at least 1, as the middle is read without a check for an empty list.
double medianMs(int aRuns, const std::function<void()> &aWork)
{
    std::vector<double> times;
    for (int i = 0; i < aRuns; ++i) {
        QElapsedTimer t;
        t.start();
        aWork();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Throws when the file cannot be opened. Text that is not a JSON object is no error here: it comes
// back as an empty object, and the lookups of the callers then find nothing. KOBU_DEMO_DIR must be
// a string literal, since it is joined with "/" at compile time.
QJsonObject demoFile(const char *aName)
{
    QFile file(QStringLiteral(KOBU_DEMO_DIR "/") + QLatin1String(aName));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("cannot read ") + aName);
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The newest saved show of project 4712.
QJsonObject newestShow()
{
    QJsonObject newest;
    // Starts empty, so the first entry of the project with a time wins.
    QString time;
    for (const QJsonValue &v : demoFile("shows.json").value(QStringLiteral("versions")).toArray()) {
        const QJsonObject entry = v.toObject();
        // Times are compared as text, which gives the order in time only while they share one
        // format with the largest unit first. On equal times the earlier entry in the file stays.
        // The project must be a JSON string; a number would read as empty text and not match.
        if (entry.value(QStringLiteral("project")).toString() == QStringLiteral("4712") &&
            entry.value(QStringLiteral("time")).toString() > time) {
            time = entry.value(QStringLiteral("time")).toString();
            newest = entry.value(QStringLiteral("show")).toObject();
        }
    }
    // Still empty when no entry matched; unlike catalogue2025, this does not throw.
    return newest;
}

// Takes the first catalogue whose validFrom is exactly 20250101, and throws when there is none,
// because the write figures depend on its definitions.
QJsonObject catalogue2025()
{
    for (const QJsonValue &v :
         demoFile("catalogues.json").value(QStringLiteral("catalogues")).toArray()) {
        if (v.toObject().value(QStringLiteral("validFrom")).toString() ==
            QStringLiteral("20250101"))
            return v.toObject().value(QStringLiteral("model")).toObject();
    }
    throw std::runtime_error("no 2025 catalogue");
}

// Every stored value of a competition set, varied by its number.
void fillPart(THvkKobuTournamentPartData &aPart, int aNumber)
{
    const QString n = QString::number(aNumber);
    // Numbers 1 to 200 give the IDs 100001 to 100200, so no two competitions share one.
    aPart.HvID = 100000 + aNumber;
    aPart.Comment = QStringLiteral("Bitte Aufgabe prüfen ") + n;
    aPart.CommentHistory = QStringLiteral("Eingereicht am 01.03.2025");
    aPart.SetNumber(aNumber);
    aPart.TitleText = QStringLiteral("Dressurprüfung Kl. A - Abteilung ") + n;
    aPart.SubTitleText = QStringLiteral("für Reiter der Leistungsklassen 5 und 6");
    aPart.AddPricesE = QStringLiteral("Schleifen und Ehrenpreise");
    aPart.AddPricesZP = QStringLiteral("Züchterprämie 50 €");
    // The same task in each competition, so each one written needs the lookup of its definition.
    aPart.SetAufgabe(QStringLiteral("A5"));
    aPart.SetAufgabeText(QStringLiteral("<p>Aufgabe A5 aus dem Aufgabenheft</p>"));
    aPart.SetAusrText(QStringLiteral("Trense oder Kandare"));
    aPart.Bezeichnung1 = QStringLiteral("Dressurprüfung");
    aPart.Bezeichnung2 = QStringLiteral("Kl. A");
    aPart.SetBezeichnungText(QStringLiteral("Abteilung nach Los"));
    aPart.ClosedForPros = true;
    aPart.EiBeiNennung = true;
    aPart.EiBeiStart = true;
    aPart.EiNotForm = TVTCWHoPays::wpTN;
    aPart.Geld = 300 + aNumber;
    aPart.GeldText = QStringLiteral("1. Preis 60 €");
    aPart.GeldNichtAusgezahlt = true;
    aPart.HasLateEntry = true;
    aPart.HorseTyp = TVHorseType::htHorse;
    aPart.International = true;
    aPart.IsFinal = true;
    aPart.IsQualification = true;
    aPart.LateEntry = 20;
    aPart.Leistungsklassen = QStringLiteral("5-6");
    aPart.SetLeistungsklassenText(QStringLiteral("LK 5 und 6"));
    aPart.MaxAge = 99;
    aPart.MaxHorses = 2;
    aPart.SetMaxHorsesText(QStringLiteral("zwei Pferde je Reiter"));
    aPart.MaxRiders = 1;
    aPart.MaxStartPlaces = 40;
    aPart.MinAge = 10;
    aPart.NennGeld = 10;
    aPart.SetNennGeldText(QStringLiteral("inkl. LK-Abgabe"));
    aPart.OnlyEinsatz = true;
    aPart.Partition = QStringLiteral("25;20;15;10;10;10;10");
    aPart.PferdeAlter = QStringLiteral("4j.+ält.");
    aPart.SetPferdeAlterText(QStringLiteral("vier Jahre und älter"));
    aPart.SetRichtverfahrenText(QStringLiteral("Richtverfahren 401"));
    aPart.SF = TVStartSeqType::sqtnormal;
    aPart.Sockelbetrag = 5;
    aPart.SpareTime = 0.25;
    aPart.Startgeld = 5.5;
    // Even numbers fall on day 1, odd ones on day 2.
    aPart.TDay = 1 + aNumber % 2;
    // Markup and an entity in the value, so that "<", ">" and "&" are part of the text to read and
    // write.
    aPart.TDayStrText = QStringLiteral("<b>Halle</b> &amp; Platz");
    aPart.Teilnehmerkreis = QStringLiteral("Alle Alterskl.");
    aPart.SetTeilnehmerkreisText(QStringLiteral("offen für alle"));
    aPart.TemplateID = aNumber % 2 ? QStringLiteral("LP-DRE-A") : QStringLiteral("LP-SPR-A");
    // The remainder plus 1 stays within 1 to 3: number 3 gives 1, number 4 gives 2, number 200
    // gives 3. The value 0 is not used.
    aPart.TimeOfDay = TVTournamentPartDayTime(1 + aNumber % 3);
    aPart.VN = 3;
    aPart.Zusatzgebuehr = 1.5;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    RegisterContactModels();
    const int competitions = 200;

    // Declared first, so it outlives the shows below that refer to it, including the fresh ones of
    // the read runs.
    TKOBUModelProjectVersion version;
    version.Catalog()->SetAsJSON(catalogue2025());
    THvkKobuTournamentData *show = version.Tournament();
    // The demo show supplies the data around the competitions. Its own competitions are then
    // cleared, so that the list holds exactly the 200 made here; the count check in the read runs
    // relies on that.
    show->SetAsJSON(newestShow());
    THvkKobuTournamentPartsData *parts = show->TournamentParts();
    parts->Clear();
    for (int i = 1; i <= competitions; ++i) {
        auto *part = new THvkKobuTournamentPartData();
        // Added before it is filled, so the setters in fillPart run on a competition that is
        // already in the show's list.
        parts->Add(part);
        fillPart(*part, i);
    }

    // The model's own output, not the demo file's text, feeds both readers; they parse the same
    // content. The UTF-8 copy and the parsed document are made once, outside the timing.
    const QString text = show->GetAsJSONText();
    const QByteArray utf8 = text.toUtf8();
    const QJsonDocument doc = QJsonDocument::fromJson(utf8);

    const int runs = 31;
    // Each run reads into a new show of the same version, so nothing is left over from the run
    // before. Its construction, the count check and its destruction are part of the time.
    const double readModel = medianMs(runs, [&] {
        THvkKobuTournamentData fresh(&version);
        // Stops the benchmark on a failed or partial read, which would otherwise look like a fast
        // one.
        if (!fresh.SetAsJSONText(text) || fresh.TournamentParts()->Count() != competitions)
            throw std::runtime_error("show not read");
    });
    const double readRaw = medianMs(runs, [&] { (void)QJsonDocument::fromJson(utf8); });
    const double writeModel = medianMs(runs, [&] { (void)show->GetAsJSONText(); });
    // doc was parsed beforehand, so this times the printing alone.
    const double writeRaw = medianMs(runs, [&] { (void)doc.toJson(QJsonDocument::Compact); });

    std::printf("competitions=%d json_bytes=%lld runs=%d\n", competitions, qlonglong(utf8.size()),
                runs);
    std::printf("read:  SetAsJSONText %.2f ms, QJsonDocument::fromJson %.2f ms\n", readModel,
                readRaw);
    std::printf("write: GetAsJSONText %.2f ms, QJsonDocument::toJson %.2f ms\n", writeModel,
                writeRaw);
    // Model time over raw time: 12 ms against 4 ms prints 3.00, and a higher ratio means a slower
    // model.
    std::printf("RESULT show_read_ratio=%.2f show_write_ratio=%.2f\n", readModel / readRaw,
                writeModel / writeRaw);
    return 0;
}
