/*
 * Carries the client's calls to the sync server, each as one HTTP POST. Init sets up message,
 * envelope, channel and remote service, and has to succeed before the first call. The proxy's
 * methods fill a TSyncRequest and hand it to Call, which encodes, wraps, posts, unwraps and
 * decodes. The proxy turns wire errors and the server's exceptions into EKOBUError, so its callers
 * need to know only that family.
 */
#include "Hvk6SyncServerConnection.h"

#include "HvSyncClientConnectorAbstract.h"
#include "KOBUError.h"

using SyncServerLibrary::TSyncOperation;
using SyncServerLibrary::TSyncRequest;
using SyncServerLibrary::TSyncResponse;

// The request is taken by value, because the connection's client id is written into it.
SyncServerLibrary::TSyncResponse TRORemoteService::Call(TSyncRequest aRequest) const
{
    // Catches a call before Init and one after an Init that refused the address, before anything
    // is sent.
    if (!Channel || !Message || Channel->TargetUrl.isEmpty())
        throw EWireError(QStringLiteral("The connection to the sync server is not initialised"));
    aRequest.ClientId = Message->ClientID;
    const QByteArray request =
        SyncServerLibrary::WriteRequest(aRequest, Message->UseCompression, ServiceName);
    const TROHttpReply reply = Channel->Post(Message->WrapOutgoing(request));

    // Only an error names the status.
    const auto status = [&reply] {
        return QStringLiteral("HTTP status %1").arg(reply.Status);
    };
    ROWire::TROBinMessage::TUnwrapped unwrapped;
    try {
        unwrapped = Message->UnwrapIncoming(reply.Body);
    } catch (const EWireError &e) {
        // Adds the status to the decoder's text, since a body that cannot be unwrapped may be a
        // proxy's error page, and "HTTP status 502" then tells more.
        throw EWireError(QStringLiteral("%1 (%2)").arg(e.Message(), status()));
    }
    // Tells two causes apart. An enveloped body without the signature points to a different
    // password; a body without an envelope, such as an HTML page, is no message at all.
    if (!ROWire::HasMessageSignature(unwrapped.Message)) {
        if (unwrapped.Enveloped)
            throw EWireError(QStringLiteral(
                "The server's answer could not be decrypted (wrong envelope password?)"));
        throw EWireError(QStringLiteral("The server's answer is not a message (%1)").arg(status()));
    }
    const ROWire::TROParsedMessage parsed =
        ROWire::ParseMessage(std::move(unwrapped.Message), Message->MaxBodyBytes);
    // Comes before the envelope and status checks, so the server's own error text reaches the
    // caller even if it was sent in plain form or with another status than 200.
    if (parsed.Kind == ROWire::TROMessageKind::Exception)
        ROWire::ThrowRemoteException(parsed);
    // A success must come inside our envelope, and with status 200.
    if (!unwrapped.Enveloped && !Message->Envelopes().isEmpty())
        throw EWireError(QStringLiteral("The server's answer is not enveloped (%1)").arg(status()));
    if (reply.Status != 200)
        throw EWireError(QStringLiteral("The server answered with %1").arg(status()));
    return SyncServerLibrary::ReadResponse(parsed, aRequest.Operation);
}

TSyncResponse TSyncServerService_Proxy::call(const TSyncRequest &aRequest)
{
    try {
        return fService->Call(aRequest);
    } catch (const ERORemoteException &e) {
        // EKOBUNotLoggedIn is itself an EKOBUError, so a caller that treats it apart must catch it
        // first.
        if (e.ClassName() == SyncServerLibrary::NotLoggedInClass)
            throw EKOBUNotLoggedIn(e.Message());
        throw EKOBUError(e.Message());
    } catch (const EWireError &e) {
        throw EKOBUError(e.Message());
    }
}

TROSyncDateTime TSyncServerService_Proxy::GetServerTime()
{
    TSyncRequest req;
    req.Operation = TSyncOperation::GetServerTime;
    return call(req).ServerTime;
}

QVariant TSyncServerService_Proxy::ProcessRequest(const QString &Func, const QString &ClientIdent,
                                                  const ArrayOfVariant &Args,
                                                  QByteArray &TransportStream)
{
    TSyncRequest req;
    req.Operation = TSyncOperation::ProcessRequest;
    req.Func = Func;
    req.ClientIdent = ClientIdent;
    req.Args = Args;
    req.TransportStream = TransportStream;
    TSyncResponse resp = call(req);
    // Replaced only after a successful call. If call throws, the caller's stream still holds what
    // was to be sent.
    TransportStream = std::move(resp.TransportStream);
    return resp.Result;
}

