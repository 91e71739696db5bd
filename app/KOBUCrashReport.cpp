/*
 * Turns a caught exception into a text file, a picture, a call to the server and a dialog.
 * TKOBUCrashReporter::Report() reads the exception with KOBUCaughtError(); on the GUI thread it
 * goes straight to handleOnGuiThread(), on another thread it writes the text file and queues the
 * rest. The terminate handler takes a shorter path that only writes the file. Threads share the
 * running number in fNumber, and fHandling lets one report through at a time. Reporter, sender,
 * dialog and restarter are fetched from their services at the moment of use.
 */
#include "KOBUCrashReport.h"

#include "KOBUAppInfo.h"
#include "KOBUAppLogging.h"
#include "KOBUClock.h"
#include "KOBUDlgMain.h"
#include "KOBUDlgMessage.h"
#include "KOBUError.h"
#include "KOBUGuiThread.h"
#include "KOBUPersistancySyncServer.h"
#include "KOBUPersistancyWindows.h"
#include "KOBUText.h"
#include "KOBUUIFMXErrorDlg.h"
#include "SyncTransportSettings.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QSaveFile>
#include <QScopeGuard>
#include <QScreen>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <typeinfo>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#define KOBU_HAVE_CXXABI 1
#endif

namespace {

// A shorter secret would blot out ordinary words of the report.
constexpr qsizetype kMinSecretLength = 4;
// The largest picture composed before scaling (a window placed far away must not make
// a huge one).
constexpr int kMaxComposedSide = 8192;

const QString kUnknownClass = QStringLiteral("unbekannt");
const QString kUnknownMessage = QStringLiteral("Unbekannter Fehler");

// Gives the readable name of a type: where cxxabi.h exists, St12out_of_range becomes
// std::out_of_range. The buffer comes from malloc, hence std::free as its deleter. A name that
// cannot be demangled falls through to the raw one.
QString demangled(const std::type_info &aType)
{
#ifdef KOBU_HAVE_CXXABI
    int status = 0;
    const std::unique_ptr<char, void (*)(void *)> demangledName(
        abi::__cxa_demangle(aType.name(), nullptr, nullptr, &status), std::free);
    if (status == 0 && demangledName)
        return QString::fromUtf8(demangledName.get());
#endif
    // Other compilers name a class "class EValueError".
    QString name = QString::fromUtf8(aType.name());
    for (const QString &prefix : {QStringLiteral("class "), QStringLiteral("struct ")}) {
        if (name.startsWith(prefix))
            name.remove(0, prefix.size());
    }
    return name;
}

// aText with the user's home folder written "~".
QString withoutHome(QString aText)
{
    const QString home = QDir::cleanPath(QDir::homePath());
    // A home of "/" is left alone, or every slash of the text would become "~". Both spellings are
    // replaced, the native one and the one with forward slashes, since a message may hold either.
    if (home.size() > 1) {
        aText.replace(QDir::toNativeSeparators(home), QStringLiteral("~"), Qt::CaseInsensitive);
        aText.replace(home, QStringLiteral("~"), Qt::CaseInsensitive);
    }
    return aText;
}

// The secret texts this process knows of: the envelope password, the settings key and,
// on the GUI thread, what secret widgets hold. A report never shows them, not even
// inside an error's message.
QStringList secretTexts(bool aWithWidgets)
{
    QStringList secrets{TSyncTransportSettings::FromProcess().EnvelopePassword,
                        qEnvironmentVariable("KOBU_AES_PASSWORD"),
                        qEnvironmentVariable("KOBU_SETTINGS_KEY")};
    // Widgets may only be touched on the GUI thread, so a report from another thread masks just
    // the secrets read above.
    if (aWithWidgets) {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            for (const QLineEdit *edit : window->findChildren<QLineEdit *>()) {
                if (KOBUCrashReports::IsSecretWidget(edit))
                    secrets << edit->text();
            }
        }
    }
    secrets.removeIf([](const QString &s) { return s.size() < kMinSecretLength; });
    // The longest first, so that a secret inside another goes with it.
    std::sort(secrets.begin(), secrets.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    return secrets;
}

// Relies on the order secretTexts() gives. With "abcd99" and "abcd" the longer one goes first, so
// "abcd99" becomes "***" and not "***99".
QString withoutSecrets(QString aText, const QStringList &aSecrets)
{
    for (const QString &secret : aSecrets)
        aText.replace(secret, QStringLiteral("***"));
    return aText;
}

// Without an application object there is no other thread to queue to, so the calling thread counts
// as the GUI thread.
bool onGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// Writes aData atomically; a failure is logged and otherwise ignored.
void writeFile(const QString &aPath, const QByteArray &aData) noexcept
{
    try {
        // QSaveFile writes to a temporary file that replaces the target only in commit(), so a
        // failed write leaves an earlier report as it was.
        QSaveFile file(aPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(aData) != aData.size() || !file.commit())
            qCWarning(lcApp).noquote()
                << "the crash report could not be written:" << file.errorString();
    } catch (...) {
        qCWarning(lcApp) << "the crash report could not be written";
    }
}

// A scale factor with at most three decimals ("0,417").
QString scaleText(double aScale)
{
    // 0.41666 times 1000 is 416.66, which rounds to 417 and gives 0.417.
    return KOBUText::FloatToText(std::round(aScale * 1000) / 1000);
}

// Reads widgets, so it belongs on the GUI thread. Main window, screen, active frame and module may
// each be missing; without a main window the primary screen is described and the display scale is
// left out.
QString screenLines()
{
    const auto *main = qobject_cast<const TKOBUMainDlg *>(KOBUDialogs::Owner());
    const QScreen *screen = main ? main->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    QString line = QStringLiteral("Bildschirm: ");
    if (screen) {
        line += QStringLiteral("%1 x %2 Pixel, Skalierung %3")
                    .arg(screen->size().width())
                    .arg(screen->size().height())
                    .arg(scaleText(screen->devicePixelRatio()));
    } else {
        line += QStringLiteral("keiner");
    }
    if (main)
        line += QStringLiteral(", Anzeige %1").arg(scaleText(main->Scale()));
    const TKOBUFMXFrame *frame = main ? main->ActiveFrame() : nullptr;
    const QObject *module = frame ? static_cast<const QObject *>(frame->Module()) : nullptr;
    return line + QStringLiteral("\r\nAktive Ansicht: ") +
           (frame ? QString::fromLatin1(frame->metaObject()->className())
                  : QStringLiteral("keine")) +
           QStringLiteral("\r\nModul der Ansicht: ") +
           (module ? QString::fromLatin1(module->metaObject()->className())
                   : QStringLiteral("keines"));
}

// Paints the secret widgets of aWindow black on its picture.
void blackenSecrets(QWidget *aWindow, QPixmap &aPicture)
{
    QPainter painter(&aPicture);
    // findChildren() also returns widgets inside child dialogs. Those are windows of their own
    // with their own picture, so only children whose window() is aWindow are painted here, at
    // their position within that window.
    for (QWidget *child : aWindow->findChildren<QWidget *>()) {
        if (child->window() == aWindow && child->isVisible() &&
            KOBUCrashReports::IsSecretWidget(child))
            painter.fillRect(QRect(child->mapTo(aWindow, QPoint(0, 0)), child->size()), Qt::black);
    }
}

// Looks up the main window and its sync controller on every call and keeps neither, so the sender
// may be made before the main window exists and may outlive it.
class TErrorHandlerSender : public TKOBUCrashReportSender
{
public:
    bool SaveExceptionData(int aFederationID, const QString &EMessage, const QString &EClass,
                           const QString &ENumber, const QString &EReport,
                           QIODevice *aScreenshotStream) override
    {
        const auto *main = qobject_cast<const TKOBUMainDlg *>(KOBUDialogs::Owner());
        const auto *sync =
            main ? dynamic_cast<const TKOBUPersistancyHandlerSync *>(main->ErrorHandler())
                 : nullptr;
        if (!sync || !sync->SyncClientController())
            return false;
        return sync->SyncClientController()->SaveExceptionData(aFederationID, EMessage, EClass,
                                                               ENumber, EReport, aScreenshotStream);
    }
};

class TProcessRestarter : public TKOBURestarter
{
public:
    void Restart(const QString &aProgram, const QStringList &aArguments) override
    {
        if (!QProcess::startDetached(aProgram, aArguments))
            qCWarning(lcApp) << "the program could not be started again";
        // The run ends as it stands: no question, no save; every event loop returns.
        KOBUGuiThread::SetClosingDown(true);
        // exit() only tells the event loops to return, so Restart() comes back to its caller and
        // the run unwinds from there.
        QCoreApplication::exit(0);
    }
};

// The handler that was in place before onTerminate(); null until InstallTerminateHandler() has
// stored one.
std::terminate_handler gPreviousTerminate = nullptr;

[[noreturn]] void onTerminate()
{
    // A second thread that terminates, or an error raised while the report is written, must not
    // start another report and goes on to the previous handler. A terminate handler may not
    // return, so abort() follows in case that one does.
    static std::atomic<bool> once{false};
    if (!once.exchange(true)) {
        if (const auto reporter = KOBUCrashReports::Service::Get())
            reporter->WriteTerminateReport(std::current_exception());
    }
    if (gPreviousTerminate)
        gPreviousTerminate();
    std::abort();
}

} // namespace

