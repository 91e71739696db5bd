#include "KOBUApplication.h"

#include "KOBUAppLogging.h"
#include "KOBUDlgMessage.h"
#include "KOBUError.h"

#include <atomic>
#include <exception>

namespace {

// True while the message about an uncaught error is open. Objects of worker threads
// report here too (their message waits for the GUI thread).
std::atomic<bool> gReporting = false;

} // namespace

TKOBUApplication::TKOBUApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{}

bool TKOBUApplication::notify(QObject *aReceiver, QEvent *aEvent)
{
    try {
        return QApplication::notify(aReceiver, aEvent);
    } catch (const std::exception &e) {
        ReportUnexpectedError(errorText(e));
    } catch (...) {
        ReportUnexpectedError(QStringLiteral("Unbekannter Fehler"));
    }
    return false;
}

QString TKOBUApplication::UnexpectedErrorText(const QString &aMessage)
{
    return QStringLiteral("Es ist ein unerwarteter Fehler aufgetreten:\r\n") + aMessage +
           QStringLiteral("\r\n\r\nKOBU arbeitet weiter. Bitte prüfen Sie Ihre letzte Eingabe.");
}

bool TKOBUApplication::ReportUnexpectedError(const QString &aMessage)
{
    qCCritical(lcApp).noquote() << "uncaught error:" << aMessage;
    if (gReporting.exchange(true))
        return false;
    try {
        ShowMsgDlg(UnexpectedErrorText(aMessage), false, QStringLiteral("Fehler..."));
    } catch (const std::exception &e) {
        qCCritical(lcApp).noquote() << "the error could not be shown:" << errorText(e);
    }
    gReporting = false;
    return true;
}
