/*
 * Checks the message dialog itself (keys, buttons, caption, size, owner) and the way ShowMsgDlg is
 * answered when a worker thread calls it. Opening a dialog blocks in its own event loop, so the
 * tests on the GUI thread first queue an action with onNextDialog, which then inspects the open
 * dialog and answers it. The worker tests replace the dialogs with a recorder and look at the
 * result, the recorded messages and the thread they came through.
 */
#include "KOBUDlgMessage.h"
#include "KOBUGuiThread.h"
#include "KOBUScaling.h"
#include "KOBUTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

// Runs aAction on the next modal dialog once it is shown.
void onNextDialog(std::function<void(TKOBUMsgDlg *)> aAction)
{
    // Must be called before the dialog is opened: the zero timer fires as soon as the dialog's
    // event loop runs. The action is copied into the lambda, but what it captures by reference has
    // to live until the dialog is closed.
    QTimer::singleShot(0, qApp, [aAction] {
        // A failed check must not leave the dialog waiting for a click that never comes.
        const auto closeOnFailure = qScopeGuard([] {
            // Runs when the lambda is left, also after a failed check inside aAction, since
            // QVERIFY returns from the innermost function alone. Rejecting the dialog lets the
            // blocked caller continue and the test end as failed.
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

// An owner window with the screen factor the dialogs scale by.
class TScalableOwner : public QWidget, public IKOBUScalable
{
    Q_OBJECT
    Q_INTERFACES(IKOBUScalable)

public:
    float Scale() const override { return 1; }
    double DataScale() const override { return 1; }
    int LeftWidth() const override { return 0; }
    void SetDisplayScale(double) override {}
    // Differs from the other two scales, which are 1, so a dialog size that is doubled can come
    // from this factor alone.
    double ScreenFactor() const override { return 2; }
};

int openMessageDialogs()
{
    int n = 0;
    // Hidden dialogs count as well, and so do those with an owner, because a dialog stays a
    // top-level widget when it has a parent.
    for (QWidget *w : QApplication::topLevelWidgets())
        n += qobject_cast<TKOBUMsgDlg *>(w) ? 1 : 0;
    return n;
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
        // Escape must give mrCancel even while the cancel button is hidden.
        dlg.ButtonCancel->setVisible(false);
        onNextDialog([key, expected](TKOBUMsgDlg *d) {
            QTest::keyClick(d, Qt::Key(key));
            // An ignored key leaves the dialog open, so it is closed with OK here. That is why
            // exec must return mrOk where -1 is expected.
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
        // Without a replacement service ShowMsgDlg opens the real dialog, which the queued action
        // can then click.
        KOBUDialogs::Service::Set(nullptr);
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
        KOBUDialogs::Service::Set(nullptr);
        QSize shortSize, longSize;
        onNextDialog([&](TKOBUMsgDlg *d) {
            QVERIFY(d->windowTitle().isEmpty());
            QVERIFY(!d->isSizeGripEnabled());
            // Equal minimum and maximum mean that a dialog without a caption cannot be resized;
            // with a caption it gets a size grip.
            QCOMPARE(d->minimumSize(), d->maximumSize());
            shortSize = d->size();
            // The text decides the size, plus 200 in each direction: a label hint of 100 by 20
            // gives a dialog of 300 by 220.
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

    // The dialog takes its owner's screen factor, frees itself when answered, and goes
    // along (as "cancel") when its owner closes while it is open.
    void dialogBelongsToItsOwnerWindow()
    {
        KOBUDialogs::Service::Set(nullptr);
        // A QPointer because the test deletes the owner itself further down. The guard then
        // deletes null, which does nothing, but still frees the owner if a check fails earlier.
        QPointer<TScalableOwner> owner = new TScalableOwner;
        KOBUDialogs::SetOwner(owner);
        const auto restore = qScopeGuard([&] {
            KOBUDialogs::SetOwner(nullptr);
            delete owner.data();
        });
        QPointer<TKOBUMsgDlg> shown;
        onNextDialog([&](TKOBUMsgDlg *d) {
            shown = d;
            QCOMPARE(d->parentWidget(), owner.data());
            // The screen factor 2 applies to the label's hint but not to the added 200: a hint of
            // 100 by 20 gives 400 by 240.
            QCOMPARE(d->size(), 2 * d->Label1->sizeHint() + QSize(200, 200));
            d->ButtonOK->click();
        });
        QCOMPARE(ShowMsgDlg(QStringLiteral("Gespeichert.")), mrOk);
        QVERIFY(shown.isNull());

        onNextDialog([&](TKOBUMsgDlg *d) {
            shown = d;
            // Deletes the dialog too, as a child of the owner, while ShowMsgDlg is still waiting
            // for it. The call must return mrCancel and leave no dialog behind.
            delete owner.data();
        });
        QCOMPARE(ShowMsgDlg(QStringLiteral("Löschen?"), true), mrCancel);
        QVERIFY(owner.isNull());
        QVERIFY(shown.isNull());
        QCOMPARE(openMessageDialogs(), 0);
    }

    void alertIsOrangeWithoutCancel()
    {
        KOBUDialogs::Service::Set(nullptr);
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
        // The answer the recorder will give; mrCancel arriving in the worker shows that the result
        // travels back across the threads.
        dialogs->answers.enqueue(mrCancel);
        int result = 0;
        std::unique_ptr<QThread> worker(
            QThread::create([&] { result = ShowMsgDlg(QStringLiteral("Weiter?"), true); }));
        // Declared after the worker, so it runs before the QThread object is destroyed, also when
        // a check fails. Destroying a QThread that is still running ends the program.
        const auto join = qScopeGuard([&] {
            worker->requestInterruption();
            worker->wait();
        });
        worker->start();
        // Polling keeps the event loop of the GUI thread running. A plain wait here would block
        // the thread that has to answer the question.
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
        // The flag outlives this test, so it is reset on every way out; otherwise later questions
        // from workers would be cancelled unseen.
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
        // This wait handles no events either, so the worker can finish in time only by giving up
        // its question on its own.
        QVERIFY(worker->wait(5000));
        // Runs anything the worker left queued, so an abandoned question that still opened a
        // dialog would be recorded before the check.
        QCoreApplication::processEvents();
        QCOMPARE(result, mrCancel);
        QVERIFY(dialogs->messages.isEmpty());
    }
};

QTEST_MAIN(TestMsgDlg)
#include "tst_msgdlg.moc"
