/*
 * Checks the handler that loads, saves and looks up data through the sync server, mostly against a
 * fake server and once against a real one in the same process. Each test scripts an answer or a
 * failure, calls the handler and compares the result, the model's status and the calls the server
 * recorded. The handler connects by itself when it needs the server, and the model's status
 * decides whether it needs it at all. Throughout, a failure must leave the model or the user's
 * input as it was and must not look like success.
 */
#include "KOBUPersistancySyncServer.h"

#include "HvSyncClientConnectorRO.h"
#include "KOBUClock.h"
#include "SyncFakeConnector.h"
#include "SyncServerRunner.h"

#include <QTest>

namespace {

// The smallest model that can travel: one text property, mapped to the JSON name Name, and a fixed
// type. It needs Q_OBJECT so that the property can be found by name at run time.
class TPerson : public TKOBUModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString Name MEMBER Name)
    KOBU_JSON_PROPERTIES(TPerson, TKOBUModelBase, {"Name", "Name"})
    KOBU_MODEL_TYP("VPERSON")

public:
    using TKOBUModelBase::TKOBUModelBase;
    // The key is constant, so every TPerson stands for the same record. The round trip depends on
    // it: what one object saves under p1, another can load.
    QString GetKey() const override { return QStringLiteral("p1"); }
    QString Name;
};

// A handler on top of a controller on top of the fake connector. The handler owns the controller,
// so tests steer everything through the server pointer they share with the connector.
struct TFixture
{
    std::shared_ptr<TFakeSyncServer> server = std::make_shared<TFakeSyncServer>();
    // Initialised by calling controller(), which reads server. The order of these two members
    // matters: with the handler first, the connector would be given a pointer that is not yet
    // constructed.
    TKOBUPersistancyHandlerSync handler{QStringLiteral("user"), controller()};

    // Builds a fresh controller with empty arguments and gives it away. It does not connect; that
    // is left to the handler's first request.
    std::unique_ptr<TKOBUSyncClientController> controller()
    {
        auto c =
            std::make_unique<TKOBUSyncClientController>(std::make_unique<TFakeConnector>(server));
        c->SetArguments(QStringList());
        return c;
    }
    void answer(const QString &aFunc, const QVariant &aAnswer)
    {
        server->Answers.insert(aFunc, aAnswer);
    }
    // Makes calls to this function fail in transport. An answer set earlier for the same function
    // does not have to be removed, because the error wins.
    void fail(const QString &aFunc)
    {
        server->Errors.insert(aFunc, QStringLiteral("Connection reset"));
    }
    // aAnswer "!" stands for a transport error.
    void respond(const QString &aFunc, const QString &aAnswer)
    {
        if (aAnswer == QLatin1String("!"))
            fail(aFunc);
        else
            answer(aFunc, aAnswer);
    }
};

} // namespace

