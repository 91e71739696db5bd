/*
 * Opens shows in the client in their different ways and compares the result with the main window,
 * the local files and the server. Each test logs in, selects a show to get its project module,
 * obtains a version module from it and pushes that as the second scope; only then does the window
 * list the show's parts. The server is shared, so versions saved by one test remain for the next
 * unless the database is made fresh, as the new-show test does for each of its rows. Version
 * counts and states are read by a separate login, independent of what the client believes.
 */
#include "KOBUDateFormat.h"
#include "KOBUE2EHarness.h"
#include "KOBUModelFeesOfficials.h"
#include "KOBUModelProjectVersions.h"
#include "KOBUModelProjects.h"
#include "KOBUModelSettings.h"
#include "KOBUModelTournament.h"
#include "KOBUModelTournamentParts.h"
#include "KOBUModuleProject.h"
#include "KOBUModuleVersions.h"
#include "KOBUPersistancyWindows.h"
#include "KOBUSyncMessageRouting.h"

#include <QFile>
#include <QTest>

namespace {

const QString kSommer = QStringLiteral("Sommerturnier Beispielstadt 2025");

QStringList shows()
{
    // The expected list in its exact order, compared after going back from an opened show. The
    // leading number is the category the entry stands under.
    return {QStringLiteral("1 Frühjahrsturnier Demohausen 2025"),
            QStringLiteral("1 ") + kSommer,
            QStringLiteral("1 Herbstturnier Musterdorf 2025"),
            QStringLiteral("1 Hallenturnier Winterfeld 2024"),
            QStringLiteral("2 Einstellungen"),
            QStringLiteral("2 Info")};
}

} // namespace

// A show opened in the client against the real server program, checked in the main
// window and, for what must arrive on the server, by an independent reader.
class TestE2EOpenShow : public QObject
{
    Q_OBJECT

private:
    TKOBUE2EServer fServer;

    // A client logged in as demo on a fresh database, with the show's module selected.
    TKOBUModuleProject *loginAndSelect(TKOBUE2EClient &c, const QString &aShow, qint64 aID,
                                       const QString &aUser = QStringLiteral("demo"))
    {
        // The user name also serves as password, so this works only for accounts where both are
        // the same, as with demo.
        c.login(aUser, aUser);
        if (!c.selectItem(aShow))
            return nullptr;
        // The module may be missing even though the entry could be selected. Null is passed on,
        // and callers have to check it before opening anything.
        TKOBUModuleProject *p = c.project(aID);
        if (p)
            c.setChangedLocal(p);
        return p;
    }

    void restartFresh()
    {
        fServer.Stop();
        // The restart may bring another port, so clients and readers have to be built after this
        // call; older ones would point to the stopped server.
        fServer.Start(0, true);
    }

private slots:
    void initTestCase()
    {
        RouteModuleMessagesToDialogs();
        fServer.Start(0, true);
    }

    void cleanupTestCase() { fServer.Stop(); }

