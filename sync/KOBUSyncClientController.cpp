/*
 * Chooses the sync server's address, connects with a date check and runs every request to it one
 * at a time under fCallMutex. Methods ending in Locked expect the caller to hold that mutex and
 * hand texts for the user back through a reference; the public methods show them once the lock is
 * released. A granted login passing through SyncServerReq is remembered, and a later call that
 * finds the session ended uses it to log in again and repeat itself once. Crash reports take their
 * own path, which connects first and fills the transport stream with the screenshot.
 */
#include "KOBUSyncClientController.h"

#include "HvSyncClientConnectorRO.h"
#include "HvkBasicParamSet.h"
#include "KOBUError.h"
#include "KOBUSyncClientLogging.h"
#include "KOBUText.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Upper bound of one read from the screenshot device: 1 MiB.
constexpr qint64 kCopyPieceBytes = 1048576;

const QString kAuthenticate = QStringLiteral("KOBUAUTHENTICATE");

// The "status" of an authentication answer ("msg" into aMsg), or nothing when the
// answer is no such object.
std::optional<QString> authenticationStatus(const QString &aAnswer, QString *aMsg)
{
    // Text that is not a JSON object gives an empty object here, so it ends as "no status" without
    // a separate error check. aMsg is written only once a status was found; until then the
    // caller's text stays.
    const QJsonObject o = QJsonDocument::fromJson(aAnswer.toUtf8()).object();
    const QJsonValue status = o.value(QStringLiteral("status"));
    if (!status.isString())
        return std::nullopt;
    if (aMsg)
        *aMsg = o.value(QStringLiteral("msg")).toString();
    return status.toString();
}

// Empties the transport stream when it goes out of scope, so no request carries the
// bytes of an earlier one, whatever way the call ends.
class TTransportStreamReset
{
public:
    // Clears on entry as well, so bytes put into the stream before the guard exists are dropped:
    // fill the stream only after creating it.
    explicit TTransportStreamReset(QByteArray &aStream)
        : fStream(aStream)
    {
        fStream.clear();
    }
    ~TTransportStreamReset() { fStream.clear(); }
    TTransportStreamReset(const TTransportStreamReset &) = delete;
    TTransportStreamReset &operator=(const TTransportStreamReset &) = delete;

private:
    QByteArray &fStream;
};

} // namespace

std::shared_ptr<const TKOBUSyncMessageSink> KOBUSyncMessages::Sink(TKOBUSyncMessageSink aSink)
{
    return std::make_shared<const TKOBUSyncMessageSink>(std::move(aSink));
}

void KOBUSyncMessages::Show(const QString &aText)
{
    // The local shared_ptr keeps the sink alive during the call, even if another thread installs a
    // different one meanwhile.
    const std::shared_ptr<const TKOBUSyncMessageSink> sink = Service::Get();
    if (sink && *sink)
        (*sink)(aText);
    else
        qCWarning(lcSyncClient).noquote() << aText;
}

TKOBUSyncClientController::TKOBUSyncClientController(
    std::unique_ptr<THvSyncClientConnectorBase> aConnector)
    : FConnector(aConnector ? std::move(aConnector) : std::make_unique<THvkSyncClientConnectorRO>())
{}

TKOBUSyncClientController::~TKOBUSyncClientController() = default;

int TKOBUSyncClientController::Port() const
{
    // Waits for a running request to end, since requests hold the same mutex throughout.
    std::lock_guard lock(fCallMutex);
    return FPort;
}

QString TKOBUSyncClientController::Host() const
{
    std::lock_guard lock(fCallMutex);
    return FHost;
}

void TKOBUSyncClientController::SetArguments(std::optional<QStringList> aArguments)
{
    // Takes effect at the next connect; an existing connection is not touched.
    std::lock_guard lock(fCallMutex);
    fArguments = std::move(aArguments);
}

QString TKOBUSyncClientController::DateMismatchText(int aDays)
{
    // The sign is dropped: 1 and -1 both give "einen Tag", -3 gives "3 Tage".
    const QString difference =
        qAbs(aDays) == 1 ? QStringLiteral("einen Tag") : QStringLiteral("%1 Tage").arg(qAbs(aDays));
    return QStringLiteral("Datum/Uhrzeit dieses Rechners weicht vom Server ab (um %1).\r\n"
                          "Solange das Datum nicht übereinstimmt, können keine Daten mit dem "
                          "Server ausgetauscht werden.\r\n"
                          "Bitte stellen Sie Datum und Uhrzeit dieses Rechners richtig ein.")
        .arg(difference);
}

