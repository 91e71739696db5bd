#include "HvkJSONObjects.h"
#include "KOBUDlgMain.h"
#include "KOBUFrameRegistration.h"
#include "KOBUSyncMessageRouting.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    RegisterContactModels();
    RegisterFrames();
    RouteSyncMessagesToDialogs();
    TKOBUMainDlg mainDlg;
    mainDlg.showMaximized();
    return app.exec();
}
