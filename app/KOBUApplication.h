#pragma once

#include <QApplication>

// The program's application object. It is the last line of defence: an exception that
// escapes a slot or an event handler is caught where Qt delivers the event and becomes
// a crash report (KOBUCrashReports), and the program keeps running.
class TKOBUApplication : public QApplication
{
    Q_OBJECT

public:
    TKOBUApplication(int &argc, char **argv);

    bool notify(QObject *aReceiver, QEvent *aEvent) override;
};
