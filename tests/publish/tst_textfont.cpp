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

    // Zoom steps of 1.1 within bounds: a display cannot be zoomed into a font of thousands of
    // pixels, and in and out again lands exactly on the start.
    void zoomSteps()
    {
        QCOMPARE(KOBUTextZoom::Font(0).pixelSize(), 14);
        QCOMPARE(KOBUTextZoom::Font(2).pixelSize(), 17);
        QCOMPARE(KOBUTextZoom::Font(-2).pixelSize(), 12);
        QCOMPARE(KOBUTextZoom::Font(KOBUTextZoom::MinStep).pixelSize(), 5);
        QCOMPARE(KOBUTextZoom::Factor(KOBUTextZoom::Out(KOBUTextZoom::In(0))), 1.0);
        QCOMPARE(KOBUTextZoom::In(KOBUTextZoom::MaxStep), KOBUTextZoom::MaxStep);
        QCOMPARE(KOBUTextZoom::Out(KOBUTextZoom::MinStep), KOBUTextZoom::MinStep);
        QCOMPARE(KOBUTextZoom::Font(3).families(), KOBUTextFont().families());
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
