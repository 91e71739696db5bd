#include "KOBUDlgMessage.h"
#include "KOBUGuiThread.h"
#include "KOBUTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

// Runs aAction on the next modal dialog once it is shown.
void onNextDialog(std::function<void(TKOBUMsgDlg *)> aAction)
{
    QTimer::singleShot(0, qApp, [aAction] {
        // A failed check must not leave the dialog waiting for a click that never comes.
        const auto closeOnFailure = qScopeGuard([] {
            if (QTest::currentTestFailed()) {
                if (auto *open = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                    open->reject();
            }
        });
        auto *dlg = qobject_cast<TKOBUMsgDlg *>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        aAction(dlg);
    });
}

} // namespace

class TestMsgDlg : public QObject
{
    Q_OBJECT

private slots:
    void keys_data()
    {
        QTest::addColumn<bool>("ignoreKeys");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected"); // -1: the dialog stays open
        QTest::newRow("enter") << false << int(Qt::Key_Return) << mrOk;
        QTest::newRow("keypad enter") << false << int(Qt::Key_Enter) << mrOk;
        QTest::newRow("escape") << false << int(Qt::Key_Escape) << mrCancel;
        QTest::newRow("enter ignored") << true << int(Qt::Key_Return) << -1;
        QTest::newRow("escape ignored") << true << int(Qt::Key_Escape) << -1;
    }

    void keys()
    {
        QFETCH(bool, ignoreKeys);
        QFETCH(int, key);
        QFETCH(int, expected);
        TKOBUMsgDlg dlg;
        dlg.SetIgnoreKeys(ignoreKeys);
        dlg.ButtonCancel->setVisible(false);
        onNextDialog([key, expected](TKOBUMsgDlg *d) {
            QTest::keyClick(d, Qt::Key(key));
            if (expected == -1) {
                QVERIFY(d->isVisible());
                d->ButtonOK->click();
            }
        });
        const int result = dlg.exec();
        QCOMPARE(result, expected == -1 ? mrOk : expected);
    }

    void buttonsGiveTheirResults()
    {
        KOBUDialogs::SetService(nullptr);
        onNextDialog([](TKOBUMsgDlg *d) {
            QVERIFY(d->ButtonCancel->isVisible());
            d->ButtonCancel->click();
        });
        QCOMPARE(ShowMsgDlg(QStringLiteral("Löschen?"), true), mrCancel);
        onNextDialog([](TKOBUMsgDlg *d) {
            QVERIFY(!d->ButtonCancel->isVisible());
            d->ButtonOK->click();
        });
        QCOMPARE(ShowMsgDlg(QStringLiteral("Gespeichert.")), mrOk);
    }

    void captionDecidesTheBorderAndSizeFollowsTheText()
    {
        KOBUDialogs::SetService(nullptr);
        QSize shortSize, longSize;
        onNextDialog([&](TKOBUMsgDlg *d) {
            QVERIFY(d->windowTitle().isEmpty());
            QVERIFY(!d->isSizeGripEnabled());
            QCOMPARE(d->minimumSize(), d->maximumSize());
            shortSize = d->size();
            QCOMPARE(shortSize, d->Label1->sizeHint() + QSize(200, 200));
            d->ButtonOK->click();
        });
        ShowMsgDlg(QStringLiteral("Kurz"));
        onNextDialog([&](TKOBUMsgDlg *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("ACHTUNG"));
            QVERIFY(d->isSizeGripEnabled());
            longSize = d->size();
            d->ButtonOK->click();
        });
        ShowMsgDlg(QStringLiteral("Eine sehr viel längere Meldung\nüber zwei Zeilen"), false,
                   QStringLiteral("ACHTUNG"));
        QVERIFY(longSize.width() > shortSize.width());
        QVERIFY(longSize.height() > shortSize.height());
    }

    void alertIsOrangeWithoutCancel()
    {
        KOBUDialogs::SetService(nullptr);
        onNextDialog([](TKOBUMsgDlg *d) {
            QVERIFY(!d->ButtonCancel->isVisible());
            QCOMPARE(d->Label1->palette().color(QPalette::WindowText), QColor(0xFF, 0xA5, 0x00));
            QCOMPARE(d->Label1->text(), QStringLiteral("Achtung, Termin"));
            d->ButtonOK->click();
        });
        ShowAlertDlg(QStringLiteral("Achtung, Termin"), QStringLiteral("Info"));
    }

    void workerThreadsAskThroughTheGuiThread()
    {
        TKOBURecordingDialogs::Guard dialogs;
        dialogs->answers.enqueue(mrCancel);
        int result = 0;
        std::unique_ptr<QThread> worker(
            QThread::create([&] { result = ShowMsgDlg(QStringLiteral("Weiter?"), true); }));
        const auto join = qScopeGuard([&] {
            worker->requestInterruption();
            worker->wait();
        });
        worker->start();
        QTRY_VERIFY(worker->isFinished());
        QCOMPARE(result, mrCancel);
        QCOMPARE(dialogs->texts(), QStringList{"Weiter?"});
        QCOMPARE(dialogs->messages[0].thread, qApp->thread());
    }

    // A worker never waits for a dialog that cannot come: while the program closes, or
    // once the worker is asked to stop, its question answers "Abbrechen" unseen.
    void workersDoNotWaitWhenTheProgramCloses_data()
    {
        QTest::addColumn<bool>("closing"); // else the worker is asked to stop
        QTest::newRow("program closing") << true;
        QTest::newRow("worker asked to stop") << false;
    }

    void workersDoNotWaitWhenTheProgramCloses()
    {
        QFETCH(bool, closing);
        TKOBURecordingDialogs::Guard dialogs;
        KOBUGuiThread::SetClosingDown(closing);
        const auto reset = qScopeGuard([] { KOBUGuiThread::SetClosingDown(false); });
        int result = 0;
        std::unique_ptr<QThread> worker(
            QThread::create([&] { result = ShowMsgDlg(QStringLiteral("Weiter?")); }));
        const auto join = qScopeGuard([&] {
            worker->requestInterruption();
            worker->wait();
        });
        worker->start();
        if (!closing) {
            // The GUI thread is busy (it takes no events) when the worker is asked to stop.
            QTest::qSleep(100);
            worker->requestInterruption();
        }
        QVERIFY(worker->wait(5000));
        QCoreApplication::processEvents();
        QCOMPARE(result, mrCancel);
        QVERIFY(dialogs->messages.isEmpty());
    }
};

QTEST_MAIN(TestMsgDlg)
#include "tst_msgdlg.moc"
