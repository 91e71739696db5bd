/*
 * Checks that a sync message raised on a worker thread is recorded by the dialogs on the GUI
 * thread, once and without a cancel button. The route is installed before the worker starts.
 */
#include "KOBUSyncMessageRouting.h"

#include "KOBUSyncClientController.h"
#include "KOBUTestSupport.h"

#include <QScopeGuard>
#include <QTest>
#include <QThread>

class TestSyncMessages : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { KOBUSyncMessages::Service::Set(nullptr); }

    // A failed request on the login thread shows its message on the GUI thread.
    void workerThreadMessageReachesTheDialogOnTheGuiThread()
    {
        TKOBURecordingDialogs::Guard dialogs;
        RouteSyncMessagesToDialogs();
        const QString text =
            TKOBUSyncClientController::ConnectionErrorText(QStringLiteral("Timeout"));

        std::atomic<bool> done{false};
        std::unique_ptr<QThread> worker(QThread::create([&] {
            KOBUSyncMessages::Show(text);
            done = true;
        }));
        // Declared after the worker, so it runs first on every exit, also when QTRY_VERIFY returns
        // early: the thread has ended before its object is deleted.
        const auto join = qScopeGuard([&] {
            worker->requestInterruption();
            worker->wait();
        });
        worker->start();
        // Keeps processing events while waiting, so that work queued to this thread can run.
        QTRY_VERIFY(done.load());

        QCOMPARE(dialogs->texts(), QStringList{text});
        QCOMPARE(dialogs->messages.first().thread, QThread::currentThread());
        QVERIFY(!dialogs->messages.first().withCancel);
    }
};

QTEST_MAIN(TestSyncMessages)
#include "tst_syncmessages.moc"
