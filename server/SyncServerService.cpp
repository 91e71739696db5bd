/*
 * Turns the bytes of one request into an enveloped answer plus the facts for its log line.
 * HandleBin unwraps and parses the request, dispatch runs the operation, and reply or
 * exceptionReply wraps the outcome, so errors thrown while reading or answering also leave as
 * messages. Handlers, reader, resolver, crash reports and kept answers share one mutex, which is
 * held to copy or change them but not while a callback runs. Callbacks may therefore run on
 * several threads at once and may call back into the service.
 */
#include "SyncServerService.h"

#include "KOBUClock.h"
#include "KOBUError.h"

#include <algorithm>

using SyncServerLibrary::TSyncOperation;
using SyncServerLibrary::TSyncRequest;
using SyncServerLibrary::TSyncResponse;

const QString TKOBUSyncServerService::kErrorClass = QStringLiteral("ESyncServerError");

namespace {

// The function name as it may appear in the log: printable ASCII, bounded.
QString loggableName(const QString &aName)
{
    // Looks at no more than 64 characters, so a huge name cannot flood the log. A short printable
    // name comes back as it is; otherwise each character outside 0x20 to 0x7E becomes a question
    // mark, so A, line break, B is logged as A?B on one line.
    const QStringView shown = QStringView(aName).left(64);
    const auto printable = [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() < 0x7F;
    };
    if (shown.size() == aName.size() && std::all_of(shown.begin(), shown.end(), printable))
        return aName;
    QString out;
    out.reserve(shown.size());
    for (const QChar c : shown)
        out.append(printable(c) ? c : QLatin1Char('?'));
    return out;
}

} // namespace

TKOBUSyncServerService::TKOBUSyncServerService(TSyncServerConfig aConfig)
    : fConfig(std::move(aConfig))
{
    fEnvelope.Name = QStringLiteral("ROAESEncryptionEnvelope1");
    fEnvelope.Password = fConfig.EnvelopePassword;
    fMessage.Name = QStringLiteral("ROMessage");
    fMessage.MaxBodyBytes = fConfig.MaxRequestBytes;
    // Hands over the address of a member: fEnvelope is declared before fMessage and so is
    // destroyed after it.
    fMessage.AddEnvelope(&fEnvelope);
    if (fConfig.TestFunctions) {
        RegisterFunction(QStringLiteral("ECHO"), [](const TSyncFunctionCall &aCall) {
            return TSyncFunctionResult{aCall.Args.value(0, QString()), aCall.TransportStream};
        });
    }
}

void TKOBUSyncServerService::RegisterFunction(const QString &aFunc, TSyncFunctionHandler aHandler)
{
    // Replacing a handler does not disturb a call in progress, because dispatch runs its own copy.
    std::lock_guard lock(fMutex);
    fFunctions.insert(aFunc, std::move(aHandler));
}

void TKOBUSyncServerService::AddException(const ExceptionStructure &aException)
{
    std::lock_guard lock(fMutex);
    fExceptions.append(aException);
}

void TKOBUSyncServerService::SetExceptionReader(TSyncExceptionReader aReader)
{
    std::lock_guard lock(fMutex);
    fExceptionReader = std::move(aReader);
}

void TKOBUSyncServerService::SetUserResolver(TSyncUserResolver aResolver)
{
    std::lock_guard lock(fMutex);
    fUserResolver = std::move(aResolver);
}

TROSyncDateTime TKOBUSyncServerService::ServerTime() const
{
    const QDateTime now = KOBUClock::Now();
    // Only the date moves: with an offset of 2, 10 March 23:50 is reported as 12 March 23:50.
    return SyncServerLibrary::ToSyncDateTime(now.date().addDays(fConfig.ClockOffsetDays),
                                             now.time());
}

TSyncBinOutcome TKOBUSyncServerService::HandleBin(const QByteArray &aRequest,
                                                  const QHostAddress &aPeer)
{
    // Comes before unwrapping, so an oversized request is not decrypted at all. The client id is
    // still unread at this point, hence the null id in the answer.
    if (aRequest.size() > fConfig.MaxRequestBytes) {
        TSyncBinOutcome out = exceptionReply(QUuid(), 413, QStringLiteral("Request too large"));
        out.Outcome = QStringLiteral("rejected");
        return out;
    }
    TSyncRequest request;
    try {
        ROWire::TROBinMessage::TUnwrapped unwrapped = fMessage.UnwrapIncoming(aRequest);
        if (!unwrapped.Enveloped)
            throw EWireError(QStringLiteral("The request is not enveloped"));
        // Tells a password mismatch from a message that is merely malformed. It must precede the
        // parsing, which moves the message away.
        if (!ROWire::HasMessageSignature(unwrapped.Message))
            throw EWireError(
                QStringLiteral("The request could not be decrypted (wrong envelope password?)"));
        // The limit is passed on again because a small compressed body can inflate far beyond the
        // size checked above.
        const ROWire::TROParsedMessage parsed =
            ROWire::ParseMessage(std::move(unwrapped.Message), fConfig.MaxRequestBytes);
        request = SyncServerLibrary::ReadRequest(parsed);
    } catch (const EWireError &e) {
        TSyncBinOutcome out = exceptionReply(QUuid(), 500, e.Message());
        out.Outcome = QStringLiteral("rejected");
        return out;
    }

    const QString operation = SyncServerLibrary::OperationName(request.Operation);
    const QString func = request.Operation == TSyncOperation::ProcessRequest
                             ? loggableName(request.Func)
                             : QString();
    TSyncBinOutcome out;
    try {
        // Stays empty unless a function handler supplies a key, so server times and exception
        // lists are not kept.
        QString answerKey;
        const TSyncResponse response = dispatch(request, aPeer, &answerKey);
        // Inside the try too, so a failure while writing the answer is also reported to the
        // client.
        out = reply(request.ClientId, response, answerKey);
    } catch (const ESyncNotLoggedIn &e) {
        // This handler must stay ahead of the one for EKOBUError, its base class, or the client
        // would not see the class that makes it log in again.
        out =
            exceptionReply(request.ClientId, 500, e.Message(), SyncServerLibrary::NotLoggedInClass);
    } catch (const EKOBUError &e) {
        out = exceptionReply(request.ClientId, 500, e.Message());
    } catch (const EWireError &e) {
        out = exceptionReply(request.ClientId, 500, e.Message());
    } catch (const std::exception &) {
        // The exception's own text is not passed on, as it may hold internal details.
        out = exceptionReply(request.ClientId, 500, QStringLiteral("Internal server error"));
    }
    out.Operation = operation;
    out.Func = func;
    TSyncUserResolver resolver;
    {
        // Copied under the lock and called after it: the mutex is not recursive, so a resolver
        // that used the service would otherwise deadlock.
        std::lock_guard lock(fMutex);
        resolver = fUserResolver;
    }
    if (resolver)
        out.User = resolver(request.ClientId);
    return out;
}

