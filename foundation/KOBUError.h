#pragma once

#include "KOBUStackTrace.h"

#include <QList>
#include <QString>

#include <array>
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
        , fStackDepth(KOBUStackTrace::Capture(fStack.data(), int(fStack.size())))
    {}

    const QString &Message() const noexcept { return fMessage; }
    const char *what() const noexcept override { return fUtf8.constData(); }
    // The return addresses where the error was made, innermost first (for crash reports).
    QList<const void *> Stack() const
    {
        return QList<const void *>(fStack.begin(), fStack.begin() + fStackDepth);
    }

private:
    QString fMessage;
    QByteArray fUtf8;
    std::array<void *, KOBUStackTrace::kMaxFrames> fStack{};
    int fStackDepth = 0;
};

// The text of any error: an EKOBUError's own message, else what() as UTF-8.
inline QString errorText(const std::exception &e)
{
    if (const auto *k = dynamic_cast<const EKOBUError *>(&e))
        return k->Message();
    return QString::fromUtf8(e.what());
}
