/*
 * Exercises the functions of the sync server through a fixture that combines the server with a
 * store the tests can fill and inspect. A test usually adds the standard users and projects, logs
 * in to get a client id, calls functions by name with a list of arguments, and then compares both
 * the answer and what the store holds. Tests about time replace the clock, so that waits, session
 * ends and hourly limits pass without real waiting. The last tests leave the calls aside and
 * import seed folders straight into the store. Each test builds a fixture of its own, so no data
 * carries over.
 */
#include "ServerTestSupport.h"

#include "KOBUClock.h"
#include "SyncSeed.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace SyncServerLibrary;

namespace {

// Texts for the user are German and are compared literally, so a change of wording on the server
// has to be repeated here.
const QString kNoSession = QStringLiteral("Nicht angemeldet: bitte melden Sie sich an.");
// The eight bytes every PNG file begins with.
const QByteArray kPng("\x89PNG\r\n\x1A\n", 8);

// Sends a crash report with aReport and aShot, from a new client id unless one is given.
TCallOutcome sendReport(TServerFixture &f, const QString &aReport = QStringLiteral("Bericht"),
                        const QByteArray &aShot = {}, QUuid aClient = QUuid::createUuid())
{
    // The arguments are federation, message, error class, number and report, in this order. The
    // screenshot travels beside them as binary data.
    return f.Call(aClient, QStringLiteral("EXCEPTION"),
                  {111, QStringLiteral("Meldung"), QStringLiteral("EValueError"),
                   QStringLiteral("1"), aReport},
                  aShot);
}

// The smallest show the tests need. The comment is put in without escaping, so it must hold no
// quotes or backslashes. Tests tell shows apart by it: "eins" gives {"Comment":"eins",...}, and an
// empty argument gives an empty comment. Answers are compared with this exact text.
QString showJson(const QString &aComment)
{
    return QStringLiteral(R"({"Comment":"%1","Dates":"20250510","Parts":[],"MTyp":"VTOUR"})")
        .arg(aComment);
}

} // namespace

