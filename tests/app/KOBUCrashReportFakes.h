#pragma once

#include "KOBUCrashReport.h"
#include "KOBUError.h"
#include "KOBUUIFMXErrorDlg.h"

#include <QIODevice>
#include <QList>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// A sender that records the reports and answers as told.
class TRecordingCrashSender : public TKOBUCrashReportSender
{
public:
    enum class TAnswer { True, False, Throw };
    struct TCall
    {
        int Federation = 0;
        QString Message;
        QString Class;
        QString Number;
        QString Report;
        QByteArray Screenshot;
    };

    bool SaveExceptionData(int aFederationID, const QString &EMessage, const QString &EClass,
                           const QString &ENumber, const QString &EReport,
                           QIODevice *aScreenshotStream) override
    {
        calls << TCall{
            aFederationID, EMessage,
            EClass,        ENumber,
            EReport,       aScreenshotStream ? aScreenshotStream->readAll() : QByteArray()};
        if (answer == TAnswer::Throw)
            throw EKOBUError(QStringLiteral("Server-Verbindung unterbrochen"));
        return answer == TAnswer::True;
    }

    TAnswer answer = TAnswer::True;
    QList<TCall> calls;
};

// An error dialog that records what it was to show and chooses a button; while it is
// "open" it runs a hook (what the event loop of the modal dialog would deliver).
class TRecordingErrorDialog : public TKOBUErrorDialog
{
public:
    struct TShown
    {
        QString Description;
        QString Report;
        QThread *Thread = nullptr;
    };

    TKOBUErrorDlgChoice ShowErrorDlg(QWidget *, const QString &aDescription,
                                     const QString &aReport) override
    {
        shown << TShown{aDescription, aReport, QThread::currentThread()};
        if (whileOpen)
            std::exchange(whileOpen, {})();
        return choice;
    }

    TKOBUErrorDlgChoice choice = TKOBUErrorDlgChoice::Close;
    std::function<void()> whileOpen;
    QList<TShown> shown;
};

class TRecordingRestarter : public TKOBURestarter
{
public:
    void Restart(const QString &aProgram, const QStringList &aArguments) override
    {
        calls << std::pair{aProgram, aArguments};
    }
    QList<std::pair<QString, QStringList>> calls;
};

// A fresh reporter (report numbers from 1, no report sent yet) with recording seams,
// installed while it lives.
struct TCrashReportSeams
{
    std::shared_ptr<TRecordingCrashSender> sender = std::make_shared<TRecordingCrashSender>();
    std::shared_ptr<TRecordingErrorDialog> dialog = std::make_shared<TRecordingErrorDialog>();
    std::shared_ptr<TRecordingRestarter> restarter = std::make_shared<TRecordingRestarter>();
    KOBUCrashReports::Service::TScoped reporter{std::make_shared<TKOBUCrashReporter>()};
    KOBUErrorDialogs::Service::TScoped dialogScope{dialog};
    KOBUCrashReports::Restarters::TScoped restarterScope{restarter};
    // Without it the program's own sender is used.
    std::optional<KOBUCrashReports::Senders::TScoped> senderScope{std::in_place, sender};
};
