/*
 * Checks the demo forms in two ways. One test converts each .src.html text with TMergableHTML and
 * compares the result with the stored .html; the other merges announcement.html with a show read
 * from shows.json and looks for expected and forbidden texts in the output. The merge test reads
 * the stored forms, so it relies on what the conversion test compares. Both find their files below
 * KOBU_DEMO_DIR, which is fixed when the program is built.
 */
#include "HvkJSONObjects.h"
#include "HvkUtilHTMLForms.h"
#include "KOBUModelSettings.h"
#include "KOBUModelTournament.h"
#include "KOBUModelTournamentParts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// A file that can't be opened gives the same empty array as an empty file, so a caller that needs
// content has to check for it, as the conversion test does for its source.
QByteArray ReadFile(const QString &aPath)
{
    QFile file(aPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString FormsDir()
{
    return QStringLiteral(KOBU_DEMO_DIR "/forms/");
}

} // namespace

// The demo forms: written in the older inline form, converted into the committed forms,
// and merged against the newest demo show of project 4712.
class TestDemoForms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { RegisterContactModels(); }

    void convertedFormsAreCommitted_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("announcement") << "announcement";
        QTest::newRow("part") << "part";
    }
    void convertedFormsAreCommitted()
    {
        QFETCH(QString, name);
        const QByteArray source = ReadFile(FormsDir() + name + QStringLiteral(".src.html"));
        QVERIFY(!source.isEmpty());
        TMergableHTML form(&HTMLInformationFactory());
        form.HTML = form.TokenDic.ConvertFromOld(QString::fromUtf8(source));
        // The comparison is made on UTF-8 bytes, so a difference in white space or line ends
        // counts as well.
        const QByteArray regenerated = form.SaveToString().toUtf8();
        // A missing stored form reads as empty and ends up here too. The new text goes beside the
        // test program, so the test never overwrites the stored form.
        if (regenerated != ReadFile(FormsDir() + name + QStringLiteral(".html"))) {
            const QString path = QDir(QCoreApplication::applicationDirPath())
                                     .filePath(name + QStringLiteral(".html"));
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly) && out.write(regenerated) == regenerated.size());
            QFAIL(qPrintable(QStringLiteral("The committed form differs from its source; the "
                                            "regenerated form is in ") +
                             path));
        }
    }

    void announcementOfTheDemoShow()
    {
        const QJsonArray versions =
            QJsonDocument::fromJson(ReadFile(QStringLiteral(KOBU_DEMO_DIR "/shows.json")))
                .object()
                .value(QStringLiteral("versions"))
                .toArray();
        // The empty start object has the time "", which is less than any non-empty time, so the
        // first matching entry is taken. Times are compared as text and must therefore sort in the
        // order of time; of two equal times the earlier entry in the file stays.
        QJsonObject newest;
        for (const QJsonValue &v : versions) {
            const QJsonObject entry = v.toObject();
            if (entry.value(QStringLiteral("project")).toString() == u"4712" &&
                entry.value(QStringLiteral("time")).toString() >
                    newest.value(QStringLiteral("time")).toString())
                newest = entry;
        }
        THvkKobuTournamentData show;
        show.SetAsJSON(newest.value(QStringLiteral("show")));
        QCOMPARE(show.TournamentParts()->Count(), 3);
        // The form for the competitions comes from the settings, so it has to be set before the
        // merge below.
        show.Settings()->FormPart()->HTML =
            QString::fromUtf8(ReadFile(FormsDir() + QStringLiteral("part.html")));

        TMergableHTML form(&HTMLInformationFactory());
        form.Load(FormsDir() + QStringLiteral("announcement.html"));
        const QString out = form.MergeHTMLBodyOnly(&show);

        // The literals hold umlauts and the euro sign and are therefore read as UTF-8. A failure
        // prints the missing text and the whole output.
        for (const char *expected :
             {"Nr. 325002 in Beispielstadt", "Vom 05.07.2025 bis 06.07.2025",
              "Nennungsschluss: 17.06.2025", "Keine Nachnennungen.", "Anna Meier", "Dieter Weiß",
              "Reitweg 1, 12345 Beispielstadt", "Box &amp; Einstreu<br>", "120,00 €<br>",
              "Helmpflicht für alle Teilnehmer.", "Prüfung 1: Dressurprüfung",
              "Prüfung 2: Springprüfung", "Prüfung 3: Dressurprüfung", "Nenngeld: 10,00 EUR"})
            QVERIFY2(out.contains(QString::fromUtf8(expected)),
                     qPrintable(QString::fromUtf8(expected) + QStringLiteral("\n") + out));
        // One block for each of the three competitions counted above.
        QCOMPARE(out.count(QStringLiteral("<div class=\"TournamentParts\" >")), 3);
        for (const char *unexpected :
             {":n/a:", "???", "Fehler bei", "wrong format char", "property ", "<body", "<%"})
            QVERIFY2(!out.contains(QString::fromUtf8(unexpected)), unexpected);
    }
};

QTEST_GUILESS_MAIN(TestDemoForms)
#include "tst_demoforms.moc"