ArrayOfException TSyncServerService_Proxy::GetExceptions(qint32 StartFrom, TROSyncDateTime Date)
{
    TSyncRequest req;
    req.Operation = TSyncOperation::GetExceptions;
    req.StartFrom = StartFrom;
    req.Date = Date;
    return call(req).Exceptions;
}

// fService takes the remote service's raw pointer. That works because members are built in the
// order of their declaration, where fRORemoteService stands before fService.
THvROSyncServerConnection::THvROSyncServerConnection(TSyncTransportSettings aSettings)
    : fSettings(std::move(aSettings))
    , fROMessage(std::make_unique<ROWire::TROBinMessage>())
    , fROChannel(std::make_unique<THvROHttpClientChannel>())
    , fRORemoteService(std::make_unique<TRORemoteService>())
    , fROAESEncryptionEnvelope1(std::make_unique<ROWire::TROAESEncryptionEnvelope>())
    , fROPostMessage(std::make_unique<ROWire::TROBinMessage>())
    , fService(std::make_unique<TSyncServerService_Proxy>(fRORemoteService.get()))
{
    // The server keys its sessions on this id, so it stays for the connection's life.
    fROMessage->ClientID = QUuid::createUuid();
}

THvROSyncServerConnection::~THvROSyncServerConnection() = default;

QUrl THvROSyncServerConnection::targetUrl(const QString &aHost, int aPort)
{
    // Every Connect runs Init again, mostly for the same server.
    if (fTargetUrl.isValid() && aHost == fTargetHost && aPort == fTargetPort)
        return fTargetUrl;
    // Emptied before the checks: if they fail, the next call cannot take the shortcut above and
    // checks the address anew.
    fTargetUrl = QUrl();
    // Built part by part, so a host holding ":", "/", "@" or "#" cannot bring its own
    // port, path or user. QUrl drops a host or port it refuses without a word, and a
    // dropped port would silently mean port 80: both are errors here.
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(aHost, QUrl::StrictMode);
    url.setPort(aPort);
    url.setPath(QStringLiteral("/bin"));
    // Port 70000, for example, fails the range test, and a host with a "/" leaves host() empty.
    if (url.host().isEmpty() || aPort < 1 || aPort > 65535 || url.port() != aPort) {
        // Without this the channel would keep the previous server's address, and later calls would
        // still go there.
        fROChannel->TargetUrl = QUrl();
        throw EKOBUError(
            QStringLiteral("Invalid server address: host \"%1\", port %2").arg(aHost).arg(aPort));
    }
    fTargetHost = aHost;
    fTargetPort = aPort;
    fTargetUrl = url;
    return url;
}

void THvROSyncServerConnection::Init(const QString &aHost, int aPort)
{
    fROMessage->Name = QStringLiteral("ROMessage");
    // Init may run many times; without clearing, each run would add the same envelope once more.
    fROMessage->ClearEnvelopes();
    fROMessage->AddEnvelope(fROAESEncryptionEnvelope1.get());

    fROPostMessage->Name = QStringLiteral("ROPostMessage");
    fROPostMessage->ClearEnvelopes();
    fROPostMessage->AddEnvelope(fROAESEncryptionEnvelope1.get());

    fROChannel->Name = QStringLiteral("ROChannel");
    fROChannel->UserAgent = QStringLiteral("RemObjects SDK");
    // May throw, which skips the rest of Init. After a failed first Init the remote service thus
    // has neither channel nor message.
    fROChannel->TargetUrl = targetUrl(aHost, aPort);
    fROChannel->TimeoutMs = fSettings.TimeoutMs;

    fRORemoteService->Name = QStringLiteral("RORemoteService");
    // Some configurations spell it "SyncSErverService"; the server matches names
    // without regard to case, so we always send the regular spelling.
    fRORemoteService->ServiceName = SyncServerLibrary::ServiceName;
    fRORemoteService->Channel = fROChannel.get();
    fRORemoteService->Message = fROMessage.get();

    FMessageType = QStringLiteral("Bin:");

    fROAESEncryptionEnvelope1->Name = QStringLiteral("ROAESEncryptionEnvelope1");
    fROAESEncryptionEnvelope1->EnvelopeMarker = QStringLiteral("AES");
    // Password and timeout are copied from the settings here, so SetSettings takes effect with the
    // next Init.
    fROAESEncryptionEnvelope1->Password = fSettings.EnvelopePassword;
}
