/*
 * Checks that a scrambled password reads back unchanged, although random filler between its
 * symbols makes repeated results differ. Further tests cover the length limits that the filler
 * arguments set, the two ways of reporting failure, and the key, which comes from an environment
 * variable if that holds a valid one.
 */
#include "KOBUPasswordScrambler.h"

#include <QTest>

class TestPasswordScrambler : public QObject
{
    Q_OBJECT

private slots:
    void roundTrips_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::newRow("empty") << "";
        QTest::newRow("ascii") << "geheim123";
        // left(6) cuts the euro sign off again and leaves "Müller", whose characters all fit
        // Latin-1.
        QTest::newRow("latin-1") << QStringLiteral("Müller€").left(6);
        QTest::newRow("blanks and symbols") << " a;b\"c ";
    }

    void roundTrips()
    {
        QFETCH(QString, plain);
        const QString key = SettingsKey();
        const QString a = ScramblePassword(plain, key, 0, 5);
        QCOMPARE(DescramblePassword(a, key), plain);
        if (!plain.isEmpty()) {
            // Random filler: two scrambles differ, both read back.
            QString b;
            // Two random results may be equal by chance, hence up to ten tries.
            for (int i = 0; i < 10 && (b.isEmpty() || b == a); ++i)
                b = ScramblePassword(plain, key, 0, 5);
            QVERIFY(a != b);
            QCOMPARE(DescramblePassword(b, key), plain);
        }
    }

    void fillerBounds()
    {
        const QString key = SettingsKey();
        for (int i = 0; i < 50; ++i) {
            const QString s = ScramblePassword(QStringLiteral("ab"), key, 0, 5);
            // 4 symbols, 1..5 filler in front and 0..4 after each symbol.
            QVERIFY2(s.size() >= 5 && s.size() <= 25, qPrintable(s));
        }
        // Equal bounds fix the length: 4 symbols, 4 filler in front and 3 after each symbol make
        // 20.
        QCOMPARE(ScramblePassword(QStringLiteral("ab"), key, 3, 3).size(), 4 + 4 + 4 * 3);
    }

    void failures()
    {
        const QString key = SettingsKey();
        // Descrambling fails with this one character, since an empty result is the proper answer
        // for empty input; scrambling fails with an empty string.
        const QString failure(QChar(1));
        QCOMPARE(DescramblePassword(QStringLiteral("xyz"), QStringLiteral("short")), failure);
        QCOMPARE(DescramblePassword(QString(key.at(0)), key), failure); // odd symbol count
        QCOMPARE(DescramblePassword(QString(), key), QString());
        QVERIFY(IsScrambleFailure(failure));
        QCOMPARE(ScramblePassword(QStringLiteral("x"), QStringLiteral("AABCDEFGHIJKLMNOP"), 0, 5),
                 QString()); // repeated key symbol
        QCOMPARE(ScramblePassword(QString(QChar(0x20AC)), key, 0, 5), QString());
    }

    void keyFromTheEnvironment()
    {
        qputenv("KOBU_SETTINGS_KEY", "ABCDEFGHIJKLMNOP");
        QCOMPARE(SettingsKey(), QStringLiteral("ABCDEFGHIJKLMNOP"));
        // An invalid value is passed over for another, valid key.
        qputenv("KOBU_SETTINGS_KEY", "not a key");
        QVERIFY(IsValidScrambleKey(SettingsKey()));
        QVERIFY(SettingsKey() != QStringLiteral("not a key"));
        qunsetenv("KOBU_SETTINGS_KEY");
    }
};

QTEST_GUILESS_MAIN(TestPasswordScrambler)
#include "tst_passwordscrambler.moc"
