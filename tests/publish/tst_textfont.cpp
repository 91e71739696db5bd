#include "KOBUTextFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QTest>

class tst_TextFont : public QObject
{
    Q_OBJECT

private slots:
    // The family actually drawn is the first of the list that the machine has; an alias in
    // the list would be skipped and the first family's substitute taken instead.
    void ResolvesToFirstInstalledFamily()
    {
        const QFont font = KOBUTextFont();
        QCOMPARE(font.pixelSize(), 14);
        QString expected;
        for (const QString &family : font.families()) {
            if (QFontDatabase::hasFamily(family)) {
                expected = family;
                break;
            }
        }
        if (expected.isEmpty())
            QSKIP("none of the text font's families is installed");
        QCOMPARE(QFontInfo(font).family(), expected);
        QCOMPARE(QFontInfo(font).pixelSize(), 14);
    }

    // On Linux machines set up by the project's scripts the metric-compatible family is there.
    void LinuxHasLiberationSans()
    {
#ifdef Q_OS_LINUX
        QVERIFY2(QFontDatabase::hasFamily(QStringLiteral("Liberation Sans")),
                 "fonts-liberation2 is missing (scripts/install-deps.sh installs it)");
        QCOMPARE(QFontInfo(KOBUTextFont()).family(), QStringLiteral("Liberation Sans"));
#else
        QSKIP("Linux only");
#endif
    }
};

QTEST_MAIN(tst_TextFont)
#include "tst_textfont.moc"