class TestSyncPersistancy : public QObject
{
    Q_OBJECT

private slots:
    // The status is checked before the answer matters. Only an unknown model is requested from the
    // server; a loaded one gives true at once, while a new or saved one gives false, all without a
    // call. The answers in those rows would change the name if they were read.
    void loadModel_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("answer"); // "!" : transport error
        QTest::addColumn<bool>("sent");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("statusAfter");
        QTest::addColumn<QString>("name");
        const int unknown = int(TKOBUModelStatus::vmsUnknown);
        const int loaded = int(TKOBUModelStatus::vmsLoaded);
        QTest::newRow("answer read") << unknown << R"({"MTyp":"VPERSON","Name":"M\u00fcller"})"
                                     << true << true << loaded << "Müller";
        QTest::newRow("server has nothing") << unknown << "{}" << true << false << unknown << "alt";
        QTest::newRow("empty answer") << unknown << "" << true << false << unknown << "alt";
        QTest::newRow("transport error") << unknown << "!" << true << false << unknown << "alt";
        // The closing brace is missing. Nothing of the readable beginning may reach the model, so
        // the name stays alt.
        QTest::newRow("not JSON") << unknown << R"({"Name":"x")" << true << false << unknown
                                  << "alt";
        // Valid JSON, but an array and not an object. It is refused as a whole, even though the
        // object inside it would fit.
        QTest::newRow("array") << unknown << R"([{"Name":"x"}])" << true << false << unknown
                               << "alt";
        QTest::newRow("already loaded")
            << loaded << "{\"Name\":\"x\"}" << false << true << loaded << "alt";
        QTest::newRow("new") << int(TKOBUModelStatus::vmsNew) << "{\"Name\":\"x\"}" << false
                             << false << int(TKOBUModelStatus::vmsNew) << "alt";
        QTest::newRow("saved") << int(TKOBUModelStatus::vmsSaved) << "{\"Name\":\"x\"}" << false
                               << false << int(TKOBUModelStatus::vmsSaved) << "alt";
    }

    // Gives the model a known name first, so that a partly applied answer shows up as well as a
    // wrong return value.
    void loadModel()
    {
        QFETCH(int, status);
        QFETCH(QString, answer);
        QFETCH(bool, sent);
        QFETCH(bool, result);
        QFETCH(int, statusAfter);
        QFETCH(QString, name);
        TSyncMessageRecorder messages;
        TFixture f;
        f.respond(QStringLiteral("KOBUMODEL"), answer);
        TPerson model;
        model.Name = QStringLiteral("alt");
        model.SetStatus(TKOBUModelStatus(status));

        QCOMPARE(f.handler.LoadModel(&model, QStringLiteral("p1"), QStringLiteral("VPERSON"), 7,
                                     QStringLiteral("1.2.3.4")),
                 result);
        QCOMPARE(int(model.Status()), statusAfter);
        QCOMPARE(model.Name, name);
        QCOMPARE(f.server->Calls.size(), sent ? 1 : 0);
        // The handler connects only when it has something to ask. Rows that are settled by the
        // status must not even open a connection.
        QCOMPARE(f.server->Connects.size(), sent ? 1 : 0);
        if (sent) {
            const QVariantList args = f.server->Calls[0].Args;
            QCOMPARE(f.server->Calls[0].Func, QStringLiteral("KOBUMODEL"));
            QCOMPARE(args, (QVariantList{QStringLiteral("p1"), QStringLiteral("VPERSON"), 7,
                                         QStringLiteral("1.2.3.4")}));
            // The types are checked apart from the values, because QVariant treats equal numbers
            // of different integer types as equal.
            QCOMPARE(args[0].typeId(), QMetaType::QString);
            QCOMPARE(args[2].typeId(), QMetaType::Int);
        }
        // Only a transport error is told to the user. An empty, broken or unsuitable answer is
        // just a false result.
        QCOMPARE(messages.Texts().size(), answer == QLatin1String("!") ? 1 : 0);
    }

    // With the dates one day apart, each of four handler methods has to fail in its own way: false
    // for save and load, error with a text for the login, and an empty object for the search.
    void nothingIsSentWithoutConnection()
    {
        TSyncMessageRecorder messages;
        TFixture f;
        f.server->DayDifference = 1;
        // If the search got through in spite of the date, it would return this array. The expected
        // empty object therefore shows that the server was not asked.
        f.answer(QStringLiteral("KOBUSEARCHO"), QStringLiteral("[]"));
        TPerson model;
        // Saving needs a loaded model and loading an unknown one. Without these changes the status
        // alone would refuse the call, and the connection would not be tested.
        model.SetStatus(TKOBUModelStatus::vmsLoaded);
        QVERIFY(!f.handler.SaveModel(&model, model.GetArgsToSaveOnSync()));
        model.SetStatus(TKOBUModelStatus::vmsUnknown);
        QVERIFY(
            !f.handler.LoadModel(&model, QStringLiteral("p1"), QStringLiteral("VPERSON"), -1, {}));
        QString msg;
        QCOMPARE(f.handler.NeOnAuthenticate(QStringLiteral("u"), QStringLiteral("p"), msg),
                 QStringLiteral("error"));
        QCOMPARE(msg, QStringLiteral("keine Verbindung zu Nennung-Online!"));
        QCOMPARE(f.handler.SearchOfficials(QStringLiteral("{}")), QStringLiteral("{}"));
        QCOMPARE(f.server->Calls.size(), 0);
        // The date is told once, not once per call.
        QCOMPARE(messages.Texts(), QStringList{TKOBUSyncClientController::DateMismatchText(1)});
    }

    // Saving a model that was never loaded is refused, since its fields may not reflect the stored
    // record. The five-argument header save is the exception and goes out whatever the status; the
    // number of arguments tells the two apart.
    void saveModel_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("header"); // the five-argument status save of a header
        QTest::addColumn<bool>("transportFails");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<bool>("result");
        const int unknown = int(TKOBUModelStatus::vmsUnknown);
        QTest::newRow("loaded") << int(TKOBUModelStatus::vmsLoaded) << false << false << true
                                << true;
        QTest::newRow("new") << int(TKOBUModelStatus::vmsNew) << false << false << true << true;
        QTest::newRow("never loaded") << unknown << false << false << false << false;
        QTest::newRow("header status, never loaded") << unknown << true << false << true << true;
        QTest::newRow("header status, loaded")
            << int(TKOBUModelStatus::vmsLoaded) << true << false << true << true;
        QTest::newRow("transport error")
            << int(TKOBUModelStatus::vmsSaved) << false << true << true << false;
    }

    // Compares the arguments as sent with the arguments as given, and the status before and after
    // the save.
    void saveModel()
    {
        QFETCH(int, status);
        QFETCH(bool, header);
        QFETCH(bool, transportFails);
        QFETCH(bool, sent);
        QFETCH(bool, result);
        TSyncMessageRecorder messages;
        TFixture f;
        if (transportFails)
            f.fail(QStringLiteral("KOBUSAVEMODEL"));
        TPerson model;
        model.Name = QStringLiteral("Jürgen");
        model.SetStatus(TKOBUModelStatus(status));
        // The header's id is larger than a 32-bit integer can hold, whose limit is 2147483647. It
        // must stay a 64-bit number on its way, which the type check below confirms.
        const TKOBUSyncArgs args =
            header ? TKOBUSyncArgs{qint64(12345678901), QStringLiteral("HEAD"),
                                   QStringLiteral("Leer"), QString(), 1}
                   : TKOBUSyncArgs{QStringLiteral("p1"), QStringLiteral("VPERSON"),
                                   QStringLiteral("{}")};
        QCOMPARE(f.handler.SaveModel(&model, args), result);
        QCOMPARE(f.server->Calls.size(), sent ? 1 : 0);
        if (sent) {
            QCOMPARE(f.server->Calls[0].Func, QStringLiteral("KOBUSAVEMODEL"));
            QCOMPARE(f.server->Calls[0].Args, args);
            QCOMPARE(f.server->Calls[0].Args[0].typeId(),
                     header ? QMetaType::LongLong : QMetaType::QString);
        }
        // Saving leaves the status alone, whether it succeeds or fails. A new model is still new
        // afterwards.
        QCOMPARE(int(model.Status()), status);
        QCOMPARE(messages.Texts().size(), transportFails ? 1 : 0);
    }

    // The handler answers false without asking the server, so false does not mean that the record
    // is missing. The date passed in keeps its value.
    void modelExistsIsNeverTrue()
    {
        TFixture f;
        TDateTime changed = 45000.5;
        QVERIFY(!f.handler.ModelExists(QStringLiteral("p1"), QStringLiteral("VPERSON"), changed));
        QCOMPARE(changed, 45000.5);
        QVERIFY(f.server->Connects.isEmpty());
    }

    // Two kinds of failure get different texts. An empty object or a transport error counts as no
    // connection; an answer that has content but lacks a usable status or msg counts as
    // incomplete. A complete answer is passed on unchanged, also when it refuses the login.
    void authenticate_data()
    {
        QTest::addColumn<QString>("answer"); // "!" : transport error
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("message");
        const QString noConnection = TKOBUPersistancyHandlerSync::NoConnectionText();
        const QString incomplete = TKOBUPersistancyHandlerSync::IncompleteAnswerText();
        QTest::newRow("granted") << R"({"status":"OK","msg":"Admin-Login"})"
                                 << "OK"
                                 << "Admin-Login";
        QTest::newRow("refused") << R"({"status":"FAIL","msg":"Passwort falsch"})"
                                 << "FAIL"
                                 << "Passwort falsch";
        QTest::newRow("no status") << R"({"msg":"x"})"
                                   << "error" << incomplete;
        // Even with status OK, a missing msg makes the login fail. Half an answer is not accepted
        // as a grant.
        QTest::newRow("no msg") << R"({"status":"OK"})"
                                << "error" << incomplete;
        // The status is an object here. Simply converting it to text would give an empty status,
        // so the type has to be looked at.
        QTest::newRow("status not text") << R"({"status":{},"msg":""})"
                                         << "error" << incomplete;
        QTest::newRow("broken JSON") << R"({"status":"OK")"
                                     << "error" << incomplete;
        QTest::newRow("empty object") << "{}"
                                      << "error" << noConnection;
        QTest::newRow("transport error") << "!"
                                         << "error" << noConnection;
    }

    // The message starts with a text that no row expects, so a path that forgets to set it is
    // noticed.
    void authenticate()
    {
        QFETCH(QString, answer);
        QFETCH(QString, status);
        QFETCH(QString, message);
        TSyncMessageRecorder messages;
        TFixture f;
        f.respond(QStringLiteral("KOBUAUTHENTICATE"), answer);
        QString msg = QStringLiteral("before");
        QCOMPARE(f.handler.NeOnAuthenticate(QStringLiteral("4711"), QStringLiteral("geheim"), msg),
                 status);
        QCOMPARE(msg, message);
        QCOMPARE(f.server->Calls.size(), 1);
        QCOMPARE(f.server->Calls[0].Args,
                 (QVariantList{QStringLiteral("4711"), QStringLiteral("geheim")}));
    }

    // Successful lookups return the server's text untouched, even when it is a complaint such as
    // the one about the BIC. The two differ on failure: the search returns the transport error
    // itself, while the BIC check returns its own fixed text.
    void lookupsHandBackTheAnswer()
    {
        TSyncMessageRecorder messages;
        TFixture f;
        const QString search = QStringLiteral(R"({"last":"Meier","first":"","ph":"0"})");
        f.answer(QStringLiteral("KOBUSEARCHO"), QStringLiteral("[]"));
        f.answer(QStringLiteral("KOBUBIC"), QStringLiteral("BIC ungültig"));
        QCOMPARE(f.handler.SearchOfficials(search), QStringLiteral("[]"));
        QCOMPARE(f.handler.SepaCheckBIC(QStringLiteral("XXX")), QStringLiteral("BIC ungültig"));
        QCOMPARE(f.server->Calls[0].Args, QVariantList{search});
        QCOMPARE(f.server->Calls[1].Func, QStringLiteral("KOBUBIC"));
        QCOMPARE(f.server->Calls[1].Args, QVariantList{QStringLiteral("XXX")});

        // The answers set above are still there, and the errors now take precedence over them.
        f.fail(QStringLiteral("KOBUSEARCHO"));
        f.fail(QStringLiteral("KOBUBIC"));
        QCOMPARE(f.handler.SearchOfficials(search), QStringLiteral("Connection reset"));
        // A BIC that could not be checked is never "valid".
        QCOMPARE(f.handler.SepaCheckBIC(QStringLiteral("XXX")),
                 TKOBUPersistancyHandlerSync::BICNotCheckedText());
        // One message for each of the two failed requests; the two successful ones before them
        // added none.
        QCOMPARE(messages.Texts().size(), 2);
        f.server->ConnectError = QStringLiteral("refused");
        QCOMPARE(f.handler.SepaCheckBIC(QStringLiteral("XXX")),
                 TKOBUPersistancyHandlerSync::BICNotCheckedText());
    }

    // What could not be checked is never "valid", and it changes nothing the user typed.
    void ibanLookup_data()
    {
        QTest::addColumn<QString>("answer"); // "!": transport error, "#offline", "#date"
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("bic");
        QTest::addColumn<QString>("bank");
        const QString notChecked = TKOBUPersistancyHandlerSync::IBANNotCheckedText();
        const QString typedBic = QStringLiteral("TYPEDBIC");
        const QString typedBank = QStringLiteral("Getippte Bank");
        QTest::newRow("found") << R"({"Result":"","BIC":"GENODEF1XYZ","Bank":"Volksbank"})"
                               << ""
                               << "GENODEF1XYZ"
                               << "Volksbank";
        QTest::newRow("only the country") << R"({"Result":"LAND","BIC":"","Bank":""})"
                                          << "LAND" << typedBic << typedBank;
        QTest::newRow("complaint") << R"({"Result":"Prüfziffer falsch","BIC":"","Bank":""})"
                                   << "Prüfziffer falsch" << typedBic << typedBank;
        // Each entry serves as row name and answer. They cover no connection, a wrong date, a
        // transport error and text that is not JSON, then an object without fields, an array, a
        // missing Bank and a cut-off object. For {} it matters that a missing Result is not read
        // as an empty one.
        for (const char *unanswered :
             {"#offline", "#date", "!", "kaputt", "{}", R"([{"Result":""}])",
              R"({"Result":"","BIC":"B"})", R"({"Result":"")"})
            QTest::newRow(unanswered) << unanswered << notChecked << typedBic << typedBank;
    }

    void ibanLookup()
    {
        QFETCH(QString, answer);
        QFETCH(QString, result);
        QFETCH(QString, bic);
        QFETCH(QString, bank);
        TSyncMessageRecorder messages;
        TFixture f;
        // The # entries are not answers but set up a failure before any request. All others go
        // through respond(), which also handles the transport error.
        if (answer == QLatin1String("#offline"))
            f.server->ConnectError = QStringLiteral("Connection refused");
        else if (answer == QLatin1String("#date"))
            f.server->DayDifference = 1;
        else
            f.respond(QStringLiteral("KOBUSEPA"), answer);
        // Both arguments carry the user's input in and the looked-up values out, so they start
        // with recognisable typed texts.
        QString outBic = QStringLiteral("TYPEDBIC");
        QString outBank = QStringLiteral("Getippte Bank");
        QCOMPARE(
            f.handler.SepaFillFromIBAN(QStringLiteral("DE02120300000000202051"), outBic, outBank),
            result);
        QCOMPARE(outBic, bic);
        QCOMPARE(outBank, bank);
        // In the # rows no call was made, and reading the first entry of the empty list would be
        // out of range.
        if (!answer.startsWith(QLatin1Char('#')))
            QCOMPARE(f.server->Calls[0].Args,
                     QVariantList{QStringLiteral("DE02120300000000202051")});
    }

    // Save and load through the real connector and an in-process server that keeps
    // the models in memory.
    void roundTripOnLiveServer()
    {
        KOBUClock::Scoped clock(KOBUClock::Fixed(QDateTime(QDate(2024, 5, 4), QTime(9, 30))));
        TSyncServerRunner server;
        QVERIFY(server.Start(0));
        std::mutex mutex;
        QHash<QString, QString> store;
        QList<TSyncFunctionCall> calls;
        // Stores the JSON under key and type, here p1/VPERSON. QList::value gives an empty
        // QVariant for a missing argument, so a short call would not read past the end.
        server.Service()->RegisterFunction(
            QStringLiteral("KOBUSAVEMODEL"), [&](const TSyncFunctionCall &c) {
                std::lock_guard lock(mutex);
                calls << c;
                store.insert(c.Args.value(0).toString() + QLatin1Char('/') +
                                 c.Args.value(1).toString(),
                             c.Args.value(2).toString());
                return TSyncFunctionResult{QString(), {}};
            });
        server.Service()->RegisterFunction(
            QStringLiteral("KOBUMODEL"), [&](const TSyncFunctionCall &c) {
                std::lock_guard lock(mutex);
                calls << c;
                const QString key =
                    c.Args.value(0).toString() + QLatin1Char('/') + c.Args.value(1).toString();
                // An unknown key is answered with {}, which the handler takes as nothing there.
                // The first load depends on this.
                return TSyncFunctionResult{store.value(key, QStringLiteral("{}")), {}};
            });

        TSyncTransportSettings settings = TSyncTransportSettings::Defaults();
        settings.DefaultHost = QStringLiteral("127.0.0.1");
        auto controller = std::make_unique<TKOBUSyncClientController>(
            std::make_unique<THvkSyncClientConnectorRO>(settings));
        // Arguments are set before the controller moves into the handler, because the local
        // pointer is null afterwards.
        controller->SetArguments(QStringList{QStringLiteral("/port=%1").arg(server.Port())});
        TKOBUPersistancyHandlerSync handler(QString(), std::move(controller));

        TPerson fresh;
        QVERIFY(
            !handler.LoadModel(&fresh, QStringLiteral("p1"), QStringLiteral("VPERSON"), -1, {}));
        // The failed load leaves the status unknown. That is what allows the same object to be
        // loaded again below; any other status would keep the handler from asking.
        QCOMPARE(fresh.Status(), TKOBUModelStatus::vmsUnknown);

        TPerson person;
        person.Name = QStringLiteral("Jörg Ölmann");
        person.SetStatus(TKOBUModelStatus::vmsNew);
        QVERIFY(handler.SaveModel(&person, person.GetArgsToSaveOnSync()));
        QVERIFY(handler.LoadModel(&fresh, QStringLiteral("p1"), QStringLiteral("VPERSON"), 12,
                                  QStringLiteral("0.1.0.1")));
        QCOMPARE(fresh.Name, person.Name);
        QCOMPARE(fresh.Status(), TKOBUModelStatus::vmsLoaded);

        // The calls are in order: the load that found nothing, the save, and the load that
        // succeeded. The indexes below rely on this.
        QCOMPARE(calls.size(), 3);
        QCOMPARE(calls[1].Args.size(), 3);
        // Umlauts do not travel as such in the saved JSON but as escapes. The equal names above
        // show that they are restored when loading.
        QVERIFY(!calls[1].Args[2].toString().contains(QStringLiteral("ö")));
        QCOMPARE(calls[2].Args, (QVariantList{QStringLiteral("p1"), QStringLiteral("VPERSON"), 12,
                                              QStringLiteral("0.1.0.1")}));
        QCOMPARE(calls[2].Args[2].typeId(), QMetaType::Int);
        // The handler was created with an empty user, so every call has to arrive with an empty
        // client ident.
        for (const TSyncFunctionCall &c : calls)
            QCOMPARE(c.ClientIdent, QString());
    }
};

// The moc include below serves TPerson as well as the test class, so it has to stay after both.
QTEST_GUILESS_MAIN(TestSyncPersistancy)
#include "tst_sync_persistancy.moc"
