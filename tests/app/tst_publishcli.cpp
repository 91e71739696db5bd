/*
 * Runs the publish program as a child process and judges it from outside, by its exit code, its
 * two output streams and the files it leaves. The setup step turns the demo data into input files
 * in one temporary folder, and the tests pass those paths on through publish(). Across the tests,
 * exit code 0 stands for success, 1 for findings of the show check, 2 for unusable arguments,
 * input or login, and 3 for an output file that cannot be written. One test starts a demo server
 * of its own and repeats the work over the network.
 */
#include "KOBUServerProcess.h"
#include "SyncSeed.h"
#include "SyncStore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A file that cannot be opened gives the same empty result as an empty file, so callers compare
// the content with something they expect.
QByteArray readFile(const QString &aPath)
{
    QFile file(aPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A short or failed write counts as failure. The file closes on return, so its bytes are flushed
// before a child process is started to read it.
bool writeFile(const QString &aPath, const QByteArray &aBytes)
{
    QFile file(aPath);
    return file.open(QIODevice::WriteOnly) && file.write(aBytes) == aBytes.size();
}

struct TRun
{
    // Stays -1 when the program does not start, crashes or runs out of time. No test expects -1,
    // so each of these cases fails the comparison.
    int code = -1;
    QString out;
    QString err;
};

// kobu-publish with aArgs and aInput on standard input; the platform is left to the
// program.
TRun publish(const QStringList &aArgs, const QByteArray &aInput = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child would otherwise inherit a platform set for the test run, such as offscreen, and
    // the tests would no longer show that the program copes without one.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KOBU_PUBLISH_PROGRAM), aArgs);
    p.write(aInput);
    // Ends standard input once the queued bytes are sent. A child that reads to the end of its
    // input would otherwise wait until the timeout.
    p.closeWriteChannel();
    TRun run;
    // Waits up to two minutes. On a timeout or a failed start the result keeps its defaults, and
    // destroying the QProcess kills a child that is still running.
    if (!p.waitForFinished(120000))
        return run;
    // The exit code has a meaning only after a normal exit, so a crash is mapped to -1.
    run.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

} // namespace

// The announcement without a window: from files as the server and local copies hold
// them, from the server, and the forms from their sources.
class TestPublishCli : public QObject
{
    Q_OBJECT

private:
    // Holds the generated inputs, databases and results, and is deleted with the test object. The
    // tests share it, so a new test needs file names that are not yet taken.
    QTemporaryDir fDir;
    QString fShow;
    QString fSettings;
    QString fCatalog;
    QString fPrices;
    // The handed-over show 4713, complete.
    QJsonObject fComplete;

private slots:
    // Qt Test calls this before the other slots, and a failure here skips them all. The paths and
    // the show kept in the fields can therefore be relied on later.
    void initTestCase()
    {
        // The newest saved version of 4712 and the settings of its regional body, as the
        // demo server keeps them after importing the demo data.
        TSyncStore store;
        QString error;
        QVERIFY2(store.Open(fDir.filePath(QStringLiteral("demo.sqlite")), &error),
                 qPrintable(error));
        QVERIFY2(SyncSeed::ImportFolder(store, QStringLiteral(KOBU_DEMO_DIR), &error),
                 qPrintable(error));
        fSettings = fDir.filePath(QStringLiteral("TSET.json"));
        QVERIFY(writeFile(fSettings, store.TournamentSettings(3).toUtf8()));
        // The catalogue of 4713's days and its price table.
        fCatalog = fDir.filePath(QStringLiteral("CAT.json"));
        // The day is written as year, month, day. It is the same day that checkFromFiles() expects
        // as 13.09.2025 in the message about a missing catalogue.
        QVERIFY(writeFile(fCatalog, store.CatalogueValidOn(QStringLiteral("20250913")).toUtf8()));
        fPrices = fDir.filePath(QStringLiteral("PRICES.json"));
        QVERIFY(writeFile(fPrices, store.ValueObject(QStringLiteral("9025")).toUtf8()));
        QJsonObject newest;
        for (const QJsonValue &v :
             QJsonDocument::fromJson(readFile(QStringLiteral(KOBU_DEMO_DIR "/shows.json")))
                 .object()
                 .value(QStringLiteral("versions"))
                 .toArray()) {
            const QJsonObject e = v.toObject();
            // Times are compared as text, which follows the calendar only while they share one
            // fixed layout with the largest unit first. The first match wins against the empty
            // start value, and of two equal times the earlier entry stays.
            if (e.value(QStringLiteral("project")).toString() == u"4712" &&
                e.value(QStringLiteral("time")).toString() >
                    newest.value(QStringLiteral("time")).toString())
                newest = e;
            // No time is compared here: with several versions of 4713 the last one in the array
            // would be kept.
            if (e.value(QStringLiteral("project")).toString() == u"4713")
                fComplete = e.value(QStringLiteral("show")).toObject();
        }
        fShow = fDir.filePath(QStringLiteral("show.json"));
        // Only the inner show object is written, without the project and time that surround it in
        // the list of versions.
        QVERIFY(writeFile(fShow, QJsonDocument(newest.value(QStringLiteral("show")).toObject())
                                     .toJson(QJsonDocument::Compact)));
    }

    void publishesTheDemoShow()
    {
        const QString pdf = fDir.filePath(QStringLiteral("a.pdf"));
        const QString html = fDir.filePath(QStringLiteral("a.html"));
        const TRun run =
            publish({QStringLiteral("--show"), fShow, QStringLiteral("--settings"), fSettings,
                     QStringLiteral("--html"), html, QStringLiteral("--pdf"), pdf});
        QCOMPARE(run.code, 0);
        // The prefix is eight characters long, so "Seiten: 3" leaves "3". Text that is not a
        // number converts to 0 and fails the lower limit of one page.
        QVERIFY2(run.out.startsWith(QStringLiteral("Seiten: ")) &&
                     run.out.trimmed().mid(8).toInt() >= 1,
                 qPrintable(run.out + run.err));
        const QByteArray bytes = readFile(pdf);
        // Checking both ends also catches a file that was cut off. Trimming allows for a line end
        // after the closing mark.
        QVERIFY(bytes.startsWith("%PDF-") && bytes.trimmed().endsWith("%%EOF"));
        const QString text = QString::fromUtf8(readFile(html));
        for (const char *expected : {"325002", "Prüfung 1: Dressurprüfung", "Anna Meier"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        // None of these may appear in the finished page, for instance an unprocessed "<%". The
        // file is read without text conversion, so "\r\n" is seen as it was written.
        for (const char *unexpected :
             {":n/a:", "???", "Fehler bei", "wrong format char", "property ", "\r\n", "<%"})
            QVERIFY2(!text.contains(QString::fromUtf8(unexpected)), unexpected);
    }

    // SHOW, SET, OUT and paths beginning with "fehlt/" are placeholders that errors() replaces
    // with real paths. Messages are matched as parts of the error text, so a row can stop before a
    // path that changes from run to run.
    void errors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QString out = QStringLiteral("OUT");
        // This name has no slash and is passed on unchanged. The message can thus be compared with
        // the exact name, as long as the working directory has no such file.
        QTest::newRow("missing show")
            << QStringList{"--show", "fehlt.json", "--settings", "SET", "--pdf", out} << 2
            << "Die Datei fehlt.json kann nicht gelesen werden";
        QTest::newRow("unknown option")
            << QStringList{"--shoe", "x"} << 2 << "Unbekannte Angabe: --shoe";
        QTest::newRow("no output") << QStringList{"--show", "SHOW", "--settings", "SET"} << 2
                                   << "Bitte --html oder --pdf angeben.";
        QTest::newRow("two modes")
            << QStringList{"--show", "SHOW", "--host", "h", "--pdf", out} << 2 << "Aufruf:";
        QTest::newRow("check of a form source")
            << QStringList{"--check", "--form-from-source", "SHOW", "--out", out} << 2 << "Aufruf:";
        QTest::newRow("pdf into a missing folder")
            << QStringList{"--show", "SHOW", "--settings", "SET", "--pdf", "fehlt/a.pdf"} << 3
            << "Die Datei ";
        QTest::newRow("html into a missing folder")
            << QStringList{"--show", "SHOW", "--settings", "SET", "--html", "fehlt/a.html"} << 3
            << "Die Datei ";
    }
    void errors()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        // Only whole arguments are replaced, so the option --show stays as it is. A path such as
        // "fehlt/a.pdf" moves into the temporary folder, where the folder "fehlt" does not exist.
        for (QString &a : args) {
            if (a == u"SHOW")
                a = fShow;
            else if (a == u"SET")
                a = fSettings;
            else if (a == u"OUT")
                a = fDir.filePath(QStringLiteral("x.pdf"));
            else if (a.startsWith(QStringLiteral("fehlt/")))
                a = fDir.filePath(a);
        }
        const TRun run = publish(args);
        QCOMPARE(run.code, code);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
        // The program must report the missing folder, not create it.
        QVERIFY(!QFile::exists(fDir.filePath(QStringLiteral("fehlt"))));
    }

    // The show check from files: the complete show gives nothing, a copy with three faults
    // exactly those three lines.
    void checkFromFiles()
    {
        const QString complete = fDir.filePath(QStringLiteral("complete.json"));
        QVERIFY(writeFile(complete, QJsonDocument(fComplete).toJson(QJsonDocument::Compact)));
        // The list ends with --show, so each run below only appends the file it wants checked.
        const QStringList args = {QStringLiteral("--check"),
                                  QStringLiteral("--settings"),
                                  fSettings,
                                  QStringLiteral("--catalog"),
                                  fCatalog,
                                  QStringLiteral("--prices"),
                                  fPrices,
                                  QStringLiteral("--show")};
        const TRun clean = publish(args + QStringList{complete});
        QVERIFY2(clean.code == 0, qPrintable(clean.out + clean.err));
        QCOMPARE(clean.out, QString());

        // JSON values are copied, so fComplete stays intact, but each changed object must also be
        // put back into its parent to take effect.
        QJsonObject faulty = fComplete;
        QJsonArray parts = faulty.value(QStringLiteral("Parts")).toArray();
        QJsonObject first = parts.at(0).toObject();
        // The price table has 10,00 € for this part, so a fee of 12 produces the first expected
        // line.
        first.insert(QStringLiteral("Nenngeld"), QStringLiteral("12"));
        QJsonObject second = parts.at(1).toObject();
        second.insert(QStringLiteral("TDay"), QStringLiteral("3"));
        // Any further parts are dropped, leaving one fault in each of the two that remain.
        parts = {first, second};
        faulty.insert(QStringLiteral("Parts"), parts);
        QJsonArray officials = faulty.value(QStringLiteral("Officials")).toArray();
        QJsonObject judge = officials.at(0).toObject();
        judge.insert(QStringLiteral("func"), QStringLiteral("2"));
        // The list shrinks to this one official, whose changed function the check does not count
        // as a judge. That gives the third line.
        faulty.insert(QStringLiteral("Officials"), QJsonArray{judge});
        const QString path = fDir.filePath(QStringLiteral("faulty.json"));
        QVERIFY(writeFile(path, QJsonDocument(faulty).toJson(QJsonDocument::Compact)));
        const TRun found = publish(args + QStringList{path});
        QCOMPARE(found.code, 1);
        // Findings go to standard output, one per line, as area, severity and text. Their order is
        // part of the comparison; the empty piece after the last line break is skipped.
        QCOMPARE(
            found.out.split(u'\n', Qt::SkipEmptyParts),
            (QStringList{QStringLiteral("Prüfungen; Fehler; Prüfung 1: Nenngeld 12,00 € — laut "
                                        "Preistabelle 10,00 €"),
                         QStringLiteral("Prüfungen; Fehler; Prüfung 2: Tag 3 ist kein "
                                        "Veranstaltungstag."),
                         QStringLiteral("Offizielle; Fehler; Kein Richter angegeben.")}));

        // Without the catalogue the check says so; a broken file is an input error.
        const TRun noCatalog = publish({QStringLiteral("--check"), QStringLiteral("--settings"),
                                        fSettings, QStringLiteral("--show"), complete});
        // A missing catalogue counts as a finding, with code 1 and a line on standard output,
        // although the show itself is complete.
        QCOMPARE(noCatalog.code, 1);
        QVERIFY2(noCatalog.out.contains(
                     QStringLiteral("Prüfungskatalog für 13.09.2025 nicht gefunden.")),
                 qPrintable(noCatalog.out));
        const TRun broken =
            publish(args + QStringList{fDir.filePath(QStringLiteral("fehlt.json"))});
        QCOMPARE(broken.code, 2);
        QVERIFY(broken.out.isEmpty());
    }

    void formsFromTheirSources_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("announcement") << "announcement";
        QTest::newRow("part") << "part";
    }
    void formsFromTheirSources()
    {
        QFETCH(QString, name);
        const QString forms = QStringLiteral(KOBU_DEMO_DIR "/forms/");
        const QString out = fDir.filePath(name + QStringLiteral(".html"));
        const TRun run =
            publish({QStringLiteral("--form-from-source"),
                     forms + name + QStringLiteral(".src.html"), QStringLiteral("--out"), out});
        QCOMPARE(run.code, 0);
        // The comparison is byte for byte, so a change to a form source also needs its stored
        // .html file generated again.
        QCOMPARE(readFile(out), readFile(forms + name + QStringLiteral(".html")));
    }

    void fromTheServer()
    {
        TKOBUServerProcess server(QStringLiteral(KOBU_SERVER_PROGRAM));
        QString error;
        QVERIFY2(server.Start({QStringLiteral("--demo"), QStringLiteral("--db"),
                               fDir.filePath(QStringLiteral("server.sqlite"))},
                              &error),
                 qPrintable(error));
        const QString pdf = fDir.filePath(QStringLiteral("server.pdf"));
        // The port is asked from the running server, so this list can only be built after Start()
        // has succeeded.
        const QStringList args = {QStringLiteral("--host"),    QStringLiteral("127.0.0.1"),
                                  QStringLiteral("--port"),    QString::number(server.Port()),
                                  QStringLiteral("--user"),    QStringLiteral("demo"),
                                  QStringLiteral("--project"), QStringLiteral("4712"),
                                  QStringLiteral("--pdf"),     pdf};
        // The password goes in as a line on standard input and does not appear among the
        // arguments.
        const TRun run = publish(args, "demo\n");
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QVERIFY(run.out.startsWith(QStringLiteral("Seiten: ")));
        QVERIFY(readFile(pdf).startsWith("%PDF-"));

        // A wrong password is an input error; no password shows in any output.
        const TRun refused = publish(args, "Geheim-4711\n");
        QCOMPARE(refused.code, 2);
        QVERIFY2(refused.err.contains(QStringLiteral("Anmeldung fehlgeschlagen")),
                 qPrintable(refused.err));
        QVERIFY(!(refused.out + refused.err).contains(QStringLiteral("Geheim-4711")));
        // The server's own output is searched as well, since the refused password reached it
        // during the login.
        QVERIFY(!server.Output().contains(QStringLiteral("Geheim-4711")));

        // The show check through the server: the handed-over show is complete; 4712's
        // addresses have no kind yet.
        const QStringList check = {QStringLiteral("--check"),      QStringLiteral("--host"),
                                   QStringLiteral("127.0.0.1"),    QStringLiteral("--port"),
                                   QString::number(server.Port()), QStringLiteral("--user"),
                                   QStringLiteral("demo"),         QStringLiteral("--project")};
        const TRun complete = publish(check + QStringList{QStringLiteral("4713")}, "demo\n");
        QVERIFY2(complete.code == 0, qPrintable(complete.out + complete.err));
        QCOMPARE(complete.out, QString());
        const TRun open = publish(check + QStringList{QStringLiteral("4712")}, "demo\n");
        QCOMPARE(open.code, 1);
        QCOMPARE(open.out.split(u'\n', Qt::SkipEmptyParts),
                 (QStringList{QStringLiteral("Adressen; Fehler; Nennungen: keine Art der Adresse "
                                             "gewählt (Person, Verein oder Firma)."),
                              QStringLiteral("Adressen; Fehler; Rechnung: keine Art der Adresse "
                                             "gewählt (Person, Verein oder Firma).")}));
        server.Stop();
    }
};

// The test itself needs only a core application and no display. The moc file is included because
// the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestPublishCli)
#include "tst_publishcli.moc"