    void fromTheServerThenLocally()
    {
        {
            TKOBUE2EClient c(fServer.Port());
            TKOBUModuleProject *p = loginAndSelect(c, kSommer, 4712);
            QVERIFY(p);
            // With false the version comes from the server, with true from the local copy. The
            // result is null when loading fails or is declined.
            TKOBUModuleTournamentVersion *m = c.openOnWorker(p, false);
            QVERIFY2(m, qPrintable(c.dialogs->texts().join('|')));
            QVERIFY2(c.dialogs->messages.isEmpty(), qPrintable(c.dialogs->texts().join('|')));
            c.push(m);
            // Opening alone does not change the window. The push adds the version module above the
            // environment, and the lists checked next belong to it.
            QCOMPARE(c.dlg->Controller()->Scopes().size(), 2);
            QCOMPARE(c.dlg->CategoryTexts(),
                     (QStringList{QStringLiteral("Allgemeine Daten"), QStringLiteral("Adressen"),
                                  QStringLiteral("Texte"), QStringLiteral("Gebühren"),
                                  QStringLiteral("Prüfungen")}));
            // In the order of the sub modules.
            QCOMPARE(
                c.itemTexts(),
                (QStringList{
                    QStringLiteral("325002 Beispielstadt"), QStringLiteral("Turnier-Offizielle"),
                    QStringLiteral("Besondere Bestimmungen"), QStringLiteral("Teilnehmerkreis"),
                    QStringLiteral("Beschaffenheit Plätze"), QStringLiteral("Nennungen"),
                    QStringLiteral("Rechnung"), QStringLiteral("NeOn Verwalter"),
                    QStringLiteral("Preise und Gebühren"), QStringLiteral("Prüfungen Übersicht"),
                    QStringLiteral("1 Dressurprüfung"), QStringLiteral("2 Springprüfung"),
                    QStringLiteral("3 Dressurprüfung")}));
            QCOMPARE(c.dlg->ItemIndex(), 0);
            QVERIFY(c.dlg->BackButtonWidth() > 0);
            THvkKobuTournamentData *T = m->Tournament();
            QVERIFY(m->MyModel()->Catalog()->PriceTable().Count() > 0);
            QVERIFY(T->QualiLookup()->Count() > 0);
            QVERIFY(T->Settings()->Configs()->Count() > 0);
            QCOMPARE(T->TournamentParts()->TemplatesTP().Count(), 1);

            // Saved in the header's frame: a third version on the server, the local copy.
            TKOBUFMXFrame *frame = c.dlg->ActiveFrame();
            QVERIFY(frame);
            // The visible frame must belong to the first listed module, otherwise the save below
            // would act on another part of the show.
            QCOMPARE(frame->Module(), c.dlg->ItemModule(0));
            QVERIFY(frame->ButtonSaveClick());
            QVERIFY2(c.dialogs->messages.isEmpty(), qPrintable(c.dialogs->texts().join('|')));
            // The reader is opened after the save and kept, so the same login can later confirm
            // that the local save added no further version.
            TKOBUE2EReader reader(fServer.Port());
            QVERIFY(reader.LoggedIn());
            QCOMPARE(reader.VersionCount(4712), 3);
            QFile file(fServer.FilePath(QStringLiteral("appdata/KOBU/demo/V4712.json")));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray text = file.readAll();
            // The local file has to be plain ASCII, with umlauts escaped. The cast matters where
            // char is signed: the first UTF-8 byte of "ü" is 195, which would read as -61 and
            // wrongly pass the test for below 128.
            QVERIFY(std::all_of(text.begin(), text.end(), [](char ch) { return uchar(ch) < 128; }));

            // Changed and left: saved locally only. Back: the shows again.
            T->Comment = QStringLiteral("Geändert im Test");
            QVERIFY(c.selectItem(QStringLiteral("Rechnung")));
            QCOMPARE(reader.VersionCount(4712), 3);
            c.dlg->StatusHeaderPanelLeftClick(0);
            QCOMPARE(c.listed(), shows());
            QVERIFY2(c.dialogs->messages.isEmpty(), qPrintable(c.dialogs->texts().join('|')));
        }
        // A second client on the same machine.
        {
            TKOBUE2EClient c(fServer.Port());
            TKOBUModuleProject *p = loginAndSelect(c, kSommer, 4712);
            QVERIFY(p);
            // The answer is queued beforehand because the question is asked inside openOnWorker.
            // This answer declines the load, so null comes back and the scope stack stays at one.
            c.dialogs->answers.enqueue(2);
            QVERIFY(!c.openOnWorker(p, false));
            QCOMPARE(c.dialogs->messages.size(), 1);
            QVERIFY(
                c.dialogs->messages[0].text.startsWith(QStringLiteral("Es droht DATENVERLUST!")));
            QCOMPARE(c.dlg->Controller()->Scopes().size(), 1);
            TKOBUModuleTournamentVersion *m = c.openOnWorker(p, true);
            QVERIFY2(m, qPrintable(c.dialogs->texts().join('|')));
            // The changed comment never went to the server, whose count stayed at three, so it can
            // only come from the local file the first client left.
            QCOMPARE(m->Tournament()->Comment, QStringLiteral("Geändert im Test"));
            c.push(m);
            QCOMPARE(c.dlg->ItemText(0), QStringLiteral("325002 Beispielstadt"));
        }
    }

    void aNewShow_data()
    {
        QTest::addColumn<int>("start"); // 0 empty, 1 template, 2 the regional body's data
        QTest::newRow("empty") << 0;
        QTest::newRow("from T2024-0815") << 1;
        QTest::newRow("from the regional body's data") << 2;
    }

