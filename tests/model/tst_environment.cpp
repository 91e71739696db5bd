/*
 * Checks how an environment model reads a JSON answer with a list of projects and a settings
 * object, and how it writes that answer back. Small helpers build the answers from literals, so
 * each test can vary one part. A good answer fills the settings and appends its projects, an error
 * answer only records its text, and a malformed one raises an error and leaves the model as it
 * was. A last test covers the separate login model.
 */
#include "KOBUError.h"
#include "KOBUModelEnvironment.h"
#include "KOBUModelLogin.h"

#include <QTest>

namespace {

// The id is used twice: 4711 gives the id "4711" and the template key "T4711", which
// readsProjectsAndSettings looks up.
QString header(int aID, const QString &aName)
{
    return QStringLiteral("{\"MTyp\":\"HEAD\",\"name\":\"%2\",\"id\":\"%1\",\"state\":\"1\","
                          "\"lv\":\"3\",\"data\":{\"MTyp\":\"TREG\",\"text\":\"\","
                          "\"blankTemplate\":\"False\",\"templatesT\":[\"T%1\"],"
                          "\"templatesTP\":[]}}")
        .arg(aID)
        .arg(aName);
}

// Key order, the escaped ü and the full time stamp all matter, because written text is compared
// with this literal character by character.
const QString kSettings = QStringLiteral(
    "{\"MTyp\":\"BASE\",\"name\":\"Anna M\\u00fcller\",\"last\":\"2019-05-04T13:07:00.000Z\","
    "\"savepwd\":\"False\",\"setset\":\"True\",\"noClosed\":\"True\"}");

// Both parts go into a single arg call, so a percent sign inside a header is not taken for a
// placeholder.
QString answer(const QStringList &aHeaders)
{
    return QStringLiteral("{\"projects\":[%1],\"settings\":%2}")
        .arg(aHeaders.join(u','), kSettings);
}

// Collects the ids in list order, so a comparison checks the order as well as the content.
QList<qint64> ids(const TKOBUModelEnvironment &aEnv)
{
    QList<qint64> result;
    const auto &list = aEnv.ModelProjects()->ProjectList();
    for (int i = 0; i < list.Count(); ++i)
        result << list.Item(i)->ID;
    return result;
}

} // namespace

class TestEnvironment : public QObject
{
    Q_OBJECT

private slots:
    void readsProjectsAndSettings()
    {
        TKOBUModelEnvironment env;
        QCOMPARE(env.GetKey(), QStringLiteral("EM"));
        QCOMPARE(env.Typ(), QStringLiteral("ENV"));
        QVERIFY(env.SetAsJSONText(answer({header(4711, "A"), header(12, "B")})));
        QCOMPARE(ids(env), (QList<qint64>{4711, 12}));
        TKOBUModelProjectHeader *first = env.ModelProjects()->ProjectList().Item(0);
        QCOMPARE(first->MasterModel(), env.ModelProjects());
        QCOMPARE(first->ProjectData()->TemplatesT().Keys(), QStringList{"T4711"});
        TKOBUModelSettings *settings = env.ModelSettings();
        QCOMPARE(settings->MasterModel(), &env);
        QCOMPARE(settings->UserName, QStringLiteral("Anna Müller"));
        // The time in the JSON is marked as UTC and is expected back as 13:07, without a shift to
        // local time.
        QCOMPARE(settings->LastLogon, QDateToDateTime(QDate(2019, 5, 4), QTime(13, 7)));
        QVERIFY(settings->SaveSettings);
        QVERIFY(settings->DoNotShowClosedProjects);
        QCOMPARE(env.LoadError, QString());

        // Written without a type code, headers in list order; what is written reads back
        // to the same text.
        const QString written = env.GetAsJSONText();
        QVERIFY(
            written.startsWith(QStringLiteral("{\"projects\":[{\"MTyp\":\"HEAD\",\"name\":\"A\"")));
        QVERIFY(written.endsWith(QStringLiteral(",\"settings\":") + kSettings + u'}'));
        TKOBUModelEnvironment copy;
        QVERIFY(copy.SetAsJSONText(written));
        QCOMPARE(copy.GetAsJSONText(), written);
        QCOMPARE(ids(copy), ids(env));

        // A second answer appends.
        QVERIFY(env.SetAsJSONText(answer({header(5, "C")})));
        QCOMPARE(ids(env), (QList<qint64>{4711, 12, 5}));
    }

    void emptyProjectList()
    {
        TKOBUModelEnvironment env;
        QVERIFY(env.SetAsJSONText(answer({})));
        QCOMPARE(env.ModelProjects()->ProjectList().Count(), 0);
        QCOMPARE(env.ModelSettings()->UserName, QStringLiteral("Anna Müller"));
        QCOMPARE(env.GetAsJSONText(), answer({}));
    }

