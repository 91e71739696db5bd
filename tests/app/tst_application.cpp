#include "KOBUApplication.h"
#include "KOBUDlgMessage.h"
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
    throw 42;
}

// A dialog service that records messages and, while one is open, runs a hook (what the
// event loop of a modal dialog would deliver meanwhile).
class THookedDialogs : public TKOBURecordingDialogs
{
public:
    int MessageDlg(const QString &aText, bool aWithCancel, const QString &aCaption,
                   bool aIgnoreKeys) override
    {
        const int result =
            TKOBURecordingDialogs::MessageDlg(aText, aWithCancel, aCaption, aIgnoreKeys);
        if (whileOpen)
            std::exchange(whileOpen, {})();
        return result;
    }
    std::function<void()> whileOpen;
};

} // namespace

class TestApplication : public QObject
{
    Q_OBJECT

private:
    std::shared_ptr<THookedDialogs> fDialogs;
    std::optional<KOBUDialogs::Service::TScoped> fScoped;

private slots:
    void init()
    {
        fDialogs = std::make_shared<THookedDialogs>();
        fScoped.emplace(fDialogs);
    }

    void cleanup()
    {
        fScoped.reset();
        fDialogs.reset();
    }

    void anEscapedErrorIsShownAndTheProgramGoesOn_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("fromClick");
        QTest::addColumn<QString>("shown");
        for (bool click : {false, true}) {
            const char *source = click ? "click" : "timer";
            QTest::addRow("EKOBUError from a %s", source)
                << "EKOBUError" << click << "Prüfung nicht gefunden";
            QTest::addRow("std::exception from a %s", source)
                << "std::exception" << click << "vector::_M_range_check";
            QTest::addRow("int from a %s", source) << "int" << click << "Unbekannter Fehler";
        }
    }

    void anEscapedErrorIsShownAndTheProgramGoesOn()
    {
        QFETCH(QString, kind);
        QFETCH(bool, fromClick);
        QFETCH(QString, shown);
        QTest::ignoreMessage(QtCriticalMsg, qPrintable("uncaught error: " + shown));

        int fired = 0;
        QTimer timer;
        timer.setInterval(1);
        QPushButton button(QStringLiteral("Los"));
        if (fromClick) {
            QObject::connect(&button, &QPushButton::clicked, [&] {
                ++fired;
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
        QCOMPARE(fDialogs->texts(),
                 QStringList{"Es ist ein unerwarteter Fehler aufgetreten:\r\n" + shown +
                             "\r\n\r\nKOBU arbeitet weiter. Bitte prüfen Sie Ihre letzte "
                             "Eingabe."});
        QCOMPARE(fDialogs->messages[0].caption, QStringLiteral("Fehler..."));
        QVERIFY(!fDialogs->messages[0].withCancel);
    }

    // A second error while the first message is open is logged, not shown on top; once
    // the message is closed the next error is shown again.
    void anErrorWhileTheMessageIsOpenIsOnlyLogged()
    {
        QTest::ignoreMessage(QtCriticalMsg, "uncaught error: erster");
        QTest::ignoreMessage(QtCriticalMsg, "uncaught error: zweiter");
        QTest::ignoreMessage(QtCriticalMsg, "uncaught error: dritter");
        QTimer first;
        first.setSingleShot(true);
        QObject::connect(&first, &QTimer::timeout,
                         [] { throw EKOBUError(QStringLiteral("erster")); });
        bool secondRan = false;
        fDialogs->whileOpen = [&] {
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
        QTRY_COMPARE(fDialogs->messages.size(), 1);
        QTRY_VERIFY(secondRan);
        QVERIFY(fDialogs->texts()[0].contains(QStringLiteral("erster")));

        first.disconnect();
        QObject::connect(&first, &QTimer::timeout,
                         [] { throw EKOBUError(QStringLiteral("dritter")); });
        first.start(0);
        QTRY_COMPARE(fDialogs->messages.size(), 2);
        QVERIFY(fDialogs->texts()[1].contains(QStringLiteral("dritter")));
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
