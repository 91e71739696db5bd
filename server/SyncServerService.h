#pragma once

#include "KOBUError.h"
#include "ROBinMessage.h"
#include "ROEnvelope.h"
#include "SyncServerLibrary_Intf.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <functional>
#include <mutex>

// Thrown by a sync function that needs a login the client id does not have (never
// logged in, idle too long, server restarted). It reaches the client as an exception
// message of its own class, on which the client logs in again.
class ESyncNotLoggedIn : public EKOBUError
{
public:
    using EKOBUError::EKOBUError;
};

// One ProcessRequest as a sync function sees it.
struct TSyncFunctionCall
{
    QUuid ClientId;
    QString Func;
    QString ClientIdent;
    ArrayOfVariant Args;
    QByteArray TransportStream;
    // The address the request came from (null when it did not come over the network).
    QHostAddress Peer;
};

struct TSyncFunctionResult
{
    TSyncFunctionResult(QVariant aResult = {}, QByteArray aTransportStream = {},
                        QString aAnswerKey = {})
        : Result(std::move(aResult))
        , TransportStream(std::move(aTransportStream))
        , AnswerKey(std::move(aAnswerKey))
    {}

    QVariant Result;
    QByteArray TransportStream;
    // Set when the answer is one that stays the same (a stored version of a show):
    // every result with this key must be the same. The server packs such an answer
    // once and sends the packed body again.
    QString AnswerKey;
};

// A sync function. Errors are thrown (EKOBUError or any std::exception) and reach
// the client as an exception message.
using TSyncFunctionHandler = std::function<TSyncFunctionResult(const TSyncFunctionCall &)>;

struct TSyncServerConfig
{
    QString EnvelopePassword = SyncServerLibrary::DefaultEnvelopePassword();
    // Added to the server's date (for tests of the client's date check).
    int ClockOffsetDays = 0;
    // Largest enveloped request accepted (and largest inflated body).
    qsizetype MaxRequestBytes = 32 * 1024 * 1024;
    // Registers the "ECHO" function (result = first argument, transport stream
    // returned as received). For tests and benchmarks only.
    bool TestFunctions = false;
    // The database of the sync functions: a SQLite file, or a PostgreSQL URL
    // (TSyncStore::Open); without one only the wire operations (and ECHO) are served.
    QString DatabasePath;
    // The PostgreSQL password (a secret: never logged or shown).
    QString DatabasePassword;
    // Seed folders imported when the database is opened.
    QStringList SeedFolders;
    // A login ends after this many minutes without a request.
    int SessionIdleMinutes = 60;
    // Threads that answer requests; 0 = one per core.
    int WorkerThreads = 0;
    // A connection must bring its next whole request within this time of its start
    // or of its last answer, else it is closed.
    int IdleConnectionMs = 30000;
    // The download folder served on GET /downloads/ (update description and
    // packages); none when empty.
    QString DownloadFolder;
};

// What one POST to /bin produced, for the answer and the log line.
struct TSyncBinOutcome
{
    int Status = 200;
    QByteArray Body;
    QString Operation; // empty when the request could not be read
    QString Func;
    QString Outcome; // "ok", "exception <class>" or "rejected"
    QString User;    // the session's user, when there is one
};

// Reads stored crash reports for GetExceptions (the caller's client id, StartFrom,
// Date). Throws to refuse.
using TSyncExceptionReader =
    std::function<ArrayOfException(const QUuid &, qint32, TROSyncDateTime)>;
// The user a client id is logged in as (for the log), or "".
using TSyncUserResolver = std::function<QString(const QUuid &)>;

// The service behind /bin: opens the envelope, reads the message, runs the
// operation and writes the enveloped answer. Failures become exception messages
// with status 500 (413 for a request over the size limit). Thread-safe.
class TKOBUSyncServerService
{
public:
    static const QString kErrorClass;

    explicit TKOBUSyncServerService(TSyncServerConfig aConfig = {});

    const TSyncServerConfig &Config() const { return fConfig; }

    // Adds or replaces the handler of a sync function (names are matched exactly).
    void RegisterFunction(const QString &aFunc, TSyncFunctionHandler aHandler);
    // Stores a crash report for GetExceptions (when no reader is set).
    void AddException(const ExceptionStructure &aException);
    // Replaces the in-memory crash reports by a reader (a database).
    void SetExceptionReader(TSyncExceptionReader aReader);
    void SetUserResolver(TSyncUserResolver aResolver);

    TROSyncDateTime ServerTime() const;

    // Answers one POST to /bin; aPeer is the address it came from.
    TSyncBinOutcome HandleBin(const QByteArray &aRequest, const QHostAddress &aPeer = {});

private:
    // Answers kept packed, by answer key.
    static constexpr qsizetype kKeptAnswers = 64;

    TSyncBinOutcome reply(const QUuid &aClientId, const SyncServerLibrary::TSyncResponse &aResponse,
                          const QString &aAnswerKey);
    ROWire::TROPackedBody packedAnswer(const SyncServerLibrary::TSyncResponse &aResponse,
                                       const QString &aAnswerKey);
    TSyncBinOutcome exceptionReply(const QUuid &aClientId, int aStatus, const QString &aText,
                                   const QString &aClass = kErrorClass);
    SyncServerLibrary::TSyncResponse dispatch(const SyncServerLibrary::TSyncRequest &aRequest,
                                              const QHostAddress &aPeer, QString *aAnswerKey);

    TSyncServerConfig fConfig;
    ROWire::TROAESEncryptionEnvelope fEnvelope;
    ROWire::TROBinMessage fMessage;
    mutable std::mutex fMutex;
    QHash<QString, TSyncFunctionHandler> fFunctions;
    ArrayOfException fExceptions;
    TSyncExceptionReader fExceptionReader;
    TSyncUserResolver fUserResolver;
    QHash<QString, ROWire::TROPackedBody> fAnswers;
};
