/*
 * Drives the show's general-data view and the publication dialog with scripted server answers, and
 * records message and file dialogs instead of showing them. TPublicationFixture clicks the view's
 * button and captures the HTML that the view hands to its dialog. TDialogFixture runs that path
 * once and loads the captured HTML into a dialog of its own, on which the layout, PDF, zoom and
 * save tests work. Replies to recorded dialogs come from queues, so file names and answers have to
 * be enqueued before the click that uses them.
 */
#include "HvkJSONObjects.h"
#include "KOBUDlgMessage.h"
#include "KOBUModelSettings.h"
#include "KOBUModelTournament.h"
#include "KOBUModuleVersions.h"
#include "KOBUOpenedShow.h"
#include "KOBUPersistancyWindows.h"
#include "KOBUSafeTextDocument.h"
#include "KOBUScriptedHandler.h"
#include "KOBUTestSupport.h"
#include "KOBUUIFMXFrameTournamentVersion.h"
#include "KOBUVeroeffentlichungDlg.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFontComboBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A form that cannot be opened yields a null string and no error, so a wrong KOBU_DEMO_DIR shows
// up only later, in the checks on the shown text.
QString demoForm(const QString &aName)
{
    QFile file(QStringLiteral(KOBU_DEMO_DIR "/forms/") + aName);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Opens the file anew on each call, so the result is what is on disk now. An unreadable file gives
// an empty array.
QByteArray readFile(const QString &aPath)
{
    QFile file(aPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Needs pdftotext on the search path; the "-" sends its text to standard output. simplified()
// folds runs of white space, so line breaks do not affect a comparison. A tool that fails to start
// or takes over 30 seconds gives an empty string, so two results may be equal merely because both
// failed; check one for known text first.
QString pdfText(const QString &aPath)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {aPath, QStringLiteral("-")});
    return p.waitForFinished(30000) ? QString::fromUtf8(p.readAllStandardOutput()).simplified()
                                    : QString();
}

// The opened demo show 4712 with the demo forms, its general-data view in a window that
// carries the main window's progress panel, the server scripted from the demo data.
struct TPublicationFixture
{
    TPublicationFixture()
    {
        // Ownership moves to the module, which leaves handler null. The raw pointer is therefore
        // fetched back from the module, and the cast holds because this very type was just
        // installed.
        auto handler = std::make_unique<TKOBUScriptedHandler>();
        show.ProjectsModule.SetPersistancyHandler(std::move(handler));
        scripted = static_cast<TKOBUScriptedHandler *>(show.ProjectsModule.GetPersistancyHandler());
        scripted->AnswerFromDemoData();
        show.ProjectsModule.SetPersistancyHandlerLocal(
            std::make_unique<TKOBUModelPersistancyHandlerwindows>(QStringLiteral("demo")));
        show.VersionModule->CreateSubModules();
        show.Show->Settings()->FormTournament()->HTML =
            demoForm(QStringLiteral("announcement.html"));
        show.Show->Settings()->FormPart()->HTML = demoForm(QStringLiteral("part.html"));
        // The frame is not handed this bar. The two meet only through the common parent window, in
        // which the bar carries the name MyProgress.
        progress = new QProgressBar(&window);
        progress->setObjectName(QStringLiteral("MyProgress"));
        progress->setRange(0, 100);
        frame = new TKOBUFMXFrameTournamentVersion(&window);
        frame->SetModule(show.VersionModule->Header());
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(progress);
        layout->addWidget(frame);
        window.resize(1400, 900);
        // valueChanged fires only on a real change, so setting the same value twice leaves one
        // entry in steps.
        QObject::connect(progress, &QProgressBar::valueChanged,
                         [this](int aValue) { steps << aValue; });
        // Stands in for running the dialog and is called while the click handler is still on the
        // stack. The values are copied here because the dialog is only passed by reference. The
        // hook runs last, after the records are taken, and is tested first since calling an empty
        // std::function throws.
        frame->ShowPublicationDlg = [this](TKobuVeroeffentlichungDlg &aDlg) {
            ++shown;
            html = aDlg.HTML();
            progressWhenShown = progress->value();
            if (whileShown)
                whileShown(aDlg);
        };
        frame->Model2Frame();
    }

    // Declared first, so it is built before the other members and destroyed after them, and
    // dialogs raised during their setup or teardown still find it in place.
    TKOBURecordingDialogs::Guard dialogs;
    TKOBUOpenedShow show;
    TKOBUScriptedHandler *scripted = nullptr;
    // Parent and owner of progress and frame, which must not be deleted separately. It is declared
    // after show and so destroyed before it; the frame goes before the module it displays.
    QWidget window;
    QProgressBar *progress = nullptr;
    TKOBUFMXFrameTournamentVersion *frame = nullptr;
    QList<int> steps;
    int shown = 0;
    // The -1 tells "dialog never shown" apart from a bar that stood at 0.
    int progressWhenShown = -1;
    QString html;
    std::function<void(TKobuVeroeffentlichungDlg &)> whileShown;
};

// A save file whose write stops half-way, as on a full disk.
class THalfWayFile : public QSaveFile
{
public:
    using QSaveFile::QSaveFile;

protected:
    // For a len of 100, 50 bytes are passed on and the caller still gets -1. The error text is set
    // after the base call so that it is the one left standing; the alert is expected to end with
    // it.
    qint64 writeData(const char *data, qint64 len) override
    {
        QSaveFile::writeData(data, len / 2);
        setErrorString(QStringLiteral("Auf dem Datenträger ist kein Platz mehr"));
        return -1;
    }
};

// The publication dialog with the demo show's announcement, shown; written PDFs are
// recorded instead of opened.
struct TDialogFixture
{
    // The publication fixture lives only for this constructor. Just the HTML string is taken from
    // it, so the dialog under test does not depend on the view or the show.
    TDialogFixture()
    {
        TPublicationFixture f;
        f.frame->BtnAusschreibungClick();
        dlg.SetHTML(f.html);
        dlg.show();
    }

    TKOBURecordingDialogs::Guard dialogs;
    QStringList opened;
    // Declared after opened, which the lambda appends to, and before dlg, so the recorder is in
    // place for the dialog's whole life.
    KOBUPdfReader::Service::TScoped reader{std::make_shared<const KOBUPdfReader::TOpen>(
        [this](const QString &aPath) { opened << aPath; })};
    TKobuVeroeffentlichungDlg dlg;
    QTemporaryDir dir;
};

} // namespace

