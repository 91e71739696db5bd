/*
 * Gives server tests a database, a server and clients without each test building them. A test
 * program's main may start a PostgreSQL cluster and publish it through TestCluster;
 * NewTestDatabase then takes databases from it, and falls back to a SQLite file otherwise.
 * TServerFixture puts a store and the sync functions behind a service in the same process and
 * passes sealed messages to it directly. TClient instead talks to a listening server through the
 * real connector. Both turn failures of a call into values that a test can compare.
 */
#pragma once

#include "HvSyncClientConnectorRO.h"
#include "ROEnvelope.h"
#include "ScratchPostgres.h"
#include "SyncFunctions.h"
#include "SyncServerService.h"
#include "SyncStore.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// What one ProcessRequest gave: the result, or the server's exception text.
struct TCallOutcome
{
    // Stays false until an answer was read, so an outcome cut short by an exception counts as
    // failed.
    bool Ok = false;
    QVariant Result;
    QString Error;
    QString ErrorClass;
    QByteArray Stream;

    // The prefix keeps a failure from passing for a result: a test that expects "OK" sees
    // "<exception> ..." in its message.
    QString Text() const { return Ok ? Result.toString() : QStringLiteral("<exception> ") + Error; }
    // Gives an empty object when the call failed or the result is no JSON object, so looking up a
    // key then yields an undefined value and no crash.
    QJsonObject Object() const
    {
        return QJsonDocument::fromJson(Result.toString().toUtf8()).object();
    }
};

// The cluster of a test program run with KOBU_TEST_STORE=postgresql, else none.
inline TScratchPostgres *&TestCluster()
{
    // One pointer for the whole program, returned by reference so that main can set and clear it.
    // It does not own the cluster; main does, and resets it to null before the cluster goes.
    static TScratchPostgres *cluster = nullptr;
    return cluster;
}

// A database for one test: a new SQLite file in aDir, or a new database in the
// program's PostgreSQL cluster when it has one.
struct TTestDatabase
{
    QString Target;
    // Empty for SQLite; for PostgreSQL the cluster's password, which the URL leaves out.
    QString Password;
};

// With SQLite the file name is fixed, so two calls with the same aDir name the same file; tests
// that must not share data need a folder each. With a cluster each call creates a new database.
inline TTestDatabase NewTestDatabase(const QTemporaryDir &aDir)
{
    if (!TestCluster())
        return {aDir.filePath(QStringLiteral("test.sqlite")), QString()};
    QString error;
    const QString url = TestCluster()->CreateDatabase(&error);
    // There is no way to go on without a database, so the whole test program ends here and not
    // just the current test.
    if (url.isEmpty())
        qFatal("database: %s", qPrintable(error));
    return {url, TestCluster()->Password()};
}

// The main of a server test that runs on either store: with KOBU_TEST_STORE=postgresql
// every test gets a database of a PostgreSQL cluster that the program starts and stops.
#define KOBU_SERVER_TEST_MAIN(TestObject)                                                          \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        QCoreApplication app(argc, argv);                                                          \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        std::unique_ptr<TScratchPostgres> cluster;                                                 \
        if (qEnvironmentVariable("KOBU_TEST_STORE") == QStringLiteral("postgresql")) {             \
            cluster = std::make_unique<TScratchPostgres>();                                        \
            QString error;                                                                         \
            if (!cluster->Start(&error)) {                                                         \
                qCritical("PostgreSQL: %s", qPrintable(error));                                    \
                return 1;                                                                          \
            }                                                                                      \
            TestCluster() = cluster.get();                                                         \
        }                                                                                          \
        int rc = 0;                                                                                \
        {                                                                                          \
            TestObject tc;                                                                         \
            rc = QTest::qExec(&tc, argc, argv);                                                    \
        }                                                                                          \
        TestCluster() = nullptr;                                                                   \
        return rc;                                                                                 \
    }