TSyncResponse TKOBUSyncServerService::dispatch(const TSyncRequest &aRequest,
                                               const QHostAddress &aPeer, QString *aAnswerKey)
{
    TSyncResponse resp;
    resp.Operation = aRequest.Operation;
    switch (aRequest.Operation) {
    case TSyncOperation::GetServerTime:
        resp.ServerTime = ServerTime();
        break;
    case TSyncOperation::ProcessRequest: {
        TSyncFunctionHandler handler;
        {
            std::lock_guard lock(fMutex);
            // An unregistered name yields an empty function, which the test below turns into an
            // error.
            handler = fFunctions.value(aRequest.Func);
        }
        if (!handler)
            throw EKOBUError(QStringLiteral("Unknown function: %1").arg(aRequest.Func));
        TSyncFunctionResult result =
            handler(TSyncFunctionCall{aRequest.ClientId, aRequest.Func, aRequest.ClientIdent,
                                      aRequest.Args, aRequest.TransportStream, aPeer});
        resp.Result = std::move(result.Result);
        resp.TransportStream = std::move(result.TransportStream);
        *aAnswerKey = result.AnswerKey;
        break;
    }
    case TSyncOperation::GetExceptions: {
        TSyncExceptionReader reader;
        {
            std::lock_guard lock(fMutex);
            reader = fExceptionReader;
        }
        if (reader) {
            resp.Exceptions = reader(aRequest.ClientId, aRequest.StartFrom, aRequest.Date);
            break;
        }
        std::lock_guard lock(fMutex);
        // StartFrom is a position in the whole list, not among the matches: with 5 reports and
        // StartFrom 2, positions 2, 3 and 4 are tested against the date. A negative value starts
        // at 0.
        for (qsizetype i = qMax(0, aRequest.StartFrom); i < fExceptions.size(); ++i) {
            if (fExceptions[i].Date >= aRequest.Date)
                resp.Exceptions.append(fExceptions[i]);
        }
        break;
    }
    }
    return resp;
}

TSyncBinOutcome TKOBUSyncServerService::reply(const QUuid &aClientId,
                                              const TSyncResponse &aResponse,
                                              const QString &aAnswerKey)
{
    TSyncBinOutcome out;
    out.Status = 200;
    // An answer that is not kept is written in one buffer with its header.
    const QByteArray message =
        aAnswerKey.isEmpty()
            ? SyncServerLibrary::WriteResponse(aClientId, aResponse, true)
            : ROWire::ComposePackedMessage(ROWire::TROMessageKind::Message, aClientId,
                                           packedAnswer(aResponse, aAnswerKey));
    out.Body = fMessage.WrapOutgoing(message);
    out.Outcome = QStringLiteral("ok");
    return out;
}

// Returns the body without a client id; reply puts the header with the caller's id in front, which
// is why clients can share one kept body.
ROWire::TROPackedBody TKOBUSyncServerService::packedAnswer(const TSyncResponse &aResponse,
                                                           const QString &aAnswerKey)
{
    {
        std::lock_guard lock(fMutex);
        const auto it = fAnswers.constFind(aAnswerKey);
        if (it != fAnswers.constEnd())
            return *it;
    }
    // Packed without the lock, so slow work does not hold up other requests. Two threads may pack
    // the same key at once; the later insert replaces an equal body.
    ROWire::TROPackedBody packed =
        ROWire::PackBody(SyncServerLibrary::WriteResponseBody(aResponse), true);
    std::lock_guard lock(fMutex);
    // The key is looked up again because another thread may have added it meanwhile, and replacing
    // it needs no room. With 64 others kept, one goes in hash order, which is arbitrary and not
    // the oldest.
    if (fAnswers.size() >= kKeptAnswers && !fAnswers.contains(aAnswerKey))
        fAnswers.erase(fAnswers.begin());
    fAnswers.insert(aAnswerKey, packed);
    return packed;
}

TSyncBinOutcome TKOBUSyncServerService::exceptionReply(const QUuid &aClientId, int aStatus,
                                                       const QString &aText, const QString &aClass)
{
    TSyncBinOutcome out;
    out.Status = aStatus;
    out.Body =
        fMessage.WrapOutgoing(ROWire::ComposeExceptionMessage(aClientId, aClass, aText, true));
    // HandleBin overwrites this with "rejected" when the request could not be read.
    out.Outcome = QStringLiteral("exception ") + aClass;
    return out;
}