// An exception_ptr can only be looked into by rethrowing it, so the catch clauses sort out what it
// holds. An empty pointer, or a thrown value such as an int, keeps the placeholder class and
// message.
TKOBUCaughtError KOBUCaughtError(const std::exception_ptr &aError)
{
    TKOBUCaughtError out{kUnknownClass, kUnknownMessage, {}};
    if (aError) {
        try {
            std::rethrow_exception(aError);
        } catch (const EKOBUError &e) {
            out.Class = demangled(typeid(e));
            out.Message = e.Message();
            // A raw address depends on where the module was loaded in this run; module and offset
            // can still be compared in another one.
            for (const void *address : e.Stack())
                out.Stack << KOBUStackTrace::ModuleOffset(address);
        } catch (const std::exception &e) {
            // typeid looks at the object and not at the type of the catch clause: a
            // std::out_of_range caught here is named as such.
            out.Class = demangled(typeid(e));
            out.Message = QString::fromUtf8(e.what());
        } catch (...) {
        }
    }
    // The home folder is replaced before the text is cut. The other way round, a path cut in the
    // middle would no longer match and part of it would stay readable.
    out.Message =
        KOBUText::LeftUtf8(withoutHome(out.Message), TKOBUCrashReporter::kMaxMessageBytes);
    return out;
}