QString TKOBUSyncClientController::ConnectionErrorText(const QString &aError)
{
    return QStringLiteral("Server-Verbindung konnte nicht hergestellt werden!\r\nError: ") + aError;
}

TSyncServerAddress TKOBUSyncClientController::AddressFromParams(const THvBasicParamSet &aParams,
                                                                const QString &aStdAddr)
{
    TSyncServerAddress a;
    a.Host = aParams.GetValueSpecified(QStringLiteral("host"))
                 ? aParams.GetValue(QStringLiteral("host"))
                 : aStdAddr;
    // An absent port and an unreadable one differ: without the argument the library's default
    // applies, while "/port=abc" gives kNoNumberPort, 18000.
    if (aParams.GetValueSpecified(QStringLiteral("port")))
        a.Port =
            KOBUText::TextToInt(aParams.GetValue(QStringLiteral("port"))).value_or(kNoNumberPort);
    else
        a.Port = SyncServerLibrary::kDefaultSyncPort;
    return a;
}

bool TKOBUSyncClientController::connectLocked(QString &aMessage)
{
    THvBasicParamSet params;
    if (fArguments)
        params.SetFromArguments(*fArguments);
    else
        params.SetFromCmdLine();
    // Stored before the attempt, so after a failure Host and Port name the address that was tried.
    const TSyncServerAddress address = AddressFromParams(params, FConnector->GetStdAddr());
    FHost = address.Host;
    FPort = address.Port;

    int days = 0;
    try {
        days = FConnector->Connect(FHost, FPort);
    } catch (const std::exception &e) {
        qCWarning(lcSyncClient).noquote()
            << QStringLiteral("No connection to the sync server at %1:%2: %3")
                   .arg(FHost)
                   .arg(FPort)
                   .arg(errorText(e));
        // aMessage stays empty here, which is why a failed connection is only logged.
        return false;
    }
    if (days == 0)
        return true;
    qCWarning(lcSyncClient) << "The sync server's date differs from ours by" << days << "days";
    // exchange sets the flag and returns its old value in one step, so only the first mismatch
    // fills aMessage; later ones still return false, but silently.
    if (!fDateMismatchTold.exchange(true))
        aMessage = DateMismatchText(days);
    return false;
}

bool TKOBUSyncClientController::ClientConnect()
{
    QString message;
    bool connected = false;
    {
        std::lock_guard lock(fCallMutex);
        connected = connectLocked(message);
    }
    // Must stay outside the locked block: the sink may block, and a sink that calls back into this
    // controller would deadlock on the non-recursive mutex.
    if (!message.isEmpty())
        KOBUSyncMessages::Show(message);
    return connected;
}

QString TKOBUSyncClientController::ExpiredLoginText(const QString &aServerText)
{
    return QStringLiteral("Ihre Anmeldung am KOBU-Server ist abgelaufen und konnte nicht erneuert "
                          "werden:\r\n") +
           aServerText +
           QStringLiteral("\r\n\r\nBitte starten Sie KOBU neu und melden Sie sich wieder an.");
}

bool TKOBUSyncClientController::renewLoginLocked(QString &aServerText)
{
    // aServerText is left alone, so it still holds whatever the caller put there.
    if (!fLogin)
        return false;
    QString answer;
    try {
        answer = FConnector->Request(kAuthenticate, {fLogin->User, fLogin->Password}).toString();
    } catch (const std::exception &e) {
        aServerText = errorText(e);
        return false;
    }
    const std::optional<QString> status = authenticationStatus(answer, &aServerText);
    if (status && status->toUpper() == QStringLiteral("OK")) {
        qCInfo(lcSyncClient) << "The session had ended; logged in again";
        return true;
    }
    // An answer without a status is passed on as it came. The kept login survives a failed
    // renewal, so the next call that finds the session ended tries again.
    if (!status)
        aServerText = answer;
    return false;
}

