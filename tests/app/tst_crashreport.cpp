/*
 * Drives the crash report from an escaped error to what it leaves behind: the report file, the
 * screenshot, the call to the sender and the dialog. Most tests throw from a zero timer, let the
 * event loop deliver the error and compare the recorded calls with the files on disk. Files and
 * fakes are reset before each test, so anything found belongs to the error just thrown. main() has
 * a second role: started with --terminate, the same executable dies of an uncaught thread error,
 * and a test starts it that way to read the file it wrote.
 */
#include "HvkBasicValues.h"
#include "KOBUAppInfo.h"
#include "KOBUApplication.h"
#include "KOBUCompEdit.h"
#include "KOBUCrashReportFakes.h"
#include "KOBUDlgMain.h"
#include "KOBUFrameRegistration.h"
#include "KOBUTestSupport.h"
#include "KOBUUIFMXFrameLogin.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

const QByteArray kPng("\x89PNG\r\n\x1A\n", 8);
// Planted on the command line by main().
const char *const kAesArgument = "/aespassword=geheimAES1";

QString sentText(const QString &aClass, const QString &aMessage)
{
    return "Ein Fehlerreport wurde an Halvik versendet.\r\nBitte starten Sie KOBU "
           "neu.\r\n\r\nFehlertyp: " +
           aClass + "\r\nMessage: " + aMessage;
}

QString notSentText(const QString &aClass, const QString &aMessage)
{
    return "Der Fehlerreport konnte nicht an Halvik versendet werden.\r\nBitte starten Sie "
           "KOBU neu.\r\n\r\nFehlertyp: " +
           aClass + "\r\nMessage: " + aMessage;
}

