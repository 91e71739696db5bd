#include "KOBUDlgMain.h"
#include "KOBUFrameRegistration.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    RegisterFrames();
    TKOBUMainDlg mainDlg;
    mainDlg.showMaximized();
    return app.exec();
}