class TestServerFunctions : public QObject
{
    Q_OBJECT

private slots:
    void authenticate_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("msg");
        // One text for all refusals, whether the user is unknown or the password wrong, so the
        // answer does not reveal which logins exist.
        const QString wrong = QStringLiteral("Benutzername oder Passwort ist falsch.");
        QTest::newRow("organiser") << "demo"
                                   << "omed"
                                   << "OK"
                                   << "";
        // Case is ignored for the login name only; a row below shows that the password is compared
        // exactly.
        QTest::newRow("login ignores case") << "DEMO"
                                            << "omed"
                                            << "OK"
                                            << "";
        // The administrator is told apart by the message, while the status is the same "OK" as for
        // an organiser.
        QTest::newRow("administrator") << "admin"
                                       << "nimda"
                                       << "OK"
                                       << "Admin-Login";
        QTest::newRow("wrong password") << "demo"
                                        << "demo"
                                        << "error" << wrong;
        QTest::newRow("password case matters") << "demo"
                                               << "OMED"
                                               << "error" << wrong;
        QTest::newRow("unknown user") << "nobody"
                                      << "ydobon"
                                      << "error" << wrong;
        QTest::newRow("empty user") << ""
                                    << ""
                                    << "error" << wrong;
    }

    // A refused login is still a successful call: the refusal stands in the "status" of the
    // returned object, not in the outcome of the call. Whether a session was really opened is
    // therefore tested by a second call with the same client id.
    void authenticate()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, status);
        QFETCH(QString, msg);
        TServerFixture f;
        f.AddStandardData();
        const QUuid client = QUuid::createUuid();
        const TCallOutcome out =
            f.Call(client, QStringLiteral("KOBUAUTHENTICATE"), {user, password});
        QVERIFY2(out.Ok, qPrintable(out.Error));
        QCOMPARE(out.Object().value(QStringLiteral("status")).toString(), status);
        QCOMPARE(out.Object().value(QStringLiteral("msg")).toString(), msg);
        // Only a granted login opens a session for the client id.
        const TCallOutcome env = f.Call(client, QStringLiteral("KOBUMODEL"),
                                        {user, QStringLiteral("ENV"), -1, QString()});
        // Works in both directions: a granted login must open the environment, a refused one must
        // not. In the "DEMO" row the environment is also asked for in capitals, so the comparison
        // with the session's user has to ignore case too.
        QCOMPARE(env.Ok, status == QStringLiteral("OK"));
    }

    // Plays through the waiting time after failed logins: the free failures, the lock for the
    // client id and for the user, its end, and the reset by a successful login.
    void failedLoginsAreSlowedDown()
    {
        TServerFixture f;
        f.AddStandardData();
        // The clock reads this variable by reference, so assigning to it moves the server's time.
        // It is declared before the clock and thus outlives it.
        QDateTime now(QDate(2025, 3, 1), QTime(10, 0));
        KOBUClock::Scoped clock(KOBUClock::From([&now] { return now; }));
        const QUuid client = QUuid::createUuid();
        const auto login = [&](const QUuid &aClient, const QString &aPwd) {
            return f
                .Call(aClient, QStringLiteral("KOBUAUTHENTICATE"), {QStringLiteral("demo"), aPwd})
                .Object();
        };
        // These failures are free: they get the ordinary error, and it takes their full number
        // before a wait begins.
        for (int i = 0; i < TSyncSessions::kFreeFailures; ++i)
            QCOMPARE(login(client, QStringLiteral("x")).value(QStringLiteral("status")).toString(),
                     QStringLiteral("error"));
        // Now even the right password waits, from this client id and for this user from another
        // one.
        QJsonObject refused = login(client, QStringLiteral("omed"));
        QCOMPARE(refused.value(QStringLiteral("status")).toString(), QStringLiteral("error"));
        // The start of the text tells the wait from an ordinary wrong password, since the status
        // is "error" for both.
        QVERIFY(
            refused.value(QStringLiteral("msg")).toString().startsWith(QStringLiteral("Zu viele")));
        // A fresh client id does not get round the wait, because failures are counted for the user
        // as well.
        QCOMPARE(login(QUuid::createUuid(), QStringLiteral("omed"))
                     .value(QStringLiteral("status"))
                     .toString(),
                 QStringLiteral("error"));
        // Another user from another client is not held up.
        QCOMPARE(f.Call(QUuid::createUuid(), QStringLiteral("KOBUAUTHENTICATE"),
                        {QStringLiteral("other"), QStringLiteral("rehto")})
                     .Object()
                     .value(QStringLiteral("status"))
                     .toString(),
                 QStringLiteral("OK"));
        // Two seconds are enough for the wait to end. The two refused attempts with the right
        // password must not have stretched it beyond that.
        now = now.addSecs(2);
        QCOMPARE(login(client, QStringLiteral("omed")).value(QStringLiteral("status")).toString(),
                 QStringLiteral("OK"));
        // Success forgets the failures.
        QCOMPARE(login(client, QStringLiteral("x")).value(QStringLiteral("status")).toString(),
                 QStringLiteral("error"));
        // The clock has not moved since the failure just before. Had the earlier failures still
        // counted, this login would have to wait again.
        QCOMPARE(login(client, QStringLiteral("omed")).value(QStringLiteral("status")).toString(),
                 QStringLiteral("OK"));
    }

    // The rows are calls that succeed for the user "demo", so that a missing session is the only
    // possible reason for a refusal.
    void functionsNeedASession_data()
    {
        QTest::addColumn<QString>("func");
        QTest::addColumn<QVariantList>("args");
        QTest::newRow("model") << "KOBUMODEL"
                               << QVariantList{QStringLiteral("T1"), QStringLiteral("CTOU"), -1,
                                               QString()};
        QTest::newRow("save") << "KOBUSAVEMODEL"
                              << QVariantList{QStringLiteral("V4711"), QStringLiteral("VTOUR"),
                                              showJson({})};
        // The form with five arguments saves the header of a project: id, type, origin or program
        // version, name and state.
        QTest::newRow("head") << "KOBUSAVEMODEL"
                              << QVariantList{QStringLiteral("4711"), QStringLiteral("HEAD"),
                                              QStringLiteral("Leer"), QString(), 4};
        QTest::newRow("officials")
            << "KOBUSEARCHO" << QVariantList{QStringLiteral(R"({"last":"M","first":"","ph":"0"})")};
        QTest::newRow("bic") << "KOBUBIC" << QVariantList{QStringLiteral("DEMODEBBXXX")};
        QTest::newRow("iban") << "KOBUSEPA"
                              << QVariantList{QStringLiteral("DE89370400440532013000")};
    }

    // Runs each call three times over: without a session, with a fresh one, and after it has run
    // out. Both refusals must carry the same text.
    void functionsNeedASession()
    {
        QFETCH(QString, func);
        QFETCH(QVariantList, args);
        QDateTime now(QDate(2025, 3, 1), QTime(10, 0));
        KOBUClock::Scoped clock(KOBUClock::From([&now] { return now; }));
        TServerFixture f;
        f.AddStandardData();
        // Gives the "model" row a template to find.
        f.Store.PutTemplate(QStringLiteral("CTOU"), QStringLiteral("T1"),
                            showJson(QStringLiteral("Vorlage")));
        const TCallOutcome anonymous = f.Call(QUuid::createUuid(), func, args);
        QVERIFY(!anonymous.Ok);
        QCOMPARE(anonymous.Error, kNoSession);
        // Its own class, on which the client logs in again.
        QCOMPARE(anonymous.ErrorClass, SyncServerLibrary::NotLoggedInClass);
        // For the two saving rows: the refusal must come before anything is written, neither a
        // version of the show nor an origin of the header.
        QVERIFY(f.Store.Versions(4711).isEmpty());
        QVERIFY(f.Store.Origins(4711).isEmpty());

        const QUuid client = f.Login(QStringLiteral("demo"));
        QVERIFY2(f.Call(client, func, args).Ok, qPrintable(f.Call(client, func, args).Error));
        // The session ends after the idle time (30 minutes in the fixture).
        now = now.addSecs(31 * 60);
        // 31 minutes is just past the idle time, and the client id that worked a moment ago is now
        // treated like an unknown one.
        QCOMPARE(f.Call(client, func, args).Error, kNoSession);
    }

    // Follows one report through both doors: it is sent without a login by the function call, then
    // read back by a GetExceptions request, which needs an administrator's session.
    void crashReportsNeedNoSessionButOnlyAdminsReadThem()
    {
        KOBUClock::Scoped clock(KOBUClock::Fixed(QDateTime(QDate(2025, 3, 1), QTime(12, 0))));
        // The argument sets the server's clock ahead by that many days. With 1, a report sent on 1
        // March at 12:00 is stored under 2 March at 12:00.
        TServerFixture f(1);
        f.AddStandardData();
        const TCallOutcome out =
            f.Call(QUuid::createUuid(), QStringLiteral("EXCEPTION"),
                   {111, QStringLiteral("Zugriffsverletzung"), QStringLiteral("EAccessViolation"),
                    QStringLiteral("7"), QStringLiteral("Bericht\r\nZeile 2")},
                   kPng + "-bytes");
        QVERIFY2(out.Ok, qPrintable(out.Error));
        // The result itself says whether the report was taken, so it is checked besides the
        // success of the call.
        QCOMPARE(out.Result, QVariant(true));
        const QList<TStoredException> stored = f.Store.Exceptions(0, 0);
        QCOMPARE(stored.size(), 1);
        // The screenshot is no real picture: the eight leading bytes are enough for it to be
        // accepted, and it is stored unchanged.
        QCOMPARE(stored[0].Screenshot, kPng + "-bytes");
        QCOMPARE(stored[0].ErrorClass, QStringLiteral("EAccessViolation"));
        QCOMPARE(stored[0].Date, ToSyncDateTime(QDate(2025, 3, 2), QTime(12, 0)));

        TSyncRequest req;
        req.Operation = TSyncOperation::GetExceptions;
        req.ClientId = f.Login(QStringLiteral("demo"));
        // Being logged in is not enough. The refusal arrives here as a thrown exception, because
        // the request is sent directly and not through Call.
        QVERIFY_THROWS_EXCEPTION(ERORemoteException, f.Send(req));
        req.ClientId = f.Login(QStringLiteral("admin"));
        const ArrayOfException reports = f.Send(req).Exceptions;
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports[0].Federation, QStringLiteral("111"));
        QCOMPARE(reports[0].Report, std::optional<QByteArray>(QByteArray("Bericht\r\nZeile 2")));
        // The date is a lower limit. Midnight of 3 March lies after the report's 2 March 12:00, so
        // the list must be empty.
        req.Date = ToSyncDateTime(QDate(2025, 3, 3), QTime(0, 0));
        QCOMPARE(f.Send(req).Exceptions.size(), 0);
    }

    // The columns after the input give what must be stored: the report and screenshot in full,
    // message and class by length only.
    void crashReportsAreBounded_data()
    {
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QByteArray>("shot");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QByteArray>("storedShot");
        QTest::addColumn<qsizetype>("messageSize");
        QTest::addColumn<qsizetype>("classSize");

        const QString mark = QStringLiteral("\r\n[Bericht gekürzt]");
        // The class text is also used as the error number, so a single expected length covers both
        // fields.
        const auto args = [](const QString &aReport, const QString &aMessage = QStringLiteral("M"),
                             const QString &aClass = QStringLiteral("C")) {
            return QVariantList{111, aMessage, aClass, aClass, aReport};
        };
        const QString big(300 * 1024, QLatin1Char('x'));
        // The mark counts towards the limit, in UTF-8 bytes. It takes 20 bytes, as the "ü" needs
        // two, so 262144 - 20 = 262124 characters of the report remain and the stored text fills
        // exactly 256 KiB.
        const QString cut = big.left(256 * 1024 - mark.toUtf8().size()) + mark;
        const QByteArray png = kPng + QByteArray(100, 'p');
        // Begins like a proper PNG, so that only its size can be the reason for dropping it.
        const QByteArray hugePng = kPng + QByteArray(5 * 1024 * 1024, 'p');

        QTest::newRow("300 KiB report cut with the mark")
            << args(big) << png << cut << png << qsizetype(1) << qsizetype(1);
        // The limit itself is still allowed: 262144 bytes stay as they are and get no mark.
        QTest::newRow("256 KiB report kept whole")
            << args(big.left(256 * 1024)) << png << big.left(256 * 1024) << png << qsizetype(1)
            << qsizetype(1);
        // A picture that is too large is left out as a whole and not cut, and the report must not
        // suffer from it.
        QTest::newRow("5 MiB PNG dropped, report kept")
            << args(QStringLiteral("R")) << hugePng << QStringLiteral("R") << QByteArray()
            << qsizetype(1) << qsizetype(1);
        // Small enough, but without the PNG bytes at its start, so it is dropped for its kind.
        QTest::newRow("no PNG dropped, report kept")
            << args(QStringLiteral("R")) << QByteArray("GIF89a-bytes") << QStringLiteral("R")
            << QByteArray() << qsizetype(1) << qsizetype(1);
        // 10000 characters become 4096 and 1000 become 256. The texts are plain ASCII, so bytes
        // and characters are the same here.
        QTest::newRow("long message and class cut")
            << args(QStringLiteral("R"), QString(10000, QLatin1Char('m')),
                    QString(1000, QLatin1Char('c')))
            << QByteArray() << QStringLiteral("R") << QByteArray() << qsizetype(4096)
            << qsizetype(256);
    }
    // No standard data is added, since a report needs no user. Whatever is cut or dropped, the
    // call must still answer true, because a shortened report is worth more than none.
    void crashReportsAreBounded()
    {
        QFETCH(QVariantList, args);
        QFETCH(QByteArray, shot);
        KOBUClock::Scoped clock(KOBUClock::Fixed(QDateTime(QDate(2025, 3, 1), QTime(12, 0))));
        TServerFixture f;
        const TCallOutcome out =
            f.Call(QUuid::createUuid(), QStringLiteral("EXCEPTION"), args, shot);
        QVERIFY2(out.Ok, qPrintable(out.Error));
        QCOMPARE(out.Result, QVariant(true));
        const QList<TStoredException> stored = f.Store.Exceptions(0, 0);
        QCOMPARE(stored.size(), 1);
        // QTEST compares with the data column of the given name, so these columns need no QFETCH.
        QTEST(stored[0].Report, "report");
        QTEST(stored[0].Screenshot, "storedShot");
        QTEST(stored[0].Message.size(), "messageSize");
        QTEST(stored[0].ErrorClass.size(), "classSize");
        QTEST(stored[0].Number.size(), "classSize");
    }

    // Separates the limit per client id from the limit per address by changing just one of the two
    // at a time. The order of the steps matters, as each builds on the counts left by the earlier
    // ones.
    void crashReportsPerHourAreLimited()
    {
        QDateTime now(QDate(2025, 3, 1), QTime(12, 0));
        KOBUClock::Scoped clock(KOBUClock::From([&now] { return now; }));
        TServerFixture f;
        // True only when the call succeeded and its result was true, so a refusal counts in either
        // form. Without an argument each call sends from a new client id, which leaves the address
        // as the only thing that can be limited.
        const auto sent = [&f](const QUuid &aClient = QUuid::createUuid()) {
            const TCallOutcome out = sendReport(f, QStringLiteral("Bericht"), {}, aClient);
            return out.Ok && out.Result.toBool();
        };

        // One client id: ten within the hour, the eleventh refused and not stored.
        const QUuid client = QUuid::createUuid();
        // Sends at 12:00, 12:01 and so on to 12:09, and leaves the clock at 12:10. The spacing
        // matters for the last step of the test.
        for (int i = 0; i < 10; ++i) {
            QVERIFY2(sent(client), qPrintable(QString::number(i)));
            now = now.addSecs(60);
        }
        // A new address, so that the refusal that follows can come only from the client id's own
        // count.
        f.Peer = QHostAddress(QStringLiteral("192.0.2.7"));
        QVERIFY(!sent(client));
        QCOMPARE(f.Store.Exceptions(0, 0).size(), 10);

        // One address: the eleventh from new client ids is refused too ...
        for (int i = 0; i < 10; ++i)
            QVERIFY2(sent(), qPrintable(QString::number(i)));
        // Ten more had just been let through, although the refused report before them came from
        // this address too: a refused one does not use up the address's allowance.
        QVERIFY(!sent());
        // ... while another address (and for IPv6 another /64 network) may still send.
        f.Peer = QHostAddress(QStringLiteral("2001:db8:0:1::5"));
        for (int i = 0; i < 10; ++i)
            QVERIFY(sent());
        // This address shares its first 64 bits with the one before, so it falls under the same,
        // already used up allowance.
        f.Peer = QHostAddress(QStringLiteral("2001:db8:0:1::6"));
        QVERIFY(!sent());
        // The IPv4 address from above in its IPv6-mapped form. It must meet the old count and not
        // start a new one.
        f.Peer = QHostAddress(QStringLiteral("::ffff:192.0.2.7"));
        QVERIFY(!sent());
        // Three times ten: the first client id, the IPv4 address and the IPv6 network. None of the
        // refused reports was stored.
        QCOMPARE(f.Store.Exceptions(0, 0).size(), 30);

        // An hour after the first report the first client id may send again.
        f.Peer = QHostAddress::LocalHost;
        // One second past the hour after the first report. That one no longer counts, while those
        // of 12:01 to 12:09 still do, so nine are left and a tenth fits: the hour slides with the
        // clock.
        now = QDateTime(QDate(2025, 3, 1), QTime(13, 0, 1));
        QVERIFY(sent(client));
    }

    // The clock stands still, so all reports bear the same date and only the order of their
    // arrival can decide which one goes.
    void onlyTheNewestCrashReportsAreKept()
    {
        KOBUClock::Scoped clock(KOBUClock::Fixed(QDateTime(QDate(2025, 3, 1), QTime(12, 0))));
        TServerFixture f;
        for (int i = 1; i <= 501; ++i) {
            // Each from an address of its own, so that no hourly limit applies.
            f.Peer = QHostAddress(quint32(0x0A000000 + i));
            QVERIFY(sendReport(f, QStringLiteral("Bericht %1").arg(i)).Result.toBool());
        }
        const QList<TStoredException> stored = f.Store.Exceptions(0, 0);
        QCOMPARE(stored.size(), 500);
        // With 501 sent and 500 kept, just the first is gone. The list runs from the oldest to the
        // newest.
        QCOMPARE(stored.first().Report, QStringLiteral("Bericht 2"));
        QCOMPARE(stored.last().Report, QStringLiteral("Bericht 501"));
    }

    // Covers reading the environment, saving it, and what another user's login gets. The
    // environment combines the user's projects, which the server determines, with settings that
    // the client may change.
    void environmentIsTheSessionUsersOwn()
    {
        TServerFixture f;
        f.AddStandardData();
        const QUuid demo = f.Login(QStringLiteral("demo"));
        const TCallOutcome env =
            f.Call(demo, QStringLiteral("KOBUMODEL"),
                   {QStringLiteral("demo"), QStringLiteral("ENV"), -1, QStringLiteral("0.1.0.1")});
        QVERIFY2(env.Ok, qPrintable(env.Error));
        const QJsonArray projects = env.Object().value(QStringLiteral("projects")).toArray();
        QCOMPARE(projects.size(), 2);
        const QJsonObject first = projects[0].toObject();
        QCOMPARE(first.value(QStringLiteral("id")).toString(), QStringLiteral("4711"));
        // State and level are sent as text, and so are truth values, as "True" and "False". The
        // client's models expect this form, so a JSON number or boolean would fail here.
        QCOMPARE(first.value(QStringLiteral("state")).toString(), QStringLiteral("1"));
        QCOMPARE(first.value(QStringLiteral("lv")).toString(), QStringLiteral("3"));
        QCOMPARE(first.value(QStringLiteral("MTyp")).toString(), QStringLiteral("HEAD"));
        const QJsonObject data = first.value(QStringLiteral("data")).toObject();
        QCOMPARE(data.value(QStringLiteral("blankTemplate")).toString(), QStringLiteral("True"));
        QCOMPARE(data.value(QStringLiteral("templatesT")).toArray(),
                 QJsonArray{QStringLiteral("T1")});
        // Checked to be an array whatever it holds, so that a client can go through it without a
        // special case.
        QVERIFY(data.value(QStringLiteral("templatesTP")).isArray());
        QCOMPARE(data.value(QStringLiteral("MTyp")).toString(), QStringLiteral("TREG"));
        const QJsonObject settings = env.Object().value(QStringLiteral("settings")).toObject();
        QCOMPARE(settings.value(QStringLiteral("name")).toString(), QStringLiteral("demo name"));
        QCOMPARE(settings.value(QStringLiteral("noClosed")).toString(), QStringLiteral("False"));

        // Settings saved with the environment come back; its project list is not taken.
        const QString saved = QStringLiteral(
            R"({"projects":[{"id":"4800","name":"x","state":"1","lv":"3","data":{},"MTyp":"HEAD"}],)"
            R"("settings":{"name":"Neu","last":"2025-01-01T00:00:00.000Z","savepwd":"True","setset":"False","noClosed":"True","MTyp":"BASE"}})");
        // Saving uses the key "EM", while reading uses the login name. Which user is meant follows
        // from the session.
        QVERIFY(f.Call(demo, QStringLiteral("KOBUSAVEMODEL"),
                       {QStringLiteral("EM"), QStringLiteral("ENV"), saved})
                    .Ok);
        const QJsonObject again =
            f.Call(demo, QStringLiteral("KOBUMODEL"),
                   {QStringLiteral("demo"), QStringLiteral("ENV"), -1, QString()})
                .Object();
        // The saved text listed a single project, 4800, which belongs to another user. Still the
        // two own ones come back, so nobody gains or loses a project by saving a list.
        QCOMPARE(again.value(QStringLiteral("projects")).toArray().size(), 2);
        // This was "False" on the first read, so the value can only come from the saved settings.
        QCOMPARE(again.value(QStringLiteral("settings"))
                     .toObject()
                     .value(QStringLiteral("noClosed"))
                     .toString(),
                 QStringLiteral("True"));
        QCOMPARE(again.value(QStringLiteral("settings"))
                     .toObject()
                     .value(QStringLiteral("savepwd"))
                     .toString(),
                 QStringLiteral("True"));

        // Another user's environment is refused; a user without shows gets "noUser".
        QVERIFY(!f.Call(demo, QStringLiteral("KOBUMODEL"),
                        {QStringLiteral("other"), QStringLiteral("ENV"), -1, QString()})
                     .Ok);
        // Having no shows is not a failed call: the answer is a JSON text that carries the error.
        const QUuid empty = f.Login(QStringLiteral("empty"));
        QCOMPARE(f.Call(empty, QStringLiteral("KOBUMODEL"),
                        {QStringLiteral("empty"), QStringLiteral("ENV"), -1, QString()})
                     .Text(),
                 QStringLiteral(R"({"error":"noUser"})"));
    }

    // Follows a show from its prepared state through two saves, and watches the list of versions
    // (HAND) and the current content (VERSION, VTOUR) at each stage.
    void savedShowsGrowTheVersionList()
    {
        QDateTime now(QDate(2025, 3, 1), QTime(9, 30, 15, 250));
        KOBUClock::Scoped clock(KOBUClock::From([&now] { return now; }));
        // Two days of clock offset: the second save at 09:31:15.250 on 1 March must be listed
        // under 3 March, with its milliseconds.
        TServerFixture f(2);
        f.AddStandardData();
        // The content handed out as long as nobody has saved a version of the show.
        f.Store.SetPreparedShow(4711, showJson(QStringLiteral("vorbereitet")));
        const QUuid demo = f.Login(QStringLiteral("demo"));
        const auto model = [&](const QString &aKey, const QString &aTyp) {
            return f.Call(demo, QStringLiteral("KOBUMODEL"), {aKey, aTyp, -1, QString()});
        };
        // The prepared show is not a version, so the list is still empty.
        QCOMPARE(model(QStringLiteral("H4711"), QStringLiteral("HAND")).Text(),
                 QStringLiteral("{}"));
        QCOMPARE(model(QStringLiteral("4711"), QStringLiteral("VERSION")).Text(),
                 showJson(QStringLiteral("vorbereitet")));
        // An own project with neither a prepared show nor a saved one gives an empty object and no
        // error.
        QCOMPARE(model(QStringLiteral("4712"), QStringLiteral("VERSION")).Text(),
                 QStringLiteral("{}"));

        // The clock moves on after each save, so the two versions are a minute apart and their
        // times can be told from each other.
        for (const QString &comment : {QStringLiteral("eins"), QStringLiteral("zwei")}) {
            const TCallOutcome saved =
                f.Call(demo, QStringLiteral("KOBUSAVEMODEL"),
                       {QStringLiteral("V4711"), QStringLiteral("VTOUR"), showJson(comment)});
            QVERIFY2(saved.Ok, qPrintable(saved.Error));
            now = now.addSecs(60);
        }
        const QJsonObject hand = model(QStringLiteral("H4711"), QStringLiteral("HAND")).Object();
        QCOMPARE(hand.value(QStringLiteral("MTyp")).toString(), QStringLiteral("HAND"));
        const QJsonArray vlist = hand.value(QStringLiteral("vlist")).toArray();
        QCOMPARE(vlist.size(), 2);
        // The list is in order of saving and its ids count from 1, as text, so index 1 holds id
        // "2".
        const QJsonObject second = vlist[1].toObject();
        QCOMPARE(second.value(QStringLiteral("id")).toString(), QStringLiteral("2"));
        // The owner is a fixed name and not the login that saved.
        QCOMPARE(second.value(QStringLiteral("owner")).toString(), QStringLiteral("KOBU"));
        QCOMPARE(second.value(QStringLiteral("MTyp")).toString(), QStringLiteral("VERSION"));
        // The server's time with its clock offset, in the models' form.
        QCOMPARE(second.value(QStringLiteral("time")).toString(),
                 QStringLiteral("2025-03-03T09:31:15.250Z"));
        // The latest save now takes the place of the prepared show. The next check reads the same
        // content by the key and type it was saved under.
        QCOMPARE(model(QStringLiteral("4711"), QStringLiteral("VERSION")).Text(),
                 showJson(QStringLiteral("zwei")));
        QCOMPARE(model(QStringLiteral("V4711"), QStringLiteral("VTOUR")).Text(),
                 showJson(QStringLiteral("zwei")));
    }

    // Project 4800 belongs to the user "other". The rows try it by each kind of key, for reading
    // and for saving.
    void foreignProjectsAreRefused_data()
    {
        QTest::addColumn<QString>("func");
        QTest::addColumn<QVariantList>("args");
        QTest::newRow("handling") << "KOBUMODEL"
                                  << QVariantList{QStringLiteral("H4800"), QStringLiteral("HAND"),
                                                  -1, QString()};
        QTest::newRow("version") << "KOBUMODEL"
                                 << QVariantList{QStringLiteral("4800"), QStringLiteral("VERSION"),
                                                 -1, QString()};
        // A project that does not exist is refused like a foreign one, not answered with an empty
        // object.
        QTest::newRow("unknown project")
            << "KOBUMODEL"
            << QVariantList{QStringLiteral("9999"), QStringLiteral("VERSION"), -1, QString()};
        // Behind the letter there is no project number, so the key itself is invalid.
        QTest::newRow("bad key") << "KOBUMODEL"
                                 << QVariantList{QStringLiteral("Hx"), QStringLiteral("HAND"), -1,
                                                 QString()};
        QTest::newRow("save show")
            << "KOBUSAVEMODEL"
            << QVariantList{QStringLiteral("V4800"), QStringLiteral("VTOUR"), showJson({})};
        // The id is a 64-bit number here and text elsewhere; the check of ownership has to hold
        // for both.
        QTest::newRow("save header") << "KOBUSAVEMODEL"
                                     << QVariantList{qint64(4800), QStringLiteral("HEAD"),
                                                     QStringLiteral("Leer"), QString(), 4};
    }

    void foreignProjectsAreRefused()
    {
        QFETCH(QString, func);
        QFETCH(QVariantList, args);
        TServerFixture f;
        f.AddStandardData();
        // Gives the foreign project some content, so that a missing check would hand out a real
        // show and not just an empty object.
        f.Store.SetPreparedShow(4800, showJson(QStringLiteral("fremd")));
        const TCallOutcome out = f.Call(f.Login(QStringLiteral("demo")), func, args);
        QVERIFY(!out.Ok);
        // Two refusals are possible, no access or an invalid key. Any other error would mean that
        // the call failed for a reason this test is not about.
        QVERIFY2(out.Error.startsWith(QStringLiteral("Kein Zugriff")) ||
                     out.Error.startsWith(QStringLiteral("Ungültiger Schlüssel")),
                 qPrintable(out.Error));
        QVERIFY(f.Store.Versions(4800).isEmpty());
        // The "save header" row asks for state 4, so an unchanged 1 shows that the refusal came
        // before the write.
        QCOMPARE(f.Store.Project(4800)->State, 1);
        // Its owner gets it.
        QVERIFY(func != QStringLiteral("KOBUMODEL") ||
                args[0].toString() != QStringLiteral("4800") ||
                f.Call(f.Login(QStringLiteral("other")), func, args).Text() ==
                    showJson(QStringLiteral("fremd")));
    }

    // Saves the header twice, the way a client does at the start of work and at the hand-over, and
    // checks both the state, which is replaced, and the origins, which are collected.
    void headerStateAndOriginAreRecorded()
    {
        KOBUClock::Scoped clock(KOBUClock::Fixed(QDateTime(QDate(2025, 3, 1), QTime(8, 0))));
        TServerFixture f;
        f.AddStandardData();
        const QUuid demo = f.Login(QStringLiteral("demo"));
        // The start of work: id as a 64-bit number, the origin, no name.
        QVERIFY(f.Call(demo, QStringLiteral("KOBUSAVEMODEL"),
                       {qint64(4711), QStringLiteral("HEAD"), QStringLiteral("Vorlage 324815"),
                        QString(), 4})
                    .Ok);
        QCOMPARE(f.Store.Project(4711)->State, 4);
        // The hand-over: id as text, the program version and the name.
        QVERIFY(f.Call(demo, QStringLiteral("KOBUSAVEMODEL"),
                       {QStringLiteral("4711"), QStringLiteral("HEAD"), QStringLiteral("0.1.0.1"),
                        QStringLiteral("Turnier 4711"), 5})
                    .Ok);
        QCOMPARE(f.Store.Project(4711)->State, 5);
        // Each header save adds a record, oldest first. The one with state 4 became "start", the
        // one with state 5 "handover".
        const QList<TStoredOrigin> origins = f.Store.Origins(4711);
        QCOMPARE(origins.size(), 2);
        QCOMPARE(origins[0].Kind, QStringLiteral("start"));
        QCOMPARE(origins[0].Text, QStringLiteral("Vorlage 324815"));
        // The user is taken from the session, as none of the arguments names one.
        QCOMPARE(origins[0].User, QStringLiteral("demo"));
        QCOMPARE(origins[1].Kind, QStringLiteral("handover"));
        QCOMPARE(origins[1].Name, QStringLiteral("Turnier 4711"));
        // This fixture has no clock offset, so the time is exactly that of the fixed clock.
        QCOMPARE(origins[1].Time, QStringLiteral("2025-03-01T08:00:00.000Z"));
        // The environment shows the new state.
        const QJsonObject env =
            f.Call(demo, QStringLiteral("KOBUMODEL"),
                   {QStringLiteral("demo"), QStringLiteral("ENV"), -1, QString()})
                .Object();
        QCOMPARE(env.value(QStringLiteral("projects"))
                     .toArray()[0]
                     .toObject()
                     .value(QStringLiteral("state"))
                     .toString(),
                 QStringLiteral("5"));
    }

    void badSavesAreRefusedAndStoreNothing_data()
    {
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QString>("error");
        QTest::newRow("not JSON") << QVariantList{QStringLiteral("V4711"), QStringLiteral("VTOUR"),
                                                  QStringLiteral("{kaputt")}
                                  << "KOBUSAVEMODEL VTOUR: kein gültiges JSON-Objekt";
        // An array is valid JSON but not an object, and the user's own store refuses it just as
        // the shows do.
        QTest::newRow("array") << QVariantList{QStringLiteral("X"), QStringLiteral("TEXT"),
                                               QStringLiteral("[]")}
                               << "KOBUSAVEMODEL TEXT: kein gültiges JSON-Objekt";
        // The number of arguments selects the kind of save: three for a model, five for a header.
        // Four fit neither.
        QTest::newRow("four arguments")
            << QVariantList{QStringLiteral("V4711"), QStringLiteral("VTOUR"), showJson({}), 1}
            << "KOBUSAVEMODEL erwartet 3 oder 5 Argumente, nicht 4.";
        QTest::newRow("state out of range")
            << QVariantList{QStringLiteral("4711"), QStringLiteral("HEAD"), QStringLiteral("Leer"),
                            QString(), 9}
            << "Ungültiger Status der Veranstaltung: 9";
        QTest::newRow("five without HEAD")
            << QVariantList{QStringLiteral("4711"), QStringLiteral("TREG"), QStringLiteral("Leer"),
                            QString(), 4}
            << "KOBUSAVEMODEL mit 5 Argumenten erwartet den Typ HEAD.";
    }

    // Compares the whole message and then looks at each place a row could have written to: the
    // versions, the project's state and the user's own document.
    void badSavesAreRefusedAndStoreNothing()
    {
        QFETCH(QVariantList, args);
        QFETCH(QString, error);
        TServerFixture f;
        f.AddStandardData();
        const QUuid demo = f.Login(QStringLiteral("demo"));
        const TCallOutcome out = f.Call(demo, QStringLiteral("KOBUSAVEMODEL"), args);
        QVERIFY(!out.Ok);
        QCOMPARE(out.Error, error);
        QVERIFY(f.Store.Versions(4711).isEmpty());
        QCOMPARE(f.Store.Project(4711)->State, 1);
        // The "array" row aims at this document. An empty string means that nothing is stored
        // under the key.
        QCOMPARE(f.Store.Document(f.Store.UserByLogin(QStringLiteral("demo"))->Id,
                                  QStringLiteral("X"), QStringLiteral("TEXT")),
                 QString());
    }

    // Reads each kind of reference data once where it exists and once where it does not. Unknown
    // keys give an empty object, so a client need not treat them as errors.
    void referenceDataAndTheUsersOwnStore()
    {
        TServerFixture f;
        f.AddStandardData();
        f.Store.PutCatalogue(QStringLiteral("20240101"), QStringLiteral(R"({"cat":"2024"})"));
        f.Store.PutCatalogue(QStringLiteral("20250301"), QStringLiteral(R"({"cat":"2025"})"));
        f.Store.PutValueObject(QStringLiteral("1"), QStringLiteral(R"({"Name":"1"})"));
        f.Store.PutTournamentSettings(3, QStringLiteral(R"({"lv":"3"})"));
        f.Store.PutTemplate(QStringLiteral("CTOUP"), QStringLiteral("P1"),
                            QStringLiteral(R"({"MTyp":"VPART"})"));
        const QUuid demo = f.Login(QStringLiteral("demo"));
        // The third argument matters for the tournament settings only, so the other reads leave it
        // at -1.
        const auto model = [&](const QString &aKey, const QString &aTyp, int aLv = -1) {
            return f.Call(demo, QStringLiteral("KOBUMODEL"), {aKey, aTyp, aLv, QString()}).Text();
        };
        // The day before the first catalogue begins: none is valid yet.
        QCOMPARE(model(QStringLiteral("20231231"), QStringLiteral("CAT")), QStringLiteral("{}"));
        // A catalogue is valid from its own first day on.
        QCOMPARE(model(QStringLiteral("20240101"), QStringLiteral("CAT")),
                 QStringLiteral(R"({"cat":"2024"})"));
        // The last day before the next catalogue still gets the older one; a day later the newer
        // one takes over. There is no end date, the next start is what ends it.
        QCOMPARE(model(QStringLiteral("20250228"), QStringLiteral("CAT")),
                 QStringLiteral(R"({"cat":"2024"})"));
        QCOMPARE(model(QStringLiteral("20250301"), QStringLiteral("CAT")),
                 QStringLiteral(R"({"cat":"2025"})"));
        // Month 13 is refused as no date, and not answered with the latest catalogue before it.
        QVERIFY(model(QStringLiteral("20251301"), QStringLiteral("CAT"))
                    .startsWith(QStringLiteral("<exception> Ungültiges Datum")));
        QCOMPARE(model(QStringLiteral("1"), QStringLiteral("VVO")),
                 QStringLiteral(R"({"Name":"1"})"));
        QCOMPARE(model(QStringLiteral("2"), QStringLiteral("VVO")), QStringLiteral("{}"));
        // The level picks the settings, not the key: the same key finds them with 3 and nothing
        // with 4.
        QCOMPARE(model(QStringLiteral("V4711"), QStringLiteral("TSET"), 3),
                 QStringLiteral(R"({"lv":"3"})"));
        QCOMPARE(model(QStringLiteral("V4711"), QStringLiteral("TSET"), 4), QStringLiteral("{}"));
        QCOMPARE(model(QStringLiteral("P1"), QStringLiteral("CTOUP")),
                 QStringLiteral(R"({"MTyp":"VPART"})"));
        // The same name under the other template type finds nothing, so the two types are kept
        // apart.
        QCOMPARE(model(QStringLiteral("P1"), QStringLiteral("CTOU")), QStringLiteral("{}"));

        // Anything else is kept per user: the next read returns it, to that user only.
        const QString text = QStringLiteral(R"({"Text":"Hallo","MTyp":"TEXT"})");
        QVERIFY(f.Call(demo, QStringLiteral("KOBUSAVEMODEL"),
                       {QStringLiteral("K1"), QStringLiteral("TEXT"), text})
                    .Ok);
        QCOMPARE(model(QStringLiteral("K1"), QStringLiteral("TEXT")), text);
        // Same key and type, other user: the document must not be found.
        QCOMPARE(f.Call(f.Login(QStringLiteral("other")), QStringLiteral("KOBUMODEL"),
                        {QStringLiteral("K1"), QStringLiteral("TEXT"), -1, QString()})
                     .Text(),
                 QStringLiteral("{}"));
    }

    // An expected error of "" stands for an import that must succeed.
    void seedCataloguesNameTheirDayTwice_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("error");
        QTest::newRow("same day")
            << R"({"MTyp":"CAT","name":"K","from":"2025-01-01T00:00:00.000Z"})"
            << "";
        // The message gives both days as they stand in the file. "entry 2" counts from 1, as a
        // good catalogue comes first in the file.
        QTest::newRow("another day")
            << R"({"MTyp":"CAT","name":"K","from":"2025-01-02T00:00:00.000Z"})"
            << "cat.json, catalogues entry 2: catalogue \"K\": \"validFrom\" 20250101 differs "
               "from its \"from\" 2025-01-02T00:00:00.000Z";
        QTest::newRow("without from") << R"({"MTyp":"CAT","name":"K"})"
                                      << "cat.json, catalogues entry 2: catalogue \"K\" has no "
                                         "\"from\"";
    }
    void seedCataloguesNameTheirDayTwice()
    {
        QFETCH(QString, model);
        QFETCH(QString, error);
        QTemporaryDir seed;
        QFile file(seed.filePath(QStringLiteral("cat.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The first entry is the same in each row and correct; the row's model goes into the
        // second, whose "validFrom" is 1 January 2025.
        file.write(QStringLiteral(
                       R"({"catalogues":[)"
                       R"({"validFrom":"20240101","model":{"from":"2024-01-01T00:00:00.000Z"}},)"
                       R"({"validFrom":"20250101","model":%1}]})")
                       .arg(model)
                       .toUtf8());
        // Closing writes out the buffer, so that the import finds the whole file.
        file.close();
        TServerFixture f;
        QString found;
        // The return value and the text must agree: true with no message, or false with exactly
        // the expected one.
        QCOMPARE(SyncSeed::ImportFolder(f.Store, seed.path(), &found), error.isEmpty());
        QCOMPARE(found, error);
        // A refused catalogue is never served.
        QCOMPARE(f.Store.CatalogueValidOn(QStringLiteral("20250601"))
                     .contains(QStringLiteral("\"name\":\"K\"")),
                 error.isEmpty());
    }

    // "@file:" values read a file of the seed folder; nothing may lead out of it.
    void seedFileValues_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");
        QTest::newRow("file in the folder") << "forms/a.html"
                                            << "";
        // A link as such is allowed; what counts is where it leads.
        QTest::newRow("link inside the folder") << "forms/inside.html"
                                                << "";
        // A placeholder: the absolute path lies in a temporary folder that does not exist yet when
        // the rows are made, so the test puts it in later.
        QTest::newRow("absolute") << "OUTSIDE"
                                  << "only a file inside the seed folder";
        QTest::newRow("dot dot") << "forms/../../outside.html"
                                 << "\"..\" is not allowed";
        QTest::newRow("link leading out") << "forms/out.html"
                                          << "the file lies outside the seed folder";
        QTest::newRow("missing") << "forms/none.html"
                                 << "no such file";
    }
    // Builds a seed folder with a file, a link staying inside and a link leading out, then imports
    // settings whose form refers to the row's name. The target outside exists, so a reference that
    // got through would show its text.
    void seedFileValues()
    {
        QFETCH(QString, name);
        QFETCH(QString, error);
        QTemporaryDir base;
        // One level below the temporary folder, so that the outside file can lie next to the seed
        // and is still removed with it.
        const QString seed = base.filePath(QStringLiteral("seed"));
        const QString outside = base.filePath(QStringLiteral("outside.html"));
        QVERIFY(QDir().mkpath(seed + QStringLiteral("/forms")));
        const auto write = [](const QString &aPath, const QByteArray &aBytes) {
            QFile file(aPath);
            return file.open(QIODevice::WriteOnly) && file.write(aBytes) == aBytes.size();
        };
        // The two bytes are an "ä" in UTF-8. It must come back as one character, which shows that
        // the file is read as UTF-8.
        QVERIFY(write(seed + QStringLiteral("/forms/a.html"), "<p>Ausschreibung \xc3\xa4</p>"));
        QVERIFY(write(outside, "<p>geheim</p>"));
        // The target is relative and so is looked up from the link's own folder, forms.
        QVERIFY(QFile::link(QStringLiteral("a.html"), seed + QStringLiteral("/forms/inside.html")));
        QVERIFY(QFile::link(outside, seed + QStringLiteral("/forms/out.html")));
        if (name == u"OUTSIDE")
            name = outside;
        // The reference sits two objects deep in the model, so the import has to look for such
        // values at inner levels too.
        QVERIFY(write(seed + QStringLiteral("/ref.json"),
                      QStringLiteral(R"({"settings":[{"lv":"3","model":{"MTyp":"TSET",)"
                                     R"("form":{"MTyp":"FORM","html":"@file:%1"}}}]})")
                          .arg(name)
                          .toUtf8()));

        TServerFixture f;
        QString found;
        QCOMPARE(SyncSeed::ImportFolder(f.Store, seed, &found), error.isEmpty());
        const QString stored = f.Store.TournamentSettings(3);
        if (error.isEmpty()) {
            QVERIFY2(found.isEmpty(), qPrintable(found));
            QVERIFY2(stored.contains(QStringLiteral("<p>Ausschreibung ä</p>")), qPrintable(stored));
        } else {
            // The message must lead to the place, with file, list and entry, and then give the
            // reason.
            QVERIFY2(found.startsWith(QStringLiteral("ref.json, settings entry 1: \"@file:")) &&
                         found.contains(error),
                     qPrintable(found));
            // A refused import must not leave the outside file's text in the store.
            QVERIFY(!stored.contains(QStringLiteral("geheim")));
        }
    }

    // Imports the demo folder as it stands, so a change to the demo data that the import would
    // refuse is noticed here.
    void demoSeedImports()
    {
        TServerFixture f;
        QString error;
        QVERIFY2(SyncSeed::ImportFolder(f.Store, QStringLiteral(KOBU_DEMO_DIR), &error),
                 qPrintable(error));
        QVERIFY(f.Store.CatalogueValidOn(QStringLiteral("20250705"))
                    .contains(QStringLiteral("Prüfungskatalog 2025")));
        // The regional body's forms are the committed demo forms.
        const QJsonObject settings =
            QJsonDocument::fromJson(f.Store.TournamentSettings(3).toUtf8()).object();
        // Both forms must have arrived as HTML with their field list inside. The form's name is
        // the failure message, so that it is clear which one is wrong.
        for (const char *form : {"form", "formp"}) {
            const QString html = settings.value(QLatin1String(form))
                                     .toObject()
                                     .value(QStringLiteral("html"))
                                     .toString();
            QVERIFY2(html.contains(QStringLiteral("<xml id=\"fields\"")), form);
        }
    }
};

// The .moc included below belongs to the test class, which is declared in a source file and not in
// a header; without it the class would lack its meta-object and its tests could not be found.
KOBU_SERVER_TEST_MAIN(TestServerFunctions)
#include "tst_server_functions.moc"
