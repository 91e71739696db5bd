// Reads and writes a large model tree through the JSON binding and compares the times
// with QJsonDocument parsing and printing the same text.
#include "HvkJSONData.h"
#include "KOBUDateTime.h"
#include "KOBUModelsBase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// One list element with a mix of strings, numbers, a date and a bool. A field is named three
// times: as a member, in its Q_PROPERTY and in its KOBU_JSON_PROPERTIES row. The doubles and the
// date also give their JSON type there.
class TBenchPart : public TKOBUModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString Bezeichnung1 MEMBER Bezeichnung1)
    Q_PROPERTY(QString Klasse MEMBER Klasse)
    Q_PROPERTY(int Nummer MEMBER Nummer)
    Q_PROPERTY(double Preisgeld MEMBER Preisgeld)
    Q_PROPERTY(double Einsatz MEMBER Einsatz)
    Q_PROPERTY(TDateTime Datum MEMBER Datum)
    Q_PROPERTY(bool Aktiv MEMBER Aktiv)
    Q_PROPERTY(qint64 ID MEMBER ID)
    KOBU_JSON_PROPERTIES(TBenchPart, TKOBUModelBase, {"Bezeichnung1", "Bezeichnung1"},
                         {"Klasse", "Klasse"}, {"Nummer", "Nummer"},
                         {"Preisgeld", "Preisgeld", TJSONValueDataType::jvFloat},
                         {"Einsatz", "Einsatz", TJSONValueDataType::jvFloat},
                         {"Datum", "Datum", TJSONValueDataType::jvDateTime}, {"Aktiv", "Aktiv"},
                         {"ID", "ID"})
    KOBU_MODEL_TYP("CTOUP")

public:
    using TKOBUModelBase::TKOBUModelBase;
    QString Bezeichnung1, Klasse;
    int Nummer = 0;
    double Preisgeld = 0, Einsatz = 0;
    TDateTime Datum = 0;
    bool Aktiv = false;
    qint64 ID = 0;
};

class TBenchParts : public THvkJSONList<TBenchPart>
{
    Q_OBJECT
};

class TBenchShow : public TKOBUModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString Ort MEMBER Ort)
    Q_PROPERTY(QObject *Parts READ Parts)
    KOBU_JSON_PROPERTIES(TBenchShow, TKOBUModelBase, {"Ort", "Ort"},
                         {"Parts", "Parts", TJSONValueDataType::jvObj})
    KOBU_MODEL_TYP("VTOUR")

public:
    using TKOBUModelBase::TKOBUModelBase;
    // The property has no WRITE, so the list can be filled through this pointer but not replaced.
    // It points into the show itself: callers must not delete it or keep it longer than the show.
    QObject *Parts() const { return const_cast<TBenchParts *>(&fParts); }
    QString Ort;
    TBenchParts fParts;
};

// Sorts the times and takes the middle one, so a single slow run does not shift the result: 7 runs
// give index 3, the fourth smallest. runs must be at least 1.
double medianMs(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int parts = 12000;
    TBenchShow show;
    show.Ort = QStringLiteral("Warendorf");
    for (int i = 0; i < parts; ++i) {
        auto *p = new TBenchPart;
        p->Bezeichnung1 = QStringLiteral("Springprüfung Kl. M* mit Stechen Nr. %1").arg(i);
        p->Klasse = QStringLiteral("M*");
        p->Nummer = i + 1;
        p->Preisgeld = 1234.5 + i;
        p->Einsatz = 12.5;
        // i % 15 keeps the day within 10 to 24, a valid May date for each i.
        TryEncodeDate(2025, 5, 10 + i % 15, p->Datum);
        p->Aktiv = i % 2;
        p->ID = 1000000000LL + i;
        show.fParts.Add(p);
    }
    // The binding's own output is the input of both readers, so they work on the same content. The
    // conversion to UTF-8 for QJsonDocument happens here, outside the timed calls.
    const QString text = show.GetAsJSONText();
    const QByteArray utf8 = text.toUtf8();
    const QJsonDocument doc = QJsonDocument::fromJson(utf8);

    const int runs = 7;
    const double writeBinding = medianMs(runs, [&] { (void)show.GetAsJSONText(); });
    const double writeRaw = medianMs(runs, [&] { (void)doc.toJson(QJsonDocument::Compact); });
    // A new show per run, so no run reads into a list that is already filled. Building and
    // destroying the copy counts towards the time.
    const double readBinding = medianMs(runs, [&] {
        TBenchShow copy;
        copy.SetAsJSONText(text);
    });
    const double readRaw = medianMs(runs, [&] { (void)QJsonDocument::fromJson(utf8); });

    // The show itself is the extra object: 12000 + 1 = 12001.
    std::printf("objects=%d json_bytes=%lld\n", parts + 1, (long long)utf8.size());
    std::printf("write: binding %.1f ms, QJsonDocument::toJson %.1f ms\n", writeBinding, writeRaw);
    std::printf("read:  binding %.1f ms (parse + bind), QJsonDocument::fromJson %.1f ms\n",
                readBinding, readRaw);
    // Above 1 the binding is the slower side: 90 ms against 30 ms prints 3.00.
    std::printf("RESULT json_read_ratio=%.2f json_write_ratio=%.2f\n", readBinding / readRaw,
                writeBinding / writeRaw);
    return 0;
}

#include "bench_json.moc"
