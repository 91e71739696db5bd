#pragma once

#include <QApplication>
#include <QString>

// The program's application object. It is the last line of defence: an exception that
// escapes a slot or an event handler is caught where Qt delivers the event, shown to the
// user, and the program keeps running.
class TKOBUApplication : public QApplication
{
    Q_OBJECT

public:
    TKOBUApplication(int &argc, char **argv);

    bool notify(QObject *aReceiver, QEvent *aEvent) override;

    // Shows an error that nothing else caught ("Fehler..." with aMessage). While such a
    // message is open, further errors are only logged, so a failing timer or repaint
    // cannot pile up dialogs. Returns whether the message was shown.
    static bool ReportUnexpectedError(const QString &aMessage);
    // The text ReportUnexpectedError shows for aMessage.
    static QString UnexpectedErrorText(const QString &aMessage);
};