// A missing file and an empty one both give an empty array, so a test that cares about the
// difference has to ask QFile::exists().
QByteArray readFile(const QString &aPath)
{
    QFile file(aPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lets a timer slot throw aError, as a failing slot of the program would.
template<class TError> void throwFromTimer(const QString &aMessage)
{
    // The timer fires only once the event loop runs, after this function has returned. That is why
    // the message is captured by value, and why callers follow up with a QTRY_ check.
    QTimer::singleShot(0, qApp, [aMessage] { throw TError(aMessage); });
}

// Whether every pixel of aRect in aImage is black.
bool allBlack(const QImage &aImage, const QRect &aRect)
{
    // bottom() and right() of a QRect are the last pixels inside it, hence <=. With top 10 and
    // height 20 the rows 10 to 29 are read.
    for (int y = aRect.top(); y <= aRect.bottom(); ++y) {
        for (int x = aRect.left(); x <= aRect.right(); ++x) {
            if (aImage.pixelColor(x, y) != QColor(Qt::black))
                return false;
        }
    }
    // An empty rectangle has no pixel that could differ, so it is answered with false. Otherwise a
    // widget without any size would pass as blacked out.
    return !aRect.isEmpty();
}

// A small visible window of the program, so that a report has a screenshot.
struct TShownWindow
{
    TShownWindow()
    {
        widget.setWindowTitle(QStringLiteral("Fenster"));
        widget.resize(200, 100);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
    }
    QLabel widget{QStringLiteral("Turnier")};
};

} // namespace

class TestCrashReport : public QObject
{
    Q_OBJECT

private:
    std::optional<TCrashReportSeams> fSeams;
    std::optional<TKOBURecordingDialogs::Guard> fMessages;
    std::optional<TKOBUMemoryCredentialStore::Guard> fStore;

    // The files outlive a test and even the process, so a leftover could be mistaken for the
    // result of the current error.
    void removeReportFiles()
    {
        QFile::remove(KOBUCrashReports::ReportFilePath());
        QFile::remove(KOBUCrashReports::ScreenshotFilePath());
    }

private slots:
    void initTestCase()
    {
        // main() adds this argument. If it were missing, the search for the secret in the reports
        // would succeed without testing anything.
        QVERIFY(QCoreApplication::arguments().contains(QLatin1String(kAesArgument)));
        RegisterFrames();
    }

    void init()
    {
        // Old files go first, then the fakes come up, before any test code can throw.
        removeReportFiles();
        fSeams.emplace();
        fMessages.emplace();
        fStore.emplace();
    }

    void cleanup()
    {
        fSeams.reset();
        fMessages.reset();
        fStore.reset();
    }

    void aReportIsWrittenSentAndShown_data()
    {
        QTest::addColumn<int>("sender"); // TRecordingCrashSender::TAnswer, -1: the program's own
        QTest::addColumn<int>("attempts");
        QTest::addColumn<bool>("sent");
        using A = TRecordingCrashSender::TAnswer;
        QTest::newRow("sender true") << int(A::True) << 1 << true;
        // An answer of false still counts as one attempt, but the dialog must say that the report
        // was not sent. A throwing sender ends the same way.
        QTest::newRow("sender false") << int(A::False) << 1 << false;
        QTest::newRow("no ErrorHandler") << -1 << 0 << false;
        QTest::newRow("sender throws") << int(A::Throw) << 1 << false;
    }
    void aReportIsWrittenSentAndShown()
    {
        QFETCH(int, sender);
        QFETCH(int, attempts);
        QFETCH(bool, sent);
        // Dropping the scope takes the recording sender out of use. The sender object itself stays
        // readable, so the later check can still find its zero calls.
        if (sender < 0)
            fSeams->senderScope.reset();
        else
            fSeams->sender->answer = TRecordingCrashSender::TAnswer(sender);
        // Has to be on screen before the error is thrown, because the screenshot is taken of a
        // visible window.
        TShownWindow window;

        throwFromTimer<EValueError>(QStringLiteral("Testfehler"));
        QTRY_COMPARE(fSeams->dialog->shown.size(), 1);
        QCOMPARE(fSeams->dialog->shown[0].Description,
                 sent ? sentText("EValueError", "Testfehler")
                      : notSentText("EValueError", "Testfehler"));
        QCOMPARE(fSeams->sender->calls.size(), attempts);

        const QString report = QString::fromUtf8(readFile(KOBUCrashReports::ReportFilePath()));
        // The dialog, the file and, further down, the sender must all carry the same text, so a
        // user sees exactly what was sent.
        QCOMPARE(fSeams->dialog->shown[0].Report, report);
        for (const QString &expected :
             {QStringLiteral("Fehlerklasse: EValueError"), QStringLiteral("Meldung: Testfehler"),
              QStringLiteral("Fehlernummer: 1"),
              QStringLiteral("Programmversion: ") + KOBUProgramVersion()})
            QVERIFY2(report.contains(expected), qPrintable(expected + " in\n" + report));
        // Where the error was made: this program's module with an offset, never an address.
        const QString section = report.section(QStringLiteral("Fehlerstelle (Modul+Offset):"), 1);
        // The section runs from the text after the heading to the end of the report, so a module
        // name further up cannot satisfy this check.
        QVERIFY2(section.contains(QStringLiteral("tst_app_CrashReport+0x")), qPrintable(report));
        // Nine or more hex digits count as an absolute address. An offset such as 0x1a2b3 has five
        // and passes, while a value like 0x7f0012345678 has twelve and fails the test.
        QVERIFY2(!section.contains(QRegularExpression(QStringLiteral("\\b0x[0-9a-f]{9,}\\b"))),
                 qPrintable(report));
        QVERIFY(readFile(KOBUCrashReports::ScreenshotFilePath()).startsWith(kPng));
        if (attempts > 0) {
            const TRecordingCrashSender::TCall &call = fSeams->sender->calls[0];
            QCOMPARE(call.Federation, 111);
            QCOMPARE(call.Message, QStringLiteral("Testfehler"));
            QCOMPARE(call.Class, QStringLiteral("EValueError"));
            QCOMPARE(call.Number, QStringLiteral("1"));
            QCOMPARE(call.Report, report);
            QCOMPARE(call.Screenshot, readFile(KOBUCrashReports::ScreenshotFilePath()));
        }
        // The report must not bring up an ordinary message box besides its own dialog.
        QVERIFY((*fMessages)->messages.isEmpty());
    }

    void withoutAWindowTheScreenshotIsEmpty()
    {
        throwFromTimer<EValueError>(QStringLiteral("ohne Fenster"));
        QTRY_COMPARE(fSeams->dialog->shown.size(), 1);
        QCOMPARE(fSeams->sender->calls.size(), 1);
        QCOMPARE(fSeams->sender->calls[0].Screenshot, QByteArray());
        // init() removed any earlier file, so its absence shows that this report wrote none. An
        // empty array from readFile() would not prove that.
        QVERIFY(!QFile::exists(KOBUCrashReports::ScreenshotFilePath()));
    }

    void theMessageIsCutAt2KB()
    {
        // Of the 5000 characters 2048 are kept. The search for a run of 2049 in the report makes
        // sure that the long message does not slip in there uncut.
        throwFromTimer<EKOBUError>(QString(5000, QLatin1Char('x')));
        QTRY_COMPARE(fSeams->dialog->shown.size(), 1);
        QCOMPARE(fSeams->sender->calls[0].Message, QString(2048, QLatin1Char('x')));
        QVERIFY(!fSeams->sender->calls[0].Report.contains(QString(2049, QLatin1Char('x'))));
    }

    // Each row plants one secret, lets an error whose message quotes it escape, and looks
    // for it in what leaves the machine.
    void secretsStayOnTheMachine_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("secret");
        QTest::newRow("revealed password in EditPWD") << "password"
                                                      << "Pferd-Passwort-77";
        QTest::newRow("/aespassword= in the arguments") << "argument"
                                                        << "geheimAES1";
        QTest::newRow("KOBU_AES_PASSWORD set") << "KOBU_AES_PASSWORD"
                                               << "UmgebungsGeheimnis";
        QTest::newRow("KOBU_SETTINGS_KEY set") << "KOBU_SETTINGS_KEY"
                                               << "Schluessel-4711";
        QTest::newRow("home path in the message") << "home" << QDir::homePath();
    }
    void secretsStayOnTheMachine()
    {
        QFETCH(QString, kind);
        QFETCH(QString, secret);
        // An empty secret is contained in every string, and a home path of just "/" would be found
        // in almost any report, so such values could not be tested.
        QVERIFY(secret.size() > 1);
        TKOBUMainDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto *view = qobject_cast<TKOBUFMXFrameLogin *>(dlg.ActiveFrame());
        QVERIFY(view);
        if (kind == QLatin1String("password")) {
            view->EditPWD->setText(secret);
            // Revealed, the password is plain text on the screen, as after a user has asked to see
            // it.
            view->EditPWD->setEchoMode(QLineEdit::Normal);
        } else if (kind.startsWith(QLatin1String("KOBU_"))) {
            qputenv(qPrintable(kind), secret.toUtf8());
        }
        // A failing QVERIFY returns from the function early. The guard still clears the variable
        // then, so that the next row starts without it.
        const auto unset = qScopeGuard([&kind] {
            if (kind.startsWith(QLatin1String("KOBU_")))
                qunsetenv(qPrintable(kind));
        });

        // In the "argument" row the message reads "Datei geheimAES1/KOBU/x.json fehlt". Quoting
        // the secret in the error text means that leaving it out of the report's other fields is
        // not enough.
        throwFromTimer<EKOBUError>(QStringLiteral("Datei ") + secret +
                                   QStringLiteral("/KOBU/x.json fehlt"));
        QTRY_COMPARE(fSeams->dialog->shown.size(), 1);
        QCOMPARE(fSeams->sender->calls.size(), 1);
        const TRecordingCrashSender::TCall &call = fSeams->sender->calls[0];
        for (const QString &sent : {call.Report, call.Message}) {
            QVERIFY2(!sent.contains(secret), qPrintable(sent));
            // The name of the argument must be gone too, not only its value.
            QVERIFY(!sent.contains(QStringLiteral("aespassword"), Qt::CaseInsensitive));
        }
        QCOMPARE(QString::fromUtf8(readFile(KOBUCrashReports::ReportFilePath())), call.Report);
        // Only the home path is replaced by something a reader can still use: the rest of the path
        // stays, with ~ in front.
        if (kind == QLatin1String("home"))
            QVERIFY2(call.Report.contains(QStringLiteral("Meldung: Datei ~/KOBU/x.json fehlt")),
                     qPrintable(call.Report));
        // The report names the view and its module.
        QVERIFY(call.Report.contains(QStringLiteral("Aktive Ansicht: TKOBUFMXFrameLogin")));
        QVERIFY(call.Report.contains(QStringLiteral("Modul der Ansicht: TKOBUModuleLogin")));
    }

    void theScreenshotShowsSecretWidgetsBlack()
    {
        TKOBUMainDlg dlg;
        dlg.move(0, 0);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto *view = qobject_cast<TKOBUFMXFrameLogin *>(dlg.ActiveFrame());
        QVERIFY(view);
        view->EditUserID->setText(QStringLiteral("demo"));
        view->EditPWD->setText(QStringLiteral("Pferd-Passwort-77"));
        // The password has to be legible in the widget, otherwise a black area would prove little.
        view->EditPWD->setEchoMode(QLineEdit::Normal);
        QCoreApplication::processEvents();

        const QImage shot = KOBUCrashReports::Screenshot();
        // Equal sizes mean that one image pixel stands for one widget pixel. The rectangles below
        // are in window coordinates and are used on the image unscaled.
        QCOMPARE(shot.size(), dlg.size());
        const QRect pwd(view->EditPWD->mapTo(&dlg, QPoint(0, 0)), view->EditPWD->size());
        const QRect user(view->EditUserID->mapTo(&dlg, QPoint(0, 0)), view->EditUserID->size());
        QVERIFY(allBlack(shot, pwd));
        // The counter check: an image that is black all over would pass the line above but fails
        // here.
        QVERIFY(!allBlack(shot, user));

        // A window wider than 1920 pixels is scaled down.
        QWidget wide;
        // 2400 pixels are above the limit, so the width comes out as 1920, a factor of 0.8.
        wide.setGeometry(0, 0, 2400, 200);
        wide.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wide));
        QCOMPARE(KOBUCrashReports::Screenshot().width(), 1920);
    }

    void anErrorWhileTheDialogIsOpenIsOnlyLogged()
    {
        bool secondRan = false;
        fSeams->dialog->whileOpen = [&] {
            QTimer::singleShot(0, qApp, [&] {
                secondRan = true;
                throw EKOBUError(QStringLiteral("zweiter"));
            });
            // Keeps the event loop turning inside the open dialog until the second error has been
            // thrown. Were the hook to return earlier, the error would arrive after the dialog had
            // closed and be shown as well.
            QTRY_VERIFY(secondRan);
        };
        throwFromTimer<EKOBUError>(QStringLiteral("erster"));
        QTRY_VERIFY(secondRan);
        QCOMPARE(fSeams->dialog->shown.size(), 1);
        QCOMPARE(fSeams->sender->calls.size(), 1);
    }

    void atMostFiveReportsAreSent()
    {
        for (int i = 1; i <= 6; ++i) {
            throwFromTimer<EKOBUError>(QStringLiteral("Fehler %1").arg(i));
            // Waiting for each report before the next throw keeps the errors apart. If they
            // overlapped, the later one would only be logged and the numbering would not match i.
            QTRY_COMPARE(fSeams->dialog->shown.size(), i);
            QVERIFY(QString::fromUtf8(readFile(KOBUCrashReports::ReportFilePath()))
                        .contains(QStringLiteral("Fehlernummer: %1\r\n").arg(i)));
        }
        // The sixth error is still numbered, written and shown, but no longer handed to the
        // sender. Index 4 is therefore the last "sent" text and index 5 the first "not sent".
        QCOMPARE(fSeams->sender->calls.size(), 5);
        QCOMPARE(fSeams->dialog->shown[4].Description, sentText("EKOBUError", "Fehler 5"));
        QCOMPARE(fSeams->dialog->shown[5].Description, notSentText("EKOBUError", "Fehler 6"));
    }

    void anErrorOfAnotherThreadIsShownOnTheGuiThread()
    {
        std::unique_ptr<QThread> worker(QThread::create([] {
            // Caught inside the thread, because an exception that leaves a thread function ends
            // the process.
            try {
                throw EValueError(QStringLiteral("im Hintergrund"));
            } catch (...) {
                KOBUCrashReports::Report(std::current_exception());
            }
        }));
        worker->start();
        // wait() blocks the GUI thread without running its event loop. Whatever the worker queued
        // for that thread is still pending afterwards, which is what the zero below relies on.
        QVERIFY(worker->wait(10000));
        // The worker wrote the file; nothing was shown or sent yet.
        QVERIFY(readFile(KOBUCrashReports::ReportFilePath()).contains("Meldung: im Hintergrund"));
        QCOMPARE(fSeams->dialog->shown.size(), 0);
        // Only now does the event loop run and the dialog come up, on the GUI thread.
        QTRY_COMPARE(fSeams->dialog->shown.size(), 1);
        QCOMPARE(fSeams->dialog->shown[0].Thread, QThread::currentThread());
        QCOMPARE(fSeams->dialog->shown[0].Description, sentText("EValueError", "im Hintergrund"));
        QCOMPARE(fSeams->sender->calls.size(), 1);
    }

    void theTerminatePathWritesTheFileOnly()
    {
        KOBUCrashReports::Service::Get()->WriteTerminateReport(
            std::make_exception_ptr(EValueError(QStringLiteral("Abbruch"))));
        QVERIFY(readFile(KOBUCrashReports::ReportFilePath()).contains("Meldung: Abbruch"));
        // Gives anything that might have been queued a chance to run, so the zeros below do not
        // merely come from looking too early.
        QCoreApplication::processEvents();
        QCOMPARE(fSeams->sender->calls.size(), 0);
        QCOMPARE(fSeams->dialog->shown.size(), 0);

        // The real handler, in a program of its own that a thread's error ends.
        removeReportFiles();
        // The child writes to the same path as this process. The files were removed just before,
        // so "nicht gefangen" can only come from the child.
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--terminate")});
        QVERIFY(child.waitForFinished(60000));
        // A normal return from main() would give NormalExit, so this shows that the child really
        // died of the error.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        const QByteArray report = readFile(KOBUCrashReports::ReportFilePath());
        QVERIFY2(report.contains("Meldung: nicht gefangen"), report.constData());
        QVERIFY(report.contains("Fehlerklasse: EValueError"));
    }

    void restartStartsTheProgramWithTheSameArguments()
    {
        fSeams->dialog->choice = TKOBUErrorDlgChoice::Restart;
        throwFromTimer<EKOBUError>(QStringLiteral("neu starten"));
        QTRY_COMPARE(fSeams->restarter->calls.size(), 1);
        QCOMPARE(fSeams->restarter->calls[0].first, QCoreApplication::applicationFilePath());
        // The program path is passed separately, so the first argument is cut off here. The
        // planted password stays in the list, as a restarted program needs the same command line,
        // although the report must not show it.
        QCOMPARE(fSeams->restarter->calls[0].second, QCoreApplication::arguments().mid(1));
        QVERIFY(fSeams->restarter->calls[0].second.contains(QLatin1String(kAesArgument)));
        QVERIFY((*fMessages)->messages.isEmpty());
    }

    void theDialogOffersReportCloseAndRestart()
    {
        THvkFMXErrorDlg dlg;
        QCOMPARE(dlg.Label1->text(),
                 QStringLiteral("Entschuldigung, es ist ein Fehler aufgetreten! "));
        QCOMPARE(dlg.Label1->font().pointSize(), 16);
        QCOMPARE(dlg.Image1->size(), QSize(48, 48));
        QCOMPARE(dlg.btnShowReport->text(), QStringLiteral("Fehler-Report anzeigen"));
        QCOMPARE(dlg.btnClose->text(), QStringLiteral("Schließen"));
        QCOMPARE(dlg.btnRestart->text(), QStringLiteral("KOBU neu starten"));
        // Line ends are turned from \r\n into \n for display. The report text below goes through
        // the same change.
        dlg.SetDescription(QStringLiteral("a\r\nb"));
        QCOMPARE(dlg.lblDescription->text(), QStringLiteral("a\nb"));
        dlg.SetReport(QStringLiteral("Zeile 1\r\nZeile 2"));

        // The report window: read-only, with the report.
        QString caption;
        QString text;
        bool readOnly = false;
        // The click on btnShowReport blocks in the modal window's own event loop. The timer is set
        // beforehand so that its slot runs inside that loop, reads the window and closes it;
        // without the close the click would not return.
        QTimer::singleShot(0, &dlg, [&] {
            QWidget *window = QApplication::activeModalWidget();
            QVERIFY(window);
            caption = window->windowTitle();
            auto *edit = window->findChild<QPlainTextEdit *>();
            QVERIFY(edit);
            text = edit->toPlainText();
            readOnly = edit->isReadOnly();
            window->close();
        });
        dlg.btnShowReport->click();
        QCOMPARE(caption, QStringLiteral("Fehler-Report"));
        QCOMPARE(text, QStringLiteral("Zeile 1\nZeile 2"));
        QVERIFY(readOnly);

        // The buttons of dlg serve only as markers for which one to press; the click goes to the
        // matching button of a fresh dialog. Again the timer is set before exec(), which blocks.
        for (QPushButton *button : {dlg.btnClose, dlg.btnRestart}) {
            THvkFMXErrorDlg shown;
            QTimer::singleShot(0, &shown, [&shown, button, &dlg] {
                (button == dlg.btnClose ? shown.btnClose : shown.btnRestart)->click();
            });
            // Both buttons end the dialog with 1, so callers can tell them apart only through
            // RestartChosen().
            QCOMPARE(shown.exec(), 1);
            QCOMPARE(shown.RestartChosen(), button == dlg.btnRestart);
        }
    }
};