// A server service with the sync functions over a database of its own (see
// NewTestDatabase); requests go through the whole message and envelope path, without
// HTTP.
class TServerFixture
{
public:
    // Opens the store first, since the functions are built on it, and installs the functions last,
    // into the finished service. No users or projects exist until AddStandardData or the test adds
    // them.
    explicit TServerFixture(int aClockOffsetDays = 0)
    {
        QString error;
        const TTestDatabase db = NewTestDatabase(Dir);
        if (!Store.Open(db.Target, &error, db.Password))
            qFatal("store: %s", qPrintable(error));
        Store.SetPasswordIterations(1000);
        TSyncServerConfig config;
        // The offset goes to the service here and to the functions below, so both work with the
        // same shifted day.
        config.ClockOffsetDays = aClockOffsetDays;
        Service = std::make_unique<TKOBUSyncServerService>(config);
        Functions = std::make_unique<TKOBUSyncFunctions>(Store, 30, aClockOffsetDays);
        Functions->Install(*Service);
    }

    // Users "demo" (projects 4711 and 4712), "other" (project 4800), "admin" and
    // "empty" (no projects); each password is the login reversed.
    void AddStandardData()
    {
        // The QVERIFY lines below leave this method, not the test that called it: after a failure
        // here the test goes on with part of the data.
        QString error;
        // Only the first entry spells out std::pair; the type of the list is deduced from it and
        // the others are converted to it.
        for (const auto &[login, admin] :
             {std::pair{"demo", false}, {"other", false}, {"admin", true}, {"empty", false}}) {
            const QString l = QString::fromLatin1(login);
            QString pwd = l;
            // "demo" gets the password "omed". Login below builds the password the same way, so
            // the two must be changed together.
            std::reverse(pwd.begin(), pwd.end());
            QVERIFY2(Store.AddUser(l, l + QStringLiteral(" name"), pwd, admin, &error),
                     qPrintable(error));
        }
        for (const qint64 id : {4711, 4712, 4800}) {
            TStoredProject p;
            p.Id = id;
            p.Name = QStringLiteral("Turnier %1").arg(id);
            p.Federation = 3;
            p.State = 1;
            p.Description = QStringLiteral("Beschreibung");
            // 4711 alone has the blank template and the template "T1"; 4712 and 4800 have neither,
            // which gives tests both cases.
            p.BlankTemplate = id == 4711;
            p.TemplatesT = id == 4711 ? QStringList{QStringLiteral("T1")} : QStringList{};
            p.TemplatesTP = {};
            Store.PutProject(p, true);
        }
        // Comes after users and projects were stored, because each assignment names one of both.
        // "admin" and "empty" get none.
        QVERIFY(Store.AssignProject(4711, QStringLiteral("demo"), &error));
        QVERIFY(Store.AssignProject(4712, QStringLiteral("demo"), &error));
        QVERIFY(Store.AssignProject(4800, QStringLiteral("other"), &error));
    }

    // Sends one function call and catches the server's remote exception into the outcome. Other
    // exceptions, such as those of a broken message, pass through to the test.
    TCallOutcome Call(const QUuid &aClient, const QString &aFunc, const QVariantList &aArgs = {},
                      const QByteArray &aStream = {})
    {
        SyncServerLibrary::TSyncRequest req;
        req.Operation = SyncServerLibrary::TSyncOperation::ProcessRequest;
        req.ClientId = aClient;
        req.Func = aFunc;
        req.Args = aArgs;
        req.TransportStream = aStream;
        TCallOutcome out;
        try {
            const SyncServerLibrary::TSyncResponse resp =
                send(req, SyncServerLibrary::TSyncOperation::ProcessRequest);
            out.Ok = true;
            out.Result = resp.Result;
            out.Stream = resp.TransportStream;
        } catch (const ERORemoteException &e) {
            out.Error = e.Message();
            out.ErrorClass = e.ClassName();
        }
        return out;
    }

    // For requests that a test fills in itself, of any operation. Unlike Call it lets the remote
    // exception through.
    SyncServerLibrary::TSyncResponse Send(const SyncServerLibrary::TSyncRequest &aRequest)
    {
        return send(aRequest, aRequest.Operation);
    }

