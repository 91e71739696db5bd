#pragma once

#include <QString>

#include <exception>

// The one exception type of the program: carries a user-visible (German) text.
// Code that "raises an error with the text ..." throws this; module and view edges
// and every thread boundary catch it and show the text.
class EKOBUError : public std::exception
{
public:
    explicit EKOBUError(QString aMessage)
        : fMessage(std::move(aMessage))
        , fUtf8(fMessage.toUtf8())
    {}

    const QString &Message() const noexcept { return fMessage; }
    const char *what() const noexcept override { return fUtf8.constData(); }

private:
    QString fMessage;
    QByteArray fUtf8;
};

// The text of any error: an EKOBUError's own message, else what() as UTF-8.
inline QString errorText(const std::exception &e)
{
    if (const auto *k = dynamic_cast<const EKOBUError *>(&e))
        return k->Message();
    return QString::fromUtf8(e.what());
}
