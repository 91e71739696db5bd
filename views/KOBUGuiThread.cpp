#include "KOBUGuiThread.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

std::atomic<bool> gClosingDown{false};

// How long a waiting thread sleeps before it looks at the closing and stop requests.
constexpr auto kSlice = std::chrono::milliseconds(50);

// A hand-over the caller waits for. The GUI thread runs the work only if the caller
// has not given up; once it runs, the caller waits for its end.
struct THandOver
{
    enum class TState { Pending, Running, Done, Abandoned };
    std::mutex mutex;
    std::condition_variable changed;
    TState state = TState::Pending;
};

} // namespace

void KOBUGuiThread::SetClosingDown(bool aClosing)
{
    gClosingDown = aClosing;
}

bool KOBUGuiThread::ClosingDown()
{
    return gClosingDown;
}

bool RunOnGuiThread(std::function<void()> aWork, bool aWait)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        aWork();
        return true;
    }
    if (!aWait) {
        QMetaObject::invokeMethod(app, std::move(aWork), Qt::QueuedConnection);
        return true;
    }
    if (KOBUGuiThread::ClosingDown())
        return false;

    using TState = THandOver::TState;
    auto handOver = std::make_shared<THandOver>();
    QMetaObject::invokeMethod(
        app,
        [handOver, work = std::move(aWork)] {
            {
                std::lock_guard lock(handOver->mutex);
                if (handOver->state != TState::Pending)
                    return;
                handOver->state = TState::Running;
            }
            // The caller waits until the work is done, so it sees its results.
            const auto done = [&handOver] {
                std::lock_guard lock(handOver->mutex);
                handOver->state = TState::Done;
                handOver->changed.notify_all();
            };
            try {
                work();
            } catch (const std::exception &e) {
                // Nothing crosses the event loop; the waiting caller goes on.
                qWarning("Work handed to the GUI thread failed: %s", e.what());
            }
            done();
        },
        Qt::QueuedConnection);

    std::unique_lock lock(handOver->mutex);
    while (handOver->state != TState::Done) {
        if (handOver->state == TState::Pending &&
            (KOBUGuiThread::ClosingDown() || QThread::currentThread()->isInterruptionRequested())) {
            handOver->state = TState::Abandoned;
            return false;
        }
        handOver->changed.wait_for(lock, kSlice);
    }
    return true;
}