    // Logs aLogin in on a new client id (password: the login reversed).
    QUuid Login(const QString &aLogin)
    {
        // A fresh id per login, so two logins of the same user count as two clients.
        const QUuid client = QUuid::createUuid();
        QString pwd = aLogin;
        std::reverse(pwd.begin(), pwd.end());
        const TCallOutcome out = Call(client, QStringLiteral("KOBUAUTHENTICATE"), {aLogin, pwd});
        // A failed login is reported as a warning and the id is returned all the same, so the test
        // fails later, at its first call that needs the login.
        if (out.Object().value(QStringLiteral("status")).toString() != QStringLiteral("OK"))
            qWarning("login of %s failed: %s", qPrintable(aLogin), qPrintable(out.Text()));
        return client;
    }

    // Members are destroyed from the last to the first: functions, service, store and then the
    // folder. The store thus lets go of its file before the folder is removed.
    QTemporaryDir Dir;
    // The address the requests come from.
    QHostAddress Peer{QHostAddress::LocalHost};
    TSyncStore Store;
    std::unique_ptr<TKOBUSyncServerService> Service;
    std::unique_ptr<TKOBUSyncFunctions> Functions;

private:
    // The round trip: the request is written, encrypted and wrapped, handled by the service, and
    // the reply is unwrapped and parsed with the same password. A remote exception reaches the
    // caller from here.
    SyncServerLibrary::TSyncResponse send(const SyncServerLibrary::TSyncRequest &aRequest,
                                          SyncServerLibrary::TSyncOperation aOperation)
    {
        const QString password = SyncServerLibrary::DefaultEnvelopePassword();
        const QByteArray sealed = ROWire::ComposeEnvelope(
            QStringLiteral("AES"),
            ROWire::AesEnvelopeSeal(password, SyncServerLibrary::WriteRequest(aRequest, true)));
        const TSyncBinOutcome bin = Service->HandleBin(sealed, Peer);
        // The message is given the address of the envelope, so the envelope is declared first and
        // outlives it.
        ROWire::TROAESEncryptionEnvelope env;
        env.Password = password;
        ROWire::TROBinMessage msg;
        msg.AddEnvelope(&env);
        const auto unwrapped = msg.UnwrapIncoming(bin.Body);
        // The operation has to be handed in by the caller, which knows what it asked for.
        return SyncServerLibrary::ReadResponse(ROWire::ParseMessage(unwrapped.Message), aOperation);
    }
};

// A client as the program has it: its own client id, one call per exchange.
class TClient
{
public:
    // No connection is made here; Call does that. Another envelope password lets a test play a
    // client whose key differs from the server's.
    TClient(quint16 aPort,
            const QString &aEnvelopePassword = SyncServerLibrary::DefaultEnvelopePassword())
        : fPort(aPort)
    {
        TSyncTransportSettings settings = TSyncTransportSettings::Defaults();
        settings.EnvelopePassword = aEnvelopePassword;
        settings.TimeoutMs = 20000;
        fConnector = std::make_unique<THvkSyncClientConnectorRO>(settings);
    }

    // The answer as text, or the error's text behind "<error> ".
    QString Call(const QString &aFunc, const QVariantList &aArgs)
    {
        try {
            // Connects before each request. A result other than 0 is answered with a text of its
            // own, and the request is not sent.
            if (fConnector->Connect(QStringLiteral("127.0.0.1"), fPort) != 0)
                return QStringLiteral("<date mismatch>");
            return fConnector->Request(aFunc, aArgs).toString();
        } catch (const std::exception &e) {
            return QStringLiteral("<error> ") + QString::fromUtf8(e.what());
        }
    }

    // Returns the "status" of the answer, "OK" on success. An error text from Call is no JSON and
    // gives "", so its wording is lost; use Call where it matters.
    QString Login(const QString &aUser, const QString &aPassword)
    {
        return QJsonDocument::fromJson(
                   Call(QStringLiteral("KOBUAUTHENTICATE"), {aUser, aPassword}).toUtf8())
            .object()
            .value(QStringLiteral("status"))
            .toString();
    }

private:
    quint16 fPort;
    // Kept for the client's whole life, so calls after a Login go out through the same connector.
    std::unique_ptr<THvkSyncClientConnectorRO> fConnector;
};
