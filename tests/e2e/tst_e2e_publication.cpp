/*
 * Opens the announcement dialog for the demo show, has it write a PDF and checks the text in both.
 * A polling timer works the modal dialog from inside its event loop and copies out what the test
 * needs afterwards. The file name is queued for the harness dialogs, and the program's PDF opener
 * is replaced by one that records the path. The expected competition lines come from the show as
 * the server holds it, read through a separate login, so the PDF is measured against stored data.
 */
#include "HvkJSONObjects.h"
#include "KOBUE2EHarness.h"
#include "KOBUModelTournament.h"
#include "KOBUModelTournamentParts.h"
#include "KOBUSyncMessageRouting.h"
#include "KOBUUIFMXFrameTournamentVersion.h"
#include "KOBUVeroeffentlichungDlg.h"

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

namespace {

// Runs pdftotext, which must be installed, with "-" so that it writes to standard output.
// simplified() turns line breaks and runs of blanks into single spaces, so an expected phrase is
// found even across a line end. If the tool does not start or takes longer than 30 seconds the
// result is empty, and the searches for the expected texts fail.
QString pdfText(const QString &aPath)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {aPath, QStringLiteral("-")});
    return p.waitForFinished(30000) ? QString::fromUtf8(p.readAllStandardOutput()).simplified()
                                    : QString();
}

} // namespace

// "Text Anzeigen" in the main window against the real server program: the announcement
// built from the regional body's form, shown, written as PDF.
class TestE2EPublication : public QObject
{
    Q_OBJECT

private:
    TKOBUE2EServer fServer;

private slots:
    void initTestCase()
    {
        RegisterContactModels();
        RouteModuleMessagesToDialogs();
        fServer.Start(0, true);
    }

    void cleanupTestCase() { fServer.Stop(); }

    void announcementAsPdf()
    {
        // The folder is deleted with its contents at the end of the test, so the PDF has to be
        // read before that.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Ausschreibung.pdf"));
        QStringList opened;
        // Stands in for the PDF opener while this object lives, so the test records the path and
        // starts no viewer. The lambda refers to opened, which is declared earlier and therefore
        // outlives it.
        KOBUPdfReader::Service::TScoped reader(std::make_shared<const KOBUPdfReader::TOpen>(
            [&](const QString &aPath) { opened << aPath; }));

        TKOBUE2EClient c(fServer.Port());
        QVERIFY(c.openDemoShow(QSize(1600, 1000)));
        // Opening the show already leads to this view, so no list item has to be selected first.
        auto *view = qobject_cast<TKOBUFMXFrameTournamentVersion *>(c.dlg->ActiveFrame());
        QVERIFY(view);

        // The dialog is modal: it is worked from inside its own loop.
        QString shownText;
        bool seen = false;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *dlg =
                qobject_cast<TKobuVeroeffentlichungDlg *>(QApplication::activeModalWidget());
            // The timer keeps running while the dialog is worked, and qWait below processes
            // events. Without the check of seen a further tick would start the same steps again.
            if (!dlg || seen)
                return;
            seen = true;
            shownText = dlg->RichEditor->toPlainText();
            // Queued before the click, because the button asks for the file name to write to.
            c.dialogs->fileNames.enqueue(path);
            QTest::mouseClick(dlg->TMSFNCButton1, Qt::LeftButton);
            if (const QString shots = qEnvironmentVariable("KOBU_E2E_SHOTS"); !shots.isEmpty()) {
                QTest::qWait(200);
                dlg->grab().save(shots + QStringLiteral("/publication-dialog.png"));
                for (int i = 0; i < 3; ++i)
                    QTest::mouseClick(dlg->BtnZoomIn, Qt::LeftButton);
                QTest::qWait(100);
                dlg->grab().save(shots + QStringLiteral("/publication-dialog-zoom3.png"));
            }
            // Closes the dialog, which lets the click on BtnAusschreibung return.
            QTest::mouseClick(dlg->BtnExit, Qt::LeftButton);
        });
        // Started before the click, as nothing after the click runs while the dialog is open.
        poll.start();
        QTest::mouseClick(view->BtnAusschreibung, Qt::LeftButton);
        poll.stop();
        QVERIFY(seen);
        QVERIFY2(c.dialogs->messages.isEmpty(), qPrintable(c.dialogs->texts().join('|')));
        for (const char *expected : {"325002", "Beispielstadt"})
            QVERIFY2(shownText.contains(QLatin1String(expected)), qPrintable(shownText));
        // The whole list is compared: the PDF must have been opened exactly once, under the chosen
        // path.
        QCOMPARE(opened, QStringList{path});

        const QString text = pdfText(path);
        QStringList expected = {QStringLiteral("325002"),        QStringLiteral("Sommerturnier"),
                                QStringLiteral("Beispielstadt"), QStringLiteral("05.07.2025"),
                                QStringLiteral("06.07.2025"),    QStringLiteral("Anna Meier")};
        TKOBUE2EReader saved(fServer.Port());
        const auto show = saved.Show(4712);
        QVERIFY(show);
        QVERIFY(show->TournamentParts()->Count() > 0);
        for (int i = 0; i < show->TournamentParts()->Count(); ++i) {
            const THvkKobuTournamentPartData *part = show->TournamentParts()->GetItems(i);
            // Number 3 with the title "Springen  Kl. A" gives "Prüfung 3: Springen Kl. A". The
            // title is simplified because the PDF text was too; a double blank in it would
            // otherwise not be found.
            expected << QStringLiteral("Prüfung %1: %2")
                            .arg(part->Number())
                            .arg(part->Bezeichnung1.simplified());
        }
        // On failure the message holds the missing phrase and the whole text taken from the PDF.
        for (const QString &e : expected)
            QVERIFY2(text.contains(e), qPrintable(e + QStringLiteral("\n") + text));
    }
};

QTEST_MAIN(TestE2EPublication)
#include "tst_e2e_publication.moc"
