#pragma once

#include "HvSyncClientConnectorAbstract.h"
#include "KOBUService.h"

#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// Where the sync client's messages to the user go. The program start points it at
// the message dialog (which hands a call from a worker thread over to the GUI
// thread); tests install a recorder. Without a sink the text goes to the log.
using TKOBUSyncMessageSink = std::function<void(const QString &aText)>;

namespace KOBUSyncMessages {

// The replaceable sink (any thread); none installed means the log.
using Service = TKOBUService<const TKOBUSyncMessageSink, TKOBUServiceThreads::AnyThread>;

// A sink for Service::Set or Service::TScoped.
std::shared_ptr<const TKOBUSyncMessageSink> Sink(TKOBUSyncMessageSink aSink);
// Hands the text to the sink (outside any lock, so the sink may block).
void Show(const QString &aText);

} // namespace KOBUSyncMessages

class THvBasicParamSet;

// Where the sync server is.
struct TSyncServerAddress
{
    QString Host;
    int Port = 0;
};

// The client's one way to the sync server: chooses host and port from the command
// line, connects with a date check, sends sync functions and crash reports.
//
// Calls may come from the GUI thread and from worker threads; one call at a time
// owns the connector and its transport stream. Messages to the user are shown
// after that lock is released.
class TKOBUSyncClientController
{
public:
    static constexpr int kNoNumberPort = 18000;

    // Without a connector the real one is created with this process's transport
    // settings.
    explicit TKOBUSyncClientController(std::unique_ptr<THvSyncClientConnectorBase> aConnector = {});
    ~TKOBUSyncClientController();
    TKOBUSyncClientController(const TKOBUSyncClientController &) = delete;
    TKOBUSyncClientController &operator=(const TKOBUSyncClientController &) = delete;

    THvSyncClientConnectorBase *Connector() const { return FConnector.get(); }
    int Port() const;
    QString Host() const;

    // The arguments ClientConnect reads host and port from (without the program's
    // path); unset means this process's command line.
    void SetArguments(std::optional<QStringList> aArguments);

    // Sets Host and Port from the command line ("host", "port"; the default host and
    // 9000 when absent, 18000 for a port that is not a number) and connects. True
    // exactly when the server's date equals ours. A failed connection is logged; a
    // different date is told to the user, once per controller.
    bool ClientConnect();

    // Host and port as ClientConnect chooses them from aParams, aStdAddr being the
    // connector's default host.
    static TSyncServerAddress AddressFromParams(const THvBasicParamSet &aParams,
                                                const QString &aStdAddr);

    // Sends a sync function. Returns the server's answer as text, or the text of the
    // error after telling the user "Server-Verbindung konnte nicht hergestellt
    // werden!". aDelivered (if given) says which of the two it was.
    //
    // When the server says the session has ended, the controller logs in again once
    // with the user and password of the last good "KOBUAUTHENTICATE" (kept in memory
    // only) and repeats the call once, without a word to the user. If that fails, the
    // call is not delivered and the user reads ExpiredLoginText. "KOBUAUTHENTICATE"
    // and "EXCEPTION" are never renewed, and a repeated call is never renewed again.
    QString SyncServerReq(const QString &aFunc, const QVariantList &Args,
                          bool *aDelivered = nullptr);

    bool UseSyncServer() const { return true; }

    // Sends a crash report with the screenshot (read from its start) in the
    // transport stream. Connects first; false when that fails. Errors of the call
    // itself reach the caller.
    bool SaveExceptionData(int aFederationID, const QString &EMessage, const QString &EClass,
                           const QString &ENumber, const QString &EReport,
                           QIODevice *aScreenshotStream);

    // The message shown when this computer's date differs from the server's.
    static QString DateMismatchText(int aDays);
    static QString ConnectionErrorText(const QString &aError);
    static QString ExpiredLoginText(const QString &aServerText);

private:
    // ClientConnect while holding fCallMutex; aMessage receives what to show.
    bool connectLocked(QString &aMessage);
    // Sends "KOBUAUTHENTICATE" with the last good login; aServerText receives the
    // refusal's text.
    bool renewLoginLocked(QString &aServerText);
    // Keeps the user and password of a granted login, forgets them after a refusal.
    void rememberLoginLocked(const QVariantList &Args, const QString &aAnswer);

    struct TLogin
    {
        QString User;
        QString Password;
    };

    std::unique_ptr<THvSyncClientConnectorBase> FConnector;
    mutable std::mutex fCallMutex;
    int FPort = kNoNumberPort;
    QString FHost = QStringLiteral("localhost");
    std::optional<QStringList> fArguments;
    std::atomic<bool> fDateMismatchTold{false};
    std::optional<TLogin> fLogin;
};
