/*
 * Reads name=value arguments into one list, whether they come from the process, a caller's list or
 * a single command string. Each route ends in addArgument, which stores one pair; the getters then
 * look in the same list. Reading adds to what is already there and clears nothing, so sources can
 * be layered by calling the setters in rising order of priority.
 */
#include "HvkBasicParamSet.h"

#include "HvkBasicStringProcs.h"
#include "HvkBasicValues.h"
#include "KOBUText.h"

#include <QCoreApplication>

namespace {

constexpr QChar kSlash = QLatin1Char('/');
constexpr QChar kDash = QLatin1Char('-');

QStringList processArguments()
{
    // QCoreApplication::arguments() needs an application object; before one exists the result is
    // an empty list and no parameter gets set.
    if (!QCoreApplication::instance())
        return {};
    return QCoreApplication::arguments().mid(1);
}

} // namespace

THvBasicParamSet::THvBasicParamSet()
    : fList(std::make_unique<TValueList>())
{}

THvBasicParamSet::~THvBasicParamSet() = default;

void THvBasicParamSet::addArgument(const QString &aArgument, QChar aPrefix)
{
    QString arg = aArgument;
    // One prefix character goes at most: "//a=1" yields the name "/a", and "a=1" is accepted
    // without a prefix.
    if (arg.size() > 1 && arg.startsWith(aPrefix))
        arg.remove(0, 1);
    const qsizetype eq = arg.indexOf(QLatin1Char('='));
    if (eq < 0) {
        fList->SetStr(QString(), QString());
        return;
    }
    // "/Path=C:/x=1" stores "C:/x=1" under "path".
    fList->SetStr(KOBUText::Lower(arg.left(eq)), arg.mid(eq + 1));
}

void THvBasicParamSet::SetFromArguments(const QStringList &aArguments, QChar aPrefix)
{
    for (const QString &arg : aArguments)
        addArgument(arg, aPrefix);
}

void THvBasicParamSet::SetFromCmdLine()
{
    SetFromArguments(processArguments(), kSlash);
}

void THvBasicParamSet::SetFromCmdLine4Service()
{
    SetFromArguments(processArguments(), kDash);
}

void THvBasicParamSet::setFromString(const QString &aCmd, QChar aPrefix)
{
    const QChar sep = QLatin1Char('^');
    QString text = aCmd;
    // A "^" in the text separates arguments just as a blank does: "/a=1 /b=2" and "/a=1^/b=2" give
    // the same two fields.
    text.replace(QLatin1Char(' '), sep);
    const int count = FieldCount(text, sep);
    for (int i = 1; i <= count; ++i)
        addArgument(GetField(text, i, QString(), true, sep), aPrefix);
}

void THvBasicParamSet::SetFromCmdString(const QString &cmd)
{
    setFromString(cmd, kSlash);
}

void THvBasicParamSet::SetFromCmdString4Service(const QString &cmd)
{
    setFromString(cmd, kDash);
}

bool THvBasicParamSet::GetValueSpecified(const QString &token) const
{
    return fList->GetExist(token);
}

QString THvBasicParamSet::GetValue(const QString &token) const
{
    return GetValueDef(token, QString());
}

QString THvBasicParamSet::GetValueDef(const QString &token, const QString &def) const
{
    // The existence test keeps a name stored with an empty value apart from an absent one; only
    // the absent one yields def.
    return fList->GetExist(token) ? fList->GetStr(token) : def;
}

void THvBasicParamSet::SetValue(const QString &token, const QString &Value)
{
    fList->SetStr(token, Value);
}
