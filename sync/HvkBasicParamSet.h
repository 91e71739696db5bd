#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class TValueList;

// Named text values from the program's command line or from a command string.
// An argument "/name=value" (slash form) or "-name=value" (dash form) stores value
// under name; names are lower-cased when read and found again in any case, the
// value is everything after the first "=", and a later argument with the same name
// wins. An argument without "=" stores an empty value under the empty name.
class THvBasicParamSet
{
public:
    THvBasicParamSet();
    ~THvBasicParamSet();
    THvBasicParamSet(const THvBasicParamSet &) = delete;
    THvBasicParamSet &operator=(const THvBasicParamSet &) = delete;

    // This process's arguments (the program's path is not one), slash or dash form.
    void SetFromCmdLine();
    void SetFromCmdLine4Service();
    // The given arguments, from the first to the last.
    void SetFromArguments(const QStringList &aArguments, QChar aPrefix = QLatin1Char('/'));
    // Blanks separate the arguments; a quoted item may hold ";" and loses its quotes.
    void SetFromCmdString(const QString &cmd);
    void SetFromCmdString4Service(const QString &cmd);

    bool GetValueSpecified(const QString &token) const;
    // Empty when the name is absent.
    QString GetValue(const QString &token) const;
    QString GetValueDef(const QString &token, const QString &def) const;
    void SetValue(const QString &token, const QString &Value);

private:
    void addArgument(const QString &aArgument, QChar aPrefix);
    void setFromString(const QString &aCmd, QChar aPrefix);

    std::unique_ptr<TValueList> fList;
};
