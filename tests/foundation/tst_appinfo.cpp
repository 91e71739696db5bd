/*
 * Checks program-wide values: the version text, the data folder steered by an environment
 * variable, and a clock that a scope object can replace.
 */
#include "KOBUAppInfo.h"
#include "KOBUClock.h"

#include <QRegularExpression>
#include <QTest>

class TestAppInfo : public QObject
{
    Q_OBJECT

private slots:
    void versionHasFourNumbers()
    {
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"))
                    .match(KOBUProgramVersion())
                    .hasMatch());
    }

    void appDataFolderFollowsEnvironment()
    {
        const QByteArray old = qgetenv("KOBU_APPDATA");
        qputenv("KOBU_APPDATA", "/tmp/kobu-test-folder");
        QCOMPARE(KOBULocalAppDataFolder(), QStringLiteral("/tmp/kobu-test-folder"));
        qunsetenv("KOBU_APPDATA");
        QVERIFY(!KOBULocalAppDataFolder().isEmpty());
        qputenv("KOBU_APPDATA", old);
    }

    void clockCanBeReplacedAndRestored()
    {
        const QDateTime fixed(QDate(2024, 5, 14), QTime(10, 30));
        {
            // The replacement lasts as long as scoped lives, so the inner block must end before
            // the real clock is checked. Five seconds of slack there cover the time between the
            // two clock reads.
            KOBUClock::Scoped scoped(KOBUClock::Fixed(fixed));
            QCOMPARE(KOBUClock::Now(), fixed);
            QCOMPARE(KOBUClock::Today(), QDate(2024, 5, 14));
        }
        QVERIFY(qAbs(KOBUClock::Now().secsTo(QDateTime::currentDateTime())) < 5);
    }
};

QTEST_GUILESS_MAIN(TestAppInfo)
#include "tst_appinfo.moc"