// "Text Anzeigen" on the show's general data and the publication dialog.
class TestPublication : public QObject
{
    Q_OBJECT

private slots:
    // Runs once ahead of the tests, so the models are registered before a fixture opens the show.
    void initTestCase() { RegisterContactModels(); }

    // Runs before each test and each data row. It clears the local store under the same "demo"
    // name that the fixture uses, so nothing saved by an earlier run is picked up.
    void init()
    {
        TKOBUModelPersistancyHandlerwindows local(QStringLiteral("demo"));
        QDir(local.BasePath()).removeRecursively();
    }

    void textButtonShowsTheAnnouncement()
    {
        TPublicationFixture f;
        // A second click while the dialog is open is turned away.
        f.whileShown = [&](TKobuVeroeffentlichungDlg &) {
            // This runs inside the first click's call, so it is a true re-entry. It must yield one
            // message and leave shown at 1.
            f.frame->BtnAusschreibungClick();
        };
        QTest::mouseClick(f.frame->BtnAusschreibung, Qt::LeftButton);
        QCOMPARE(f.shown, 1);
        QCOMPARE(f.dialogs->texts(),
                 QStringList{QStringLiteral("Ich arbeite noch, bitte warten...")});
        // The show was saved first.
        QVERIFY(!f.scripted->Texts(QStringLiteral("SAVE")).isEmpty());
        // One clean run: the refused second click adds no steps, and the bar is back at 0 before
        // the dialog appears, as the next check confirms.
        QCOMPARE(f.steps, QList<int>({30, 50, 60, 80, 0}));
        QCOMPARE(f.progressWhenShown, 0);
        QCOMPARE(f.progress->value(), 0);
        for (const char *expected :
             {"325002", "Beispielstadt", "Anna Meier", "Dieter Weiß", "Prüfung 3: Dressurprüfung"})
            QVERIFY2(f.html.contains(QString::fromUtf8(expected)), expected);
        QVERIFY(!f.html.contains(QStringLiteral("\r\n")));

        // Again, now that the first has ended.
        f.whileShown = {};
        // The hook was cleared above, otherwise this click would nest another one. The message
        // list is not cleared, so a size of 1 below means that no new message came.
        f.frame->BtnAusschreibungClick();
        QCOMPARE(f.shown, 2);
        QCOMPARE(f.dialogs->messages.size(), 1);
    }