std::shared_ptr<TKOBUCrashReportSender> KOBUMakeCrashReportSender()
{
    return std::make_shared<TErrorHandlerSender>();
}

std::shared_ptr<TKOBURestarter> KOBUMakeRestarter()
{
    return std::make_shared<TProcessRestarter>();
}

std::shared_ptr<TKOBUCrashReporter> KOBUMakeCrashReporter()
{
    return std::make_shared<TKOBUCrashReporter>();
}

// ---- the reporter

void TKOBUCrashReporter::Report(const std::exception_ptr &aError) noexcept
{
    try {
        const TKOBUCaughtError error = KOBUCaughtError(aError);
        qCCritical(lcApp).noquote() << "uncaught error:" << error.Class << error.Message;
        if (onGuiThread()) {
            // The 0 means that no number has been drawn yet; handleOnGuiThread() then takes the
            // next one.
            handleOnGuiThread(error, 0);
            return;
        }
        // Another thread: the file now, the rest when the GUI thread gets to it.
        const int number = ++fNumber;
        // With false no widget is read on this thread: the text says that the screen was not
        // determined.
        writeFile(KOBUCrashReports::ReportFilePath(),
                  KOBUCrashReports::ReportText(error, number, false).toUtf8());
        // During closing down nothing is queued, and the file just written is all that remains of
        // this error.
        if (QCoreApplication *app = QCoreApplication::instance();
            app && !KOBUGuiThread::ClosingDown()) {
            QMetaObject::invokeMethod(
                app,
                [self = shared_from_this(), error, number] {
                    // self keeps the reporter alive until the queued call runs, even if the
                    // service has been given another one by then.
                    self->handleOnGuiThread(error, number);
                },
                Qt::QueuedConnection);
        }
    } catch (...) {
        qCCritical(lcApp) << "the error could not be reported";
    }
}

void TKOBUCrashReporter::WriteTerminateReport(const std::exception_ptr &aError) noexcept
{
    try {
        const TKOBUCaughtError error = KOBUCaughtError(aError);
        qCCritical(lcApp).noquote()
            << "the program ends on an error nothing caught:" << error.Class << error.Message;
        // The number is drawn from the same counter as in Report(). Screen and widgets are left
        // out because any thread can end up here.
        writeFile(KOBUCrashReports::ReportFilePath(),
                  KOBUCrashReports::ReportText(error, ++fNumber, false).toUtf8());
    } catch (...) {
    }
}