QString TKOBUSyncClientController::SyncServerReq(const QString &aFunc, const QVariantList &Args,
                                                 bool *aDelivered)
{
    QString result;
    QString message;
    bool delivered = false;
    {
        std::lock_guard lock(fCallMutex);
        // Declared after the lock and therefore destroyed before it: the stream is emptied while
        // no other thread can be using it.
        TTransportStreamReset reset(FConnector->RequestStream());
        // A login that is itself refused must not trigger another login with the older, remembered
        // credentials.
        const bool mayRenew = aFunc != kAuthenticate && aFunc != QLatin1String("EXCEPTION");
        try {
            FConnector->AssureConnection();
            try {
                result = FConnector->Request(aFunc, Args).toString();
            } catch (const EKOBUNotLoggedIn &e) {
                // The session ended (idle too long, server restarted): log in again once
                // with the last good login and repeat the call once.
                QString serverText = e.Message();
                // Leaves for the outer handlers, as do the other throws in this block; handlers of
                // the same try do not catch each other's exceptions, so the renewal cannot loop.
                if (!mayRenew || !fLogin)
                    throw;
                if (!renewLoginLocked(serverText))
                    throw EKOBUNotLoggedIn(serverText);
                try {
                    result = FConnector->Request(aFunc, Args).toString();
                } catch (const EKOBUNotLoggedIn &again) {
                    throw EKOBUNotLoggedIn(again.Message());
                }
            }
            // Reached only when a Request returned, either the first or the repeated one; every
            // error path leaves it false.
            delivered = true;
            if (aFunc == kAuthenticate)
                rememberLoginLocked(Args, result);
        } catch (const EKOBUNotLoggedIn &e) {
            result = e.Message();
            // The expired text needs a kept login that could have been renewed. A refused login
            // call, or a call made before any login was granted, gets the connection text instead.
            message = mayRenew && fLogin ? ExpiredLoginText(e.Message())
                                         : ConnectionErrorText(e.Message());
        } catch (const std::exception &e) {
            result = errorText(e);
            message = ConnectionErrorText(result);
        }
    }
    if (aDelivered)
        *aDelivered = delivered;
    if (!message.isEmpty())
        KOBUSyncMessages::Show(message);
    return result;
}

void TKOBUSyncClientController::rememberLoginLocked(const QVariantList &Args,
                                                    const QString &aAnswer)
{
    // Three outcomes: "OK" in any case replaces the kept login, another status forgets it, and an
    // answer without a status leaves it as it was, since nothing was decided. The argument order,
    // user then password, must match what renewLoginLocked sends.
    const std::optional<QString> status = authenticationStatus(aAnswer, nullptr);
    if (status && status->toUpper() == QStringLiteral("OK") && Args.size() >= 2)
        fLogin = TLogin{Args.value(0).toString(), Args.value(1).toString()};
    else if (status)
        fLogin.reset();
}

bool TKOBUSyncClientController::SaveExceptionData(int aFederationID, const QString &EMessage,
                                                  const QString &EClass, const QString &ENumber,
                                                  const QString &EReport,
                                                  QIODevice *aScreenshotStream)
{
    QString message;
    bool sent = false;
    {
        std::lock_guard lock(fCallMutex);
        // A crash may come before any other call, so the connection is set up here.
        if (connectLocked(message)) {
            QByteArray &stream = FConnector->RequestStream();
            // Has to come before the copy below, because its constructor clears the stream.
            TTransportStreamReset reset(stream);
            if (aScreenshotStream) {
                // A sequential device cannot be rewound and is read from where it stands.
                if (!aScreenshotStream->isSequential())
                    aScreenshotStream->seek(0);
                while (true) {
                    const QByteArray piece = aScreenshotStream->read(kCopyPieceBytes);
                    // An empty piece means the end of the data or a read error. A file of 2500000
                    // bytes takes two full pieces, one of 402848 bytes, and a fourth, empty read.
                    if (piece.isEmpty())
                        break;
                    stream.append(piece);
                }
            }
            // Not caught here: an exception unwinds through the stream guard and the lock, so both
            // are released before the caller sees it. Otherwise the server's answer, read as a
            // bool, decides the result.
            sent = FConnector
                       ->Request(QStringLiteral("EXCEPTION"),
                                 {aFederationID, EMessage, EClass, ENumber, EReport})
                       .toBool();
        }
    }
    if (!message.isEmpty())
        KOBUSyncMessages::Show(message);
    return sent;
}