    void errorAnswerOnlyRecordsTheText()
    {
        TKOBUModelEnvironment env;
        QVERIFY(env.SetAsJSONText(answer({header(4711, "A")})));
        // The error takes precedence: the call still succeeds, but the empty project list and the
        // name "x" beside it are not applied.
        QVERIFY(env.SetAsJSONText(QStringLiteral("{\"error\":\"noUser\",\"projects\":[],"
                                                 "\"settings\":{\"name\":\"x\"}}")));
        QCOMPARE(env.LoadError, QStringLiteral("noUser"));
        QCOMPARE(ids(env), QList<qint64>{4711});
        QCOMPARE(env.ModelSettings()->UserName, QStringLiteral("Anna Müller"));
    }

    void malformedAnswerRaisesAndChangesNothing_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("error");
        const QString settings = QStringLiteral(",\"settings\":") + kSettings;
        QTest::newRow("no settings") << "{\"projects\":[]}"
                                     << "Wert 'settings' nicht gefunden";
        QTest::newRow("no projects") << "{\"settings\":{}}"
                                     << "Wert 'projects' nicht gefunden";
        QTest::newRow("projects an object")
            << "{\"projects\":{}" + settings + "}"
            << "Konvertierung von Object in Array wird nicht unterstützt";
        QTest::newRow("settings an array")
            << "{\"projects\":[],\"settings\":[]}"
            << "Konvertierung von Array in Object wird nicht unterstützt";
        // A good header stands before the bad entry, so this row shows that headers already read
        // do not stay behind when a later one fails.
        QTest::newRow("header not an object")
            << "{\"projects\":[" + header(7, "B") + ",3]" + settings + "}"
            << "Konvertierung von Number in Object wird nicht unterstützt";
        QTest::newRow("header without data")
            << "{\"projects\":[" + header(7, "B") + ",{\"id\":\"8\"}]" + settings + "}"
            << "Error SetAsJSON Property: ProjectData";
        QTest::newRow("not an object")
            << "[]"
            << "Konvertierung von Array in Object wird nicht unterstützt";
        // An error that is not a text does not count as an error answer. Reading goes on as usual
        // and stops at the missing projects.
        QTest::newRow("error not a text") << "{\"error\":{}}"
                                          << "Wert 'projects' nicht gefunden";
    }
    void malformedAnswerRaisesAndChangesNothing()
    {
        QFETCH(QString, json);
        QFETCH(QString, error);
        TKOBUModelEnvironment env;
        // A good answer is loaded first, so there is a state that the refused one could damage.
        QVERIFY(env.SetAsJSONText(answer({header(4711, "A")})));
        try {
            env.SetAsJSONText(json);
            QFAIL("the answer must be refused");
        } catch (const EKOBUError &e) {
            QCOMPARE(e.Message(), error);
        }
        QCOMPARE(ids(env), QList<qint64>{4711});
        // Headers are also registered as submodels of the project list. A header left over from
        // the failed read could show up here even if the list itself looks right.
        QCOMPARE(env.ModelProjects()->Submodels().size(), 1);
        QCOMPARE(env.LoadError, QString());
    }

    void loginModel()
    {
        TKOBUModelLogin login;
        QCOMPARE(login.GetKey(), QStringLiteral("settings"));
        QCOMPARE(login.Typ(), QStringLiteral("LOGIN"));
        // A scrambled password of an older file is kept aside for the move into the
        // credential store and scrubbed on the next write.
        QVERIFY(login.SetAsJSONText(QStringLiteral(
            "{\"MTyp\":\"LOGIN\",\"User\":\"4711\",\"pwd\":\"c2VjcmV0\",\"scale\":\"1,25\","
            "\"noClosed\":\"True\"}")));
        QCOMPARE(login.User, QStringLiteral("4711"));
        // The scale is stored with a decimal comma: "1,25" is read as 1.25 and written back in the
        // same form below.
        QCOMPARE(login.Scaling, 1.25);
        QVERIFY(login.DoNotShowClosedProjects);
        QCOMPARE(login.property("PWD").toString(), QString());
        QCOMPARE(login.LegacyPWD(), QStringLiteral("c2VjcmV0"));
        QCOMPARE(login.GetAsJSONText(),
                 QStringLiteral("{\"MTyp\":\"LOGIN\",\"User\":\"4711\",\"pwd\":\"\",\"scale\":"
                                "\"1,25\",\"noClosed\":\"True\"}"));
    }
};

QTEST_GUILESS_MAIN(TestEnvironment)
#include "tst_environment.moc"