// Works in the order text file, screenshot, sending, dialog, so that a step that fails leaves the
// earlier results behind. Screenshot and sending have catch blocks of their own, and the dialog
// appears even when both fail. An aNumber above 0 was drawn by the reporting thread and is kept,
// so both passes carry the same number.
void TKOBUCrashReporter::handleOnGuiThread(const TKOBUCaughtError &aError, int aNumber) noexcept
{
    // One report at a time: an error of the dialog's own event loop, or of a window that
    // repaints behind it, is only logged.
    if (fHandling.exchange(true)) {
        qCWarning(lcApp) << "an error while a crash report is open is only logged";
        return;
    }
    // Set up only after the check above: a call that was turned away must not clear the flag of
    // the report still open.
    const auto done = qScopeGuard([this] { fHandling = false; });
    try {
        TKOBUCaughtError error = aError;
        // The message also goes to the sender and the dialog on its own, beside the report, so
        // masking it in ReportText() alone would not be enough.
        error.Message = withoutSecrets(error.Message, secretTexts(true));
        const int number = aNumber > 0 ? aNumber : ++fNumber;
        const QString report = KOBUCrashReports::ReportText(error, number, true);
        // For an error from another thread this replaces the file written there, now with the
        // screen lines.
        writeFile(KOBUCrashReports::ReportFilePath(), report.toUtf8());

        QByteArray png;
        try {
            // Taken before the error dialog opens, so the dialog does not cover the windows in
            // question.
            const QImage shot = KOBUCrashReports::Screenshot();
            if (!shot.isNull()) {
                QBuffer out(&png);
                out.open(QIODevice::WriteOnly);
                // A failed save may leave part of a picture behind. Emptied, png gives no file,
                // and the sender gets an empty stream.
                if (!shot.save(&out, "PNG"))
                    png.clear();
            }
            if (!png.isEmpty())
                writeFile(KOBUCrashReports::ScreenshotFilePath(), png);
        } catch (...) {
            png.clear();
            qCWarning(lcApp) << "the screenshot could not be taken";
        }

        bool sent = false;
        // Counts attempts, failed ones included. fetch_add() returns the value before adding, so 0
        // to 4 pass and the sixth report of a run is not sent.
        if (fSendAttempts.fetch_add(1) < kMaxSent) {
            try {
                QBuffer stream(&png);
                stream.open(QIODevice::ReadOnly);
                if (const auto sender = KOBUCrashReports::Senders::Get())
                    sent = sender->SaveExceptionData(kFederationID, error.Message, error.Class,
                                                     QString::number(number), report, &stream);
            } catch (const std::exception &e) {
                qCWarning(lcApp).noquote() << "the crash report could not be sent:" << e.what();
            } catch (...) {
                qCWarning(lcApp) << "the crash report could not be sent";
            }
        } else {
            qCWarning(lcApp) << "crash report" << number << "not sent: too many in this run";
        }

        const QString description =
            sent ? KOBUCrashReports::SentDescription(error.Class, error.Message)
                 : KOBUCrashReports::NotSentDescription(error.Class, error.Message);
        // Stays Close when there is no dialog to ask, so nothing restarts without the user's
        // choice.
        TKOBUErrorDlgChoice choice = TKOBUErrorDlgChoice::Close;
        if (const auto dialog = KOBUErrorDialogs::Service::Get())
            choice = dialog->ShowErrorDlg(KOBUDialogs::Owner(), description, report);
        if (choice == TKOBUErrorDlgChoice::Restart) {
            // arguments() starts with the program's own name; mid(1) drops it, since the path is
            // passed separately.
            if (const auto restarter = KOBUCrashReports::Restarters::Get())
                restarter->Restart(QCoreApplication::applicationFilePath(),
                                   QCoreApplication::arguments().mid(1));
        }
    } catch (const std::exception &e) {
        qCCritical(lcApp).noquote() << "the crash report failed:" << e.what();
    } catch (...) {
        qCCritical(lcApp) << "the crash report failed";
    }
}

// ---- the parts

