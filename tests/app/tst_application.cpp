/*
 * Checks that an error escaping an event handler is logged, reported once through the recording
 * dialog and sender, and leaves the program running. Handlers throw from a button click or a timer
 * timeout, and the tests then keep the event loop turning until later events have arrived. What
 * was shown and sent is read back from the fakes in fSeams, which are rebuilt for each test so
 * that counts start from zero. The application object must exist before the tests run, because it
 * is the one delivering the events that throw.
 */
#include "KOBUApplication.h"
#include "KOBUCrashReportFakes.h"
#include "KOBUError.h"
#include "KOBUTestSupport.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

// Throws the kind of error a row names.
[[noreturn]] void throwKind(const QString &aKind)
{
    if (aKind == QLatin1String("EKOBUError"))
        throw EKOBUError(QStringLiteral("Prüfung nicht gefunden"));
    if (aKind == QLatin1String("std::exception"))
        throw std::runtime_error("vector::_M_range_check");
    // Reached for the "int" rows. An int has no message and is no std::exception, so the report
    // has to fall back to the texts "unbekannt" and "Unbekannter Fehler".
    throw 42;
}

} // namespace

class TestApplication : public QObject
{
    Q_OBJECT

private:
    // Optional, so that init() can build the fakes and cleanup() can drop them around each row,
    // not once for the whole run.
    std::optional<TCrashReportSeams> fSeams;

private slots:
    void init() { fSeams.emplace(); }

    void cleanup() { fSeams.reset(); }

    void anEscapedErrorIsShownAndTheProgramGoesOn_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("fromClick");
        QTest::addColumn<QString>("errorClass");
        QTest::addColumn<QString>("shown");
        // Three error kinds times two sources give six rows, each with a distinct name.
        for (bool click : {false, true}) {
            const char *source = click ? "click" : "timer";
            QTest::addRow("EKOBUError from a %s", source) << "EKOBUError" << click << "EKOBUError"
                                                          << "Prüfung nicht gefunden";
            QTest::addRow("std::exception from a %s", source)
                << "std::exception" << click << "std::runtime_error"
                << "vector::_M_range_check";
            QTest::addRow("int from a %s", source) << "int" << click << "unbekannt"
                                                   << "Unbekannter Fehler";
        }
    }

    void anEscapedErrorIsShownAndTheProgramGoesOn()
    {
        QFETCH(QString, kind);
        QFETCH(bool, fromClick);
        QFETCH(QString, errorClass);
        QFETCH(QString, shown);
        // Registered before the error is thrown, since the log line comes out during event
        // delivery. Qt Test also fails the row if this exact text never arrives.
        QTest::ignoreMessage(QtCriticalMsg,
                             qPrintable("uncaught error: " + errorClass + " " + shown));

        int fired = 0;
        QTimer timer;
        timer.setInterval(1);
        QPushButton button(QStringLiteral("Los"));
        if (fromClick) {
            QObject::connect(&button, &QPushButton::clicked, [&] {
                ++fired;
                // The counter is raised before the throw and only the first event throws. So fired
                // reaches 2 only if the loop outlived the error, and just one report is expected.
                if (fired == 1)
                    throwKind(kind);
            });
            button.show();
            QVERIFY(QTest::qWaitForWindowExposed(&button));
            QTest::mouseClick(&button, Qt::LeftButton);
            QTest::mouseClick(&button, Qt::LeftButton);
        } else {
            QObject::connect(&timer, &QTimer::timeout, [&] {
                ++fired;
                if (fired == 1)
                    throwKind(kind);
            });
            timer.start();
        }
        // Later events still arrive: the second click, the timer's next rounds.
        QTRY_VERIFY(fired >= 2);
        timer.stop();
        QCOMPARE(fSeams->dialog->shown.size(), 1);
        QCOMPARE(fSeams->dialog->shown[0].Description,
                 "Ein Fehlerreport wurde an Halvik versendet.\r\nBitte starten Sie KOBU "
                 "neu.\r\n\r\nFehlertyp: " +
                     errorClass + "\r\nMessage: " + shown);
        QCOMPARE(fSeams->sender->calls.size(), 1);
    }

    // A second error while the first report is open is logged, not shown on top; once
    // the report is closed the next error is shown again.
    void anErrorWhileTheMessageIsOpenIsOnlyLogged()
    {
        // One expected line per error: "zweiter" must be logged although it is never shown.
        QTest::ignoreMessage(QtCriticalMsg, "uncaught error: EKOBUError erster");
        QTest::ignoreMessage(QtCriticalMsg, "uncaught error: EKOBUError zweiter");
        QTest::ignoreMessage(QtCriticalMsg, "uncaught error: EKOBUError dritter");
        QTimer first;
        first.setSingleShot(true);
        QObject::connect(&first, &QTimer::timeout,
                         [] { throw EKOBUError(QStringLiteral("erster")); });
        bool secondRan = false;
        // The hook turns the event loop while the first report counts as open, so the inner
        // timer's error escapes right then. It waits for secondRan before returning, because inner
        // is destroyed at the end of the hook.
        fSeams->dialog->whileOpen = [&] {
            QTimer inner;
            inner.setSingleShot(true);
            QObject::connect(&inner, &QTimer::timeout, [&] {
                secondRan = true;
                throw EKOBUError(QStringLiteral("zweiter"));
            });
            inner.start(0);
            QTRY_VERIFY(secondRan);
        };
        first.start(0);
        QTRY_COMPARE(fSeams->dialog->shown.size(), 1);
        QTRY_VERIFY(secondRan);
        QVERIFY(fSeams->dialog->shown[0].Description.contains(QStringLiteral("erster")));

        // Without this the timer would still run the old slot as well and throw "erster" again.
        first.disconnect();
        QObject::connect(&first, &QTimer::timeout,
                         [] { throw EKOBUError(QStringLiteral("dritter")); });
        first.start(0);
        QTRY_COMPARE(fSeams->dialog->shown.size(), 2);
        QVERIFY(fSeams->dialog->shown[1].Description.contains(QStringLiteral("dritter")));
        // Two of the three errors were sent, "erster" and "dritter".
        QCOMPARE(fSeams->sender->calls.size(), 2);
    }
};

int main(int argc, char *argv[])
{
    TKOBUApplication app(argc, argv);
    TestApplication test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