int main(int argc, char *argv[])
{
    // Handled before any application object or test is created, so the child is a bare process
    // with nothing but the handler installed.
    if (argc > 1 && std::strcmp(argv[1], "--terminate") == 0) {
        // What nothing catches: an error that leaves a thread.
        KOBUCrashReports::InstallTerminateHandler();
        // The exception leaves the thread function, which makes the runtime call std::terminate,
        // so join() does not come back from it.
        std::thread([] { throw EValueError(QStringLiteral("nicht gefangen")); }).join();
        return 0;
    }
    // The program's arguments carry a secret, as a user's command line may.
    std::vector<char *> args(argv, argv + argc);
    // args keeps a pointer into this string's buffer, so the string must stay alive and unchanged
    // as long as the application.
    std::string aes = kAesArgument;
    args.push_back(aes.data());
    // Counted before the closing null pointer is added. Started without arguments, the program
    // gets a count of 2 while the vector holds 3 entries. QApplication keeps a reference to this
    // variable, so it has to outlive app.
    int appArgc = int(args.size());
    args.push_back(nullptr);
    TKOBUApplication app(appArgc, args.data());
    TestCrashReport test;
    // Qt Test gets the original argc and argv, because it would reject the planted argument as an
    // unknown option.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crashreport.moc"