    void aNewShow()
    {
        QFETCH(int, start);
        // Each row begins with a fresh database. Otherwise the versions saved by one row would add
        // to the count expected in the next.
        restartFresh();
        TKOBUE2EClient c(fServer.Port());
        TKOBUModuleProject *p =
            loginAndSelect(c, QStringLiteral("Frühjahrsturnier Demohausen 2025"), 4711);
        QVERIFY(p);
        TKOBUE2EReader reader(fServer.Port());
        // Fetched before the client starts the show, so it holds the data as prepared on the
        // server and not something this test has saved.
        const std::unique_ptr<THvkKobuTournamentData> prepared = reader.Show(4711);
        QVERIFY(prepared);
        // The template is looked up by its key and stays with the project's header data. The check
        // covers every row, although only the template start dereferences it.
        auto *templ = qobject_cast<THvkKobuTournamentData *>(
            p->HeaderModel()->ProjectData()->TemplatesT().Value(QStringLiteral("T2024-0815")));
        QVERIFY(templ);
        TKOBUModuleTournamentVersion *m = start == 0   ? p->EmptyTournamentModule()
                                          : start == 1 ? p->TournamentModuleFromTemplate(*templ)
                                                       : p->ActiveTournamentFromHv();
        QVERIFY2(m, qPrintable(c.dialogs->texts().join('|')));
        c.push(m);
        QCOMPARE(c.dlg->ItemText(0), QStringLiteral("325001 Demohausen"));
        THvkKobuTournamentData *T = m->Tournament();
        // Dates and closing date are the same for all three starts, so they come from the show and
        // not from the template. The closing date 22.04.2025 lies 18 days before the first day,
        // 10.05.2025.
        QCOMPARE(T->DatesAsString, QStringLiteral("20250510;20250511"));
        QCOMPARE(FormatDateTime(QStringLiteral("dd.mm.yyyy"), T->Nennschluss),
                 QStringLiteral("22.04.2025"));
        // Only the start from the regional body's data counts as loaded; the empty and the
        // template start give a new tournament.
        QCOMPARE(T->Status(), start == 2 ? TKOBUModelStatus::vmsLoaded : TKOBUModelStatus::vmsNew);
        switch (start) {
        case 0:
            QCOMPARE(T->TournamentParts()->Count(), 0);
            // Even the empty start is not blank throughout: it has no parts, but Veranstalter is
            // taken from the prepared data.
            QCOMPARE(T->Veranstalter, prepared->Veranstalter);
            break;
        case 1:
            QCOMPARE(T->TournamentParts()->Count(), templ->TournamentParts()->Count());
            // Without this check an empty template would pass the comparison above with 0 equal to
            // 0.
            QVERIFY(T->TournamentParts()->Count() > 0);
            QCOMPARE(T->Officials()->Count(), templ->Officials()->Count());
            QCOMPARE(T->VeranstalterText, templ->VeranstalterText);
            break;
        default:
            QCOMPARE(T->GetAsJSONText().size() > 0, true);
            // Here the prepared data is the reference, where the template row compares the same
            // text with its template.
            QCOMPARE(T->VeranstalterText, prepared->VeranstalterText);
            QCOMPARE(T->VeranstalterType, prepared->VeranstalterType);
        }
        // Saved on the server as a version (the template start twice).
        QCOMPARE(reader.VersionCount(4711), start == 1 ? 2 : 1);
        QVERIFY2(c.dialogs->messages.isEmpty(), qPrintable(c.dialogs->texts().join('|')));
    }

    void handedOverAndWinter_data()
    {
        QTest::addColumn<QString>("show");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("catalogue");
        QTest::newRow("4713") << "Herbstturnier Musterdorf 2025" << qint64(4713)
                              << "325003 Musterdorf"
                              << "LOAD";
        QTest::newRow("4714") << "Hallenturnier Winterfeld 2024" << qint64(4714)
                              << "324017 Winterfeld"
                              << "Prüfungskatalog 2024";
    }

    void handedOverAndWinter()
    {
        QFETCH(QString, show);
        QFETCH(qint64, id);
        QFETCH(QString, item);
        QFETCH(QString, catalogue);
        TKOBUE2EClient c(fServer.Port());
        TKOBUModuleProject *p = loginAndSelect(c, show, id);
        QVERIFY(p);
        TKOBUModuleTournamentVersion *m = c.openOnWorker(p, false);
        QVERIFY2(m, qPrintable(c.dialogs->texts().join('|')));
        c.push(m);
        QCOMPARE(c.dlg->ItemText(0), item);
        // Only the 2024 show is checked for catalogue and date: it has to open with the catalogue
        // of its own year and its single day, 07.12.2024.
        if (id == 4714) {
            QCOMPARE(m->MyModel()->Catalog()->Name, catalogue);
            QCOMPARE(m->Tournament()->DatesAsString, QStringLiteral("20241207"));
        }
        TKOBUE2EReader reader(fServer.Port());
        // Read after both rows, so show 4713 must be in this state whether it was opened itself or
        // the other show was.
        QCOMPARE(reader.ProjectState(4713), 5);
    }
};

QTEST_MAIN(TestE2EOpenShow)
#include "tst_e2e_openshow.moc"
