/*
 * Installs the terminate handler, registrations and message routes before the main window is
 * constructed, then runs the event loop.
 */
#include "HvkJSONObjects.h"
#include "KOBUApplication.h"
#include "KOBUCrashReport.h"
#include "KOBUDlgMain.h"
#include "KOBUFrameRegistration.h"
#include "KOBUGuiThread.h"
#include "KOBUSyncMessageRouting.h"

int main(int argc, char *argv[])
{
    TKOBUApplication app(argc, argv);
    KOBUCrashReports::InstallTerminateHandler();
    // Raised as the event loop ends, before mainDlg and app are destroyed.
    QObject::connect(&app, &QCoreApplication::aboutToQuit,
                     [] { KOBUGuiThread::SetClosingDown(true); });
    RegisterContactModels();
    RegisterFrames();
    RouteSyncMessagesToDialogs();
    RouteModuleMessagesToDialogs();
    TKOBUMainDlg mainDlg;
    mainDlg.showMaximized();
    return app.exec();
}
