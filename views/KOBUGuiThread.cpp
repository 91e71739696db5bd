#include "KOBUGuiThread.h"

#include <QCoreApplication>
#include <QThread>

void RunOnGuiThread(std::function<void()> aWork, bool aWait)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        aWork();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(aWork),
                              aWait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}
