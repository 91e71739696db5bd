#include "HvkJSONObjects.h"
#include "KOBUDlgMain.h"
#include "KOBUFrameRegistration.h"
#include "KOBUGuiThread.h"
#include "KOBUSyncMessageRouting.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QObject::connect(&app, &QCoreApplication::aboutToQuit,
                     [] { KOBUGuiThread::SetClosingDown(true); });
    RegisterContactModels();
    RegisterFrames();
    RouteSyncMessagesToDialogs();
    TKOBUMainDlg mainDlg;
    mainDlg.showMaximized();
    return app.exec();
}
