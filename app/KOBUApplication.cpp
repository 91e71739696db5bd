/*
 * Passes events on to Qt and hands what their handlers throw to the crash reporter; such an event
 * counts as unhandled.
 */
#include "KOBUApplication.h"

#include "KOBUCrashReport.h"

#include <exception>

TKOBUApplication::TKOBUApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{}

bool TKOBUApplication::notify(QObject *aReceiver, QEvent *aEvent)
{
    try {
        return QApplication::notify(aReceiver, aEvent);
    } catch (...) {
        KOBUCrashReports::Report(std::current_exception());
    }
    return false;
}