namespace KOBUCrashReports {

void Report(const std::exception_ptr &aError) noexcept
{
    try {
        // Fetching the reporter is inside the try as well: an exception leaving this noexcept
        // function would end the program.
        if (const auto reporter = Service::Get())
            reporter->Report(aError);
    } catch (...) {
    }
}

void InstallTerminateHandler()
{
    // On a second call set_terminate() returns onTerminate itself. Stored as the previous handler
    // it would call itself without end, so it is skipped.
    std::terminate_handler previous = std::set_terminate(onTerminate);
    if (previous != onTerminate)
        gPreviousTerminate = previous;
}

// The name is appended directly, so AppDataPath() has to end in a separator. The name is fixed, so
// a new report replaces the last one.
QString ReportFilePath()
{
    return TKOBUModelPersistancyHandlerwindows(QString()).AppDataPath() +
           QStringLiteral("KOBUBugreport.txt");
}

QString ScreenshotFilePath()
{
    return TKOBUModelPersistancyHandlerwindows(QString()).AppDataPath() +
           QStringLiteral("KOBUBugreport.png");
}

// Uses CRLF line ends throughout. The parameter aWithWindows decides both whether the screen is
// described and whether secret widgets are searched for texts to mask.
QString ReportText(const TKOBUCaughtError &aError, int aNumber, bool aWithWindows)
{
    QStringList lines{
        QStringLiteral("KOBU-Fehlerbericht"),
        QStringLiteral("Zeit: ") + KOBUClock::Now().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")),
        QStringLiteral("Programmversion: ") + KOBUProgramVersion(),
        QStringLiteral("Fehlernummer: ") + QString::number(aNumber),
        QStringLiteral("Fehlerklasse: ") + aError.Class,
        QStringLiteral("Meldung: ") + aError.Message,
        QStringLiteral("Betriebssystem: %1 (%2 %3, %4)")
            .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion(),
                 QSysInfo::currentCpuArchitecture()),
        QStringLiteral("Qt-Version: ") + QString::fromLatin1(qVersion()),
    };
    lines << (aWithWindows
                  ? screenLines()
                  : QStringLiteral(
                        "Bildschirm: nicht ermittelt (Fehler außerhalb des Hauptthreads)"));
    lines << QStringLiteral("Fehlerstelle (Modul+Offset):");
    if (aError.Stack.isEmpty())
        lines << QStringLiteral("  nicht bekannt");
    for (const QString &frame : aError.Stack)
        lines << QStringLiteral("  ") + frame;
    // Masks the joined text rather than single lines, so stack entries and system data pass
    // through the same filter as the message.
    return withoutSecrets(withoutHome(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")),
                          secretTexts(aWithWindows));
}

// Any widget can be marked through the property. A line edit also counts as soon as its echo mode
// is not Normal, which covers Password, NoEcho and PasswordEchoOnEdit.
bool IsSecretWidget(const QWidget *aWidget)
{
    if (aWidget->property("kobuSecret").toBool())
        return true;
    const auto *edit = qobject_cast<const QLineEdit *>(aWidget);
    return edit && edit->echoMode() != QLineEdit::Normal;
}

QImage Screenshot()
{
    struct TShot
    {
        // Position and size on the desktop, in screen coordinates.
        QRect Place;
        QPixmap Picture;
        bool OnTop = false;
    };
    QList<TShot> shots;
    QRect bounds;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->windowType() == Qt::ToolTip)
            continue;
        // Uses the position of the content without the title bar, because grab() paints only the
        // content.
        TShot shot{QRect(window->geometry().topLeft(), window->size()), window->grab(),
                   window->parentWidget() != nullptr};
        blackenSecrets(window, shot.Picture);
        // Grows to enclose all windows. One of 800 x 600 at (100,50) and one of 400 x 300 at
        // (1000,700) give 1300 x 950 starting at (100,50).
        bounds |= shot.Place;
        shots << shot;
    }
    if (shots.isEmpty() || bounds.isEmpty())
        return {};
    // The top left corner stays; what lies beyond the limit to the right or below is cut off.
    bounds.setWidth(qMin(bounds.width(), kMaxComposedSide));
    bounds.setHeight(qMin(bounds.height(), kMaxComposedSide));
    // Windows that belong to another (dialogs) lie on top.
    std::stable_sort(shots.begin(), shots.end(),
                     [](const TShot &a, const TShot &b) { return !a.OnTop && b.OnTop; });
    QImage image(bounds.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // Moves screen coordinates into the image: with bounds starting at (100,50), a window at
        // (1000,700) is drawn at (900,650). The target has the window's logical size, so a picture
        // grabbed at a higher pixel ratio is scaled to fit.
        for (const TShot &shot : shots)
            painter.drawPixmap(QRect(shot.Place.topLeft() - bounds.topLeft(), shot.Place.size()),
                               shot.Picture);
    }
    // The height follows in proportion: 3840 x 1080 becomes 1920 x 540.
    if (image.width() > TKOBUCrashReporter::kMaxShotWidth)
        image = image.scaledToWidth(TKOBUCrashReporter::kMaxShotWidth, Qt::SmoothTransformation);
    return image;
}

QString SentDescription(const QString &aClass, const QString &aMessage)
{
    return QStringLiteral("Ein Fehlerreport wurde an Halvik versendet.\r\nBitte starten Sie KOBU "
                          "neu.\r\n\r\nFehlertyp: ") +
           aClass + QStringLiteral("\r\n") + QStringLiteral("Message: ") + aMessage;
}

QString NotSentDescription(const QString &aClass, const QString &aMessage)
{
    return QStringLiteral("Der Fehlerreport konnte nicht an Halvik versendet werden.\r\nBitte "
                          "starten Sie KOBU neu.\r\n\r\nFehlertyp: ") +
           aClass + QStringLiteral("\r\n") + QStringLiteral("Message: ") + aMessage;
}

} // namespace KOBUCrashReports
