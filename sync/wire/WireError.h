#pragma once

#include <QString>

#include <exception>

// The wire library's own error: a malformed message, an envelope that cannot be
// opened, a value that has no encoding. The text is English and technical; the
// sync client passes it on to the user unchanged.
class EWireError : public std::exception
{
public:
    explicit EWireError(QString aMessage)
        : fMessage(std::move(aMessage))
        , fUtf8(fMessage.toUtf8())
    {}

    const QString &Message() const noexcept { return fMessage; }
    const char *what() const noexcept override { return fUtf8.constData(); }

private:
    QString fMessage;
    QByteArray fUtf8;
};

// An exception message sent by the other side (message type 0x01): the remote
// error's class name and its text.
class ERORemoteException : public EWireError
{
public:
    ERORemoteException(QString aClassName, QString aMessage)
        : EWireError(std::move(aMessage))
        , fClassName(std::move(aClassName))
    {}

    const QString &ClassName() const noexcept { return fClassName; }

private:
    QString fClassName;
};
