#pragma once

#include "KOBUError.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <functional>

// The server answered that the call needs a login its session no longer has.
class EKOBUNotLoggedIn : public EKOBUError
{
public:
    using EKOBUError::EKOBUError;
};

// Tells the sync client controller about the connection (a message, and whether
// the user is logged in).
using TInformationToControllerProc = std::function<void(const QString &AMessage, bool LoggedIn)>;

// What the sync client controller needs of a connection to the sync server:
// connect, and send a named request with arguments.
class THvSyncClientConnectorBase
{
public:
    virtual ~THvSyncClientConnectorBase() = default;

    // The binary data sent with the next request, and the server's binary answer.
    virtual QByteArray &GetRequestStream() = 0;
    virtual QByteArray &GetResultStream() = 0;
    virtual QString GetStdAddr() { return QString(); }
    virtual int GetStdPort() { return 0; }
    // Returns the server's date minus the client's date in whole days.
    virtual int Connect(const QString &aHost, int aPort) = 0;
    virtual bool AssureConnection() = 0;
    virtual int DisConnect() = 0;
    virtual bool IsConnected() = 0;
    virtual QVariant Request(const QString &aFunc, const QVariantList &Args) = 0;

    QByteArray &RequestStream() { return GetRequestStream(); }
    QByteArray &ResultStream() { return GetResultStream(); }
    QString StdAddr() { return GetStdAddr(); }
    int StdPort() { return GetStdPort(); }

    const TInformationToControllerProc &InfoProc() const { return FInfoProc; }
    void SetInfoProc(TInformationToControllerProc aProc) { FInfoProc = std::move(aProc); }

    // Calls the information procedure if one is set.
    void InformMe(const QString &AMessage, bool LoggedIn);

protected:
    TInformationToControllerProc FInfoProc;
};