    void formFaultsAreToldAfterTheSave_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("message");
        // Messages are compared by their beginning only, so the second row can leave out the
        // parser detail that follows its line break. Its form is malformed because the f element
        // is never closed.
        QTest::newRow("no form") << ""
                                 << "Für diese Veranstaltung ist kein Formular für die "
                                    "Ausschreibung hinterlegt.";
        QTest::newRow("broken field block")
            << "<xml id=\"fields\" style=\"display:none;\"><Fields><f></xml>"
            << "Das Formular für die Ausschreibung ist fehlerhaft:\r\n";
    }
    void formFaultsAreToldAfterTheSave()
    {
        QFETCH(QString, form);
        QFETCH(QString, message);
        TPublicationFixture f;
        // Replaced after the fixture has filled the view, so the test also relies on the form
        // being read at the time of the click.
        f.show.Show->Settings()->FormTournament()->HTML = form;
        f.frame->BtnAusschreibungClick();
        QCOMPARE(f.shown, 0);
        QCOMPARE(f.dialogs->messages.size(), 1);
        QVERIFY2(f.dialogs->messages.constFirst().text.startsWith(message),
                 qPrintable(f.dialogs->messages.constFirst().text));
        // The fault must not stop the save, and the bar has to return to 0 on this path too.
        QVERIFY(!f.scripted->Texts(QStringLiteral("SAVE")).isEmpty());
        QCOMPARE(f.progress->value(), 0);

        // The next click works.
        f.show.Show->Settings()->FormTournament()->HTML =
            demoForm(QStringLiteral("announcement.html"));
        f.frame->BtnAusschreibungClick();
        QCOMPARE(f.shown, 1);
        QCOMPARE(f.dialogs->messages.size(), 1);
        QCOMPARE(f.progress->value(), 0);
    }

    void geometry_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("dialog");
        // The offset is 50 and 100 from the screen's corner, the size is the screen less 100 and
        // 200: 1920 - 100 = 1820 and 1080 - 200 = 880.
        QTest::newRow("1920 x 1080") << QRect(0, 0, 1920, 1080) << QRect(50, 100, 1820, 880);
        // 1024 - 100 would be 924, so the minimum width of 1024 applies; the height is 768 - 200 =
        // 568.
        QTest::newRow("1024 x 768") << QRect(0, 0, 1024, 768) << QRect(50, 100, 1024, 568);
        // The offset counts from the screen's own origin: 1920 + 50 = 1970.
        QTest::newRow("second screen") << QRect(1920, 0, 1280, 1024) << QRect(1970, 100, 1180, 824);
        // 400 - 200 would be 200, so the minimum height of 300 applies.
        QTest::newRow("low screen") << QRect(0, 0, 1366, 400) << QRect(50, 100, 1266, 300);
    }
    void geometry()
    {
        QFETCH(QRect, screen);
        QFETCH(QRect, dialog);
        QCOMPARE(TKobuVeroeffentlichungDlg::PublicationGeometry(screen), dialog);
    }

    void dialogLayout()
    {
        TDialogFixture d;
        QCOMPARE(d.dlg.windowTitle(), QStringLiteral("Veröffentlichung"));
        QCOMPARE(d.dlg.TMSFNCButton1->text(), QStringLiteral("PDF erzeugen"));
        QVERIFY(!d.dlg.TMSFNCButton2->isVisible());
        QCOMPARE(d.dlg.BtnExit->text(), QStringLiteral("          Schließen"));
        QVERIFY(d.dlg.BtnExit->x() > d.dlg.TMSFNCButton1->x());
        QVERIFY(!d.dlg.BusyIndicator->isVisible());
        const QList<QPair<QString, QString>> hints = {
            {"ActSave", "Speichern unter"},    {"ActCopy", "Kopieren"},
            {"ActPaste", "Einfügen"},          {"ActUndo", "Rückgängig"},
            {"ActRedo", "Wiederherstellen"},   {"ActBackgroundColor", "Hintergrundfarbe"},
            {"ActTextColor", "Textfarbe"},     {"ActBold", "Fett"},
            {"ActItalic", "Kursiv"},           {"ActUnderline", "Unterstreichen"},
            {"ActStrikeOut", "Durchstreichen"}};
        for (const auto &[name, hint] : hints) {
            // Actions are found by object name, so renaming one in the dialog fails here with that
            // name.
            auto *action = d.dlg.findChild<QAction *>(name);
            QVERIFY2(action, qPrintable(name));
            QCOMPARE(action->toolTip(), hint);
        }
        QCOMPARE(d.dlg.FontName->toolTip(), QStringLiteral("Schriftart"));
        QCOMPARE(d.dlg.FontSize->toolTip(), QStringLiteral("Schriftgröße"));
        QCOMPARE(d.dlg.BtnZoomIn->toolTip(), QStringLiteral("Anzeige größer"));
        QCOMPARE(d.dlg.BtnZoomOut->toolTip(), QStringLiteral("Anzeige kleiner"));
        // The editor shows the text through the safe document, in the text font.
        QCOMPARE(d.dlg.RichEditor->document(), d.dlg.Document());
        QVERIFY(qobject_cast<TKOBUSafeTextDocument *>(d.dlg.RichEditor->document()));
        QCOMPARE(d.dlg.Document()->documentMargin(), 10.0);
        // This is the size at zoom step 0; zoomOnlyChangesTheDisplay expects 19 after three steps.
        QCOMPARE(d.dlg.Document()->defaultFont().pixelSize(), 14);
        QVERIFY(d.dlg.RichEditor->toPlainText().contains(QStringLiteral("325002")));
        QVERIFY(d.dlg.height() >= 300);
    }

    void pdfIntoANewAndAnExistingFile()
    {
        TDialogFixture d;
        const QString path = d.dir.filePath(QStringLiteral("Ausschreibung.pdf"));
        d.dialogs->fileNames.enqueue(path);
        d.dlg.TMSFNCButton1Click();
        QVERIFY(readFile(path).startsWith("%PDF-"));
        QCOMPARE(d.opened, QStringList{path});
        QCOMPARE(d.dialogs->saveDialogs.size(), 1);
        // mid(2) skips the first two recorded values and leaves the file filter and the default
        // suffix.
        QCOMPARE(d.dialogs->saveDialogs.constFirst().mid(2),
                 QStringList({QStringLiteral("PDF-Dateien (*.pdf)"), QStringLiteral("pdf")}));
        QVERIFY(d.dialogs->messages.isEmpty());

        // An existing file: Abbrechen keeps it, OK replaces it.
        const QByteArray old("kein PDF");
        // Each round writes the old content again, so the second does not depend on the first.
        // Cancel leaves the file equal to old and OK makes it differ, which the last check covers
        // with one comparison. OK comes last because the checks after the loop expect a PDF and a
        // second opened entry.
        for (int answer : {mrCancel, mrOk}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
            file.close();
            d.dialogs->messages.clear();
            d.dialogs->answers.enqueue(answer);
            d.dialogs->fileNames.enqueue(path);
            d.dlg.TMSFNCButton1Click();
            QCOMPARE(d.dialogs->messages.size(), 1);
            const auto &question = d.dialogs->messages.constFirst();
            QCOMPARE(question.text, QStringLiteral("Die Datei ") + QDir::toNativeSeparators(path) +
                                        QStringLiteral(" existiert bereits.\r\nÜberschreiben?"));
            QCOMPARE(question.caption, QStringLiteral("Überschreiben bestätigen ..."));
            QVERIFY(question.withCancel);
            QCOMPARE(readFile(path) == old, answer == mrCancel);
        }
        QVERIFY(readFile(path).startsWith("%PDF-"));
        QCOMPARE(d.opened.size(), 2);

        // No file chosen: nothing happens.
        d.dialogs->messages.clear();
        // The queue of file names is used up by now, which stands for a cancelled save dialog.
        d.dlg.TMSFNCButton1Click();
        QVERIFY(d.dialogs->messages.isEmpty());
    }

    void failedWritesKeepTheOldFile_data()
    {
        QTest::addColumn<bool>("missingFolder");
        QTest::newRow("missing folder") << true;
        QTest::newRow("write fails half-way") << false;
    }
    void failedWritesKeepTheOldFile()
    {
        QFETCH(bool, missingFolder);
        TDialogFixture d;
        QString path = d.dir.filePath(QStringLiteral("Ausschreibung.pdf"));
        // Starts like a PDF on purpose, so only a comparison of the full content tells it from a
        // new one.
        const QByteArray old("%PDF-alt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
        file.close();
        if (missingFolder)
            path = d.dir.filePath(QStringLiteral("fehlt/Ausschreibung.pdf"));
        else
            d.dlg.SaveFileFactory = [](const QString &aPath) {
                return std::make_unique<THalfWayFile>(aPath);
            };
        d.dialogs->fileNames.enqueue(path);
        d.dlg.TMSFNCButton1Click();
        const auto &messages = d.dialogs->messages;
        // The missing folder holds no file to overwrite, so the alert comes alone. In the other
        // row the target exists and the overwrite question comes first, hence two messages with
        // the alert last.
        QCOMPARE(messages.size(), missingFolder ? 1 : 2);
        const auto &alert = messages.constLast();
        QVERIFY(alert.alert);
        QCOMPARE(alert.caption, QStringLiteral("Fehler beim Speichern ..."));
        QVERIFY2(alert.text.startsWith(QStringLiteral("Die Datei ")), qPrintable(alert.text));
        QVERIFY2(alert.text.endsWith(missingFolder ? QStringLiteral(" existiert nicht.")
                                                   : QStringLiteral("kein Platz mehr")),
                 qPrintable(alert.text));
        // Reads the original path, not path, which points into the missing folder in the first
        // row.
        QCOMPARE(readFile(d.dir.filePath(QStringLiteral("Ausschreibung.pdf"))), old);
        // A single entry also proves that no temporary file of the broken write is left behind.
        QCOMPARE(QDir(d.dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Ausschreibung.pdf")});
        QVERIFY(d.opened.isEmpty());
        QVERIFY(d.dlg.isVisible());
    }

    void zoomOnlyChangesTheDisplay()
    {
        TDialogFixture d;
        const QString plain = d.dir.filePath(QStringLiteral("plain.pdf"));
        const QString zoomed = d.dir.filePath(QStringLiteral("zoomed.pdf"));
        // Taken before zooming, as the reference for the check that zoom does not leak into the
        // document's HTML.
        const QString html = d.dlg.DocumentHTML();
        d.dialogs->fileNames.enqueue(plain);
        d.dlg.TMSFNCButton1Click();
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(d.dlg.BtnZoomIn, Qt::LeftButton);
        QCOMPARE(d.dlg.ZoomStep(), 3);
        QCOMPARE(d.dlg.Document()->defaultFont().pixelSize(), 19);
        QCOMPARE(d.dlg.DocumentHTML(), html);
        d.dialogs->fileNames.enqueue(zoomed);
        d.dlg.TMSFNCButton1Click();
        // Writing the PDF must leave the display zoomed as it was.
        QCOMPARE(d.dlg.Document()->defaultFont().pixelSize(), 19);
        const QString text = pdfText(plain);
        // Keeps the next comparison from passing on two empty strings.
        QVERIFY(text.contains(QStringLiteral("325002")));
        QCOMPARE(pdfText(zoomed), text);
        const auto pages = [](const QByteArray &aPdf) {
            // The lookahead counts "/Type /Page" but not the page tree's "/Type /Pages". Latin-1
            // maps each byte to one character, so binary parts of the PDF do not upset the search.
            static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
            int n = 0;
            for (auto it = page.globalMatch(QString::fromLatin1(aPdf)); it.hasNext(); it.next())
                ++n;
            return n;
        };
        // Rules out that the equal counts below are both 0.
        QVERIFY(pages(readFile(plain)) >= 1);
        QCOMPARE(pages(readFile(zoomed)), pages(readFile(plain)));
        QTest::mouseClick(d.dlg.BtnZoomOut, Qt::LeftButton);
        QCOMPARE(d.dlg.ZoomStep(), 2);
    }

    void htmlSavedToFile()
    {
        TDialogFixture d;
        const QString path = d.dir.filePath(QStringLiteral("Ausschreibung.html"));
        d.dialogs->fileNames.enqueue(path);
        d.dlg.ActSave->trigger();
        // The last value recorded for a save dialog is the default suffix, the same field that is
        // "pdf" in the PDF test.
        QCOMPARE(d.dialogs->saveDialogs.constLast().constLast(), QStringLiteral("html"));
        QCOMPARE(QString::fromUtf8(readFile(path)), d.dlg.DocumentHTML());
    }
};

// Creates the application object that the widgets need. The moc include has to follow because the
// Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestPublication)
#include "tst_publication.moc"
