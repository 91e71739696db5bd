#pragma once

#include "KOBUService.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <atomic>
#include <exception>
#include <memory>

class QIODevice;
class QWidget;

// Crash reports: an error that nothing else caught becomes a report text and a
// screenshot, kept as files in the program's folder, sent to the sync server and told
// to the user in the error dialog, after which the program goes on.
//
// Nothing secret leaves the machine: the report holds no command line, no environment,
// no client id, no password and no model content beyond the error's message (cut at
// 2 KB); the home folder is written "~"; the screenshot shows only the program's own
// windows with secret widgets (the dynamic property "kobuSecret", password fields)
// painted black.

// What was caught.
struct TKOBUCaughtError
{
    // The error's type, demangled; "unbekannt" for one that is no std::exception.
    QString Class;
    // The error's text, the home folder written "~", at most 2 KB (UTF-8).
    QString Message;
    // Where an EKOBUError was made: module and offset per return address.
    QStringList Stack;
};

// Reads the error aError holds.
TKOBUCaughtError KOBUCaughtError(const std::exception_ptr &aError);

// Sends a report to the sync server.
class TKOBUCrashReportSender
{
public:
    virtual ~TKOBUCrashReportSender() = default;
    // As TKOBUSyncClientController::SaveExceptionData: true when the server took it.
    virtual bool SaveExceptionData(int aFederationID, const QString &EMessage,
                                   const QString &EClass, const QString &ENumber,
                                   const QString &EReport, QIODevice *aScreenshotStream) = 0;
};
// The real sender: the sync controller of the main window's ErrorHandler; false (and
// nothing sent) when there is none.
std::shared_ptr<TKOBUCrashReportSender> KOBUMakeCrashReportSender();

// Starts the program again and ends this run.
class TKOBURestarter
{
public:
    virtual ~TKOBURestarter() = default;
    virtual void Restart(const QString &aProgram, const QStringList &aArguments) = 0;
};
// The real restart: starts aProgram detached with aArguments, then this run ends at once,
// without asking "KOBU beenden?" and without saving (what a crash reporter's restart does).
std::shared_ptr<TKOBURestarter> KOBUMakeRestarter();

// One run's crash reporting: its running report number and how many reports were sent.
class TKOBUCrashReporter : public std::enable_shared_from_this<TKOBUCrashReporter>
{
public:
    // The federation number every report is sent with.
    static constexpr int kFederationID = 111;
    // Reports sent per run; later ones are only written and shown.
    static constexpr int kMaxSent = 5;
    // The longest message a report keeps (UTF-8 bytes).
    static constexpr qsizetype kMaxMessageBytes = 2048;
    // The widest screenshot (pixels); a wider one is scaled down.
    static constexpr int kMaxShotWidth = 1920;

    // The handler, called with the caught error on any thread. On the GUI thread: the
    // report is written, sent and shown. On another thread the report file is written
    // there and the rest is queued to the GUI thread (never waited for). While a report
    // is being handled, further errors are only logged. Never throws.
    void Report(const std::exception_ptr &aError) noexcept;
    // What the terminate handler does: the report file only (no dialog, no send: the
    // failing thread may hold a lock the send needs). Never throws.
    void WriteTerminateReport(const std::exception_ptr &aError) noexcept;

    // Reports numbered so far in this run.
    int Numbered() const { return fNumber; }

private:
    void handleOnGuiThread(const TKOBUCaughtError &aError, int aNumber) noexcept;

    std::atomic<int> fNumber{0};
    std::atomic<int> fSendAttempts{0};
    std::atomic<bool> fHandling{false};
};

std::shared_ptr<TKOBUCrashReporter> KOBUMakeCrashReporter();

namespace KOBUCrashReports {

// The run's reporter (any thread); tests install a fresh one.
using Service =
    TKOBUService<TKOBUCrashReporter, TKOBUServiceThreads::AnyThread, &KOBUMakeCrashReporter>;
// The sender and the restart (GUI thread), replaceable for tests.
using Senders = TKOBUService<TKOBUCrashReportSender, TKOBUServiceThreads::GuiThread,
                             &KOBUMakeCrashReportSender>;
using Restarters = TKOBUService<TKOBURestarter, TKOBUServiceThreads::GuiThread, &KOBUMakeRestarter>;

// Hands aError to the run's reporter (any thread; never throws).
void Report(const std::exception_ptr &aError) noexcept;
// From now on an error that nothing caught writes its report file before the program
// ends.
void InstallTerminateHandler();

// The report file and the screenshot file in the program's folder.
QString ReportFilePath();
QString ScreenshotFilePath();

// The report text of aError with the number aNumber. aWithWindows (GUI thread only)
// adds the screen and the active view.
QString ReportText(const TKOBUCaughtError &aError, int aNumber, bool aWithWindows);

// Every visible window of this program composed at its place, secret widgets black, at
// most kMaxShotWidth wide (GUI thread). A null image when no window is visible.
QImage Screenshot();
// Whether aWidget's content must not appear in a screenshot.
bool IsSecretWidget(const QWidget *aWidget);

// The error dialog's description after a send that worked or did not.
QString SentDescription(const QString &aClass, const QString &aMessage);
QString NotSentDescription(const QString &aClass, const QString &aMessage);

} // namespace KOBUCrashReports
