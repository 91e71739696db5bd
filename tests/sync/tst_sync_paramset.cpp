/*
 * Checks how name=value parameters are read from argument lists and command strings, and that the
 * transport settings follow the same rules. Table rows are parsed into a parameter set, and one
 * shared helper compares the result through all three ways of asking: whether a name was given,
 * its value, and its value with a default.
 */
#include "HvkBasicParamSet.h"

#include "SyncTransportSettings.h"

#include <QTest>

using TPairs = QList<std::pair<QString, QString>>; // name asked, value expected ("<none>": absent)

// Shared rules behind the rows: names ignore case, the last setting of a name wins, and only the
// first equals sign splits name from value.
class TestSyncParamSet : public QObject
{
    Q_OBJECT

    static void check(const THvBasicParamSet &aParams, const TPairs &aExpected)
    {
        // A failing check returns only from this helper, not from the test that called it. The
        // callers therefore call it as their last step.
        for (const auto &[name, value] : aExpected) {
            if (value == QLatin1String("<none>")) {
                QVERIFY2(!aParams.GetValueSpecified(name), qPrintable(name));
                QCOMPARE(aParams.GetValue(name), QString());
                // The default replaces only a name that was not given. After /host= the name
                // counts as given, so the same call returns an empty text, not def.
                QCOMPARE(aParams.GetValueDef(name, QStringLiteral("def")), QStringLiteral("def"));
            } else {
                QVERIFY2(aParams.GetValueSpecified(name), qPrintable(name));
                QCOMPARE(aParams.GetValue(name), value);
                QCOMPARE(aParams.GetValueDef(name, QStringLiteral("def")), value);
            }
        }
    }

private slots:
    void arguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("dashForm");
        QTest::addColumn<TPairs>("expected");
        QTest::newRow("later argument wins")
            << QStringList{"/port=1", "/port=2"} << false << TPairs{{"port", "2"}};
        QTest::newRow("names in any case")
            << QStringList{"/NoUpdate=Y", "/Port=9100"} << false
            << TPairs{{"noupdate", "Y"}, {"NOUPDATE", "Y"}, {"NoUpdate", "Y"}, {"port", "9100"}};
        QTest::newRow("value keeps its case and later equals signs")
            << QStringList{"/a=b=c", "/host=Sync.Example"} << false
            << TPairs{{"a", "b=c"}, {"host", "Sync.Example"}};
        // Arguments without an equals sign are kept under the empty name with an empty value. That
        // is why the empty name counts as given here, but not in the row without arguments.
        QTest::newRow("without equals sign nothing is named")
            << QStringList{"/x", "y"} << false
            << TPairs{{"x", "<none>"}, {"y", "<none>"}, {"", ""}};
        QTest::newRow("slash is optional")
            << QStringList{"host=example"} << false << TPairs{{"host", "example"}};
        QTest::newRow("empty value is given")
            << QStringList{"/host="} << false << TPairs{{"host", ""}};
        // Only the chosen switch character is removed. With the dash, /host=h keeps its slash and
        // is found as /host, not as host.
        QTest::newRow("dash form") << QStringList{"-port=9100", "/host=h"} << true
                                   << TPairs{{"port", "9100"}, {"/host", "h"}, {"host", "<none>"}};
        QTest::newRow("nothing") << QStringList() << false
                                 << TPairs{{"host", "<none>"}, {"", "<none>"}};
    }

    void arguments()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, dashForm);
        // The alias is needed here, since the comma inside the pair type would split the macro's
        // arguments.
        QFETCH(TPairs, expected);
        THvBasicParamSet params;
        params.SetFromArguments(args, dashForm ? QLatin1Char('-') : QLatin1Char('/'));
        check(params, expected);
    }

    void commandString_data()
    {
        QTest::addColumn<QString>("cmd");
        QTest::addColumn<bool>("dashForm");
        QTest::addColumn<TPairs>("expected");
        QTest::newRow("blanks separate")
            << "/host=h /port=1 /Port=2" << false << TPairs{{"host", "h"}, {"port", "2"}};
        // The quotes enclose the whole item, including slash and name. They are removed before the
        // item is split, so the name is list and the semicolon stays in the value.
        QTest::newRow("quoted item loses its quotes")
            << "\"/list=a;b\" /x=1" << false << TPairs{{"list", "a;b"}, {"x", "1"}};
        QTest::newRow("dash form")
            << "-a=b=c -NoUpdate=Y" << true << TPairs{{"a", "b=c"}, {"noupdate", "Y"}};
    }

    // The two calls differ in the switch character they expect: a dash for the service form, a
    // slash otherwise.
    void commandString()
    {
        QFETCH(QString, cmd);
        QFETCH(bool, dashForm);
        QFETCH(TPairs, expected);
        THvBasicParamSet params;
        if (dashForm)
            params.SetFromCmdString4Service(cmd);
        else
            params.SetFromCmdString(cmd);
        check(params, expected);
    }

    void setValueReplacesWhatever()
    {
        THvBasicParamSet params;
        params.SetFromArguments({QStringLiteral("/port=1")});
        // PORT replaces the value that came in as port, so values set in code follow the same case
        // rule as parsed ones.
        params.SetValue(QStringLiteral("PORT"), QStringLiteral("3"));
        params.SetValue(QStringLiteral("NoUpdate"), QStringLiteral("N"));
        check(params, {{QStringLiteral("port"), QStringLiteral("3")},
                       {QStringLiteral("noupdate"), QStringLiteral("N")}});
    }

    // The transport settings read the same command line through the parameter set.
    void transportSettingsUseTheParameterSet()
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("KOBU_SYNC_TIMEOUT_MS"), QStringLiteral("500"));
        // The unreadable /synctimeout=abc does not hide the environment, so the timeout becomes
        // 500. The password is given twice in different case; the later one wins and is cut at its
        // first equals sign, leaving b=c.
        const TSyncTransportSettings s = TSyncTransportSettings::FromSources(
            {QStringLiteral("kobu"), QStringLiteral("/AESPassword=a"),
             QStringLiteral("/aespassword=b=c"), QStringLiteral("/synctimeout=abc"),
             QStringLiteral("/DefaultHost=127.0.0.2"), QStringLiteral("/x")},
            env);
        QCOMPARE(s.EnvelopePassword, QStringLiteral("b=c"));
        QCOMPARE(s.TimeoutMs, 500);
        QCOMPARE(s.DefaultHost, QStringLiteral("127.0.0.2"));
    }
};

QTEST_GUILESS_MAIN(TestSyncParamSet)
#include "tst_sync_paramset.moc"
