/*
 * Supplies the behaviour of a handler with no storage behind it: saves and loads report failure,
 * fetches and bank checks stay unanswered, and the service calls that return text give one fixed
 * text. Derived handlers override what they can do and inherit the rest.
 */
#include "KOBUPersistancyHandler.h"

TKOBUModelPersistancyHandler::TKOBUModelPersistancyHandler(const QString &AUser)
    : FUser(AUser)
{}

TKOBUModelPersistancyHandler::~TKOBUModelPersistancyHandler() = default;

QString TKOBUModelPersistancyHandler::NoHandlerText()
{
    return QStringLiteral("this should never be shown: no Persistancy Handler defined");
}

bool TKOBUModelPersistancyHandler::SaveModel(TKOBUModelBase *, const TKOBUSyncArgs &)
{
    return false;
}

bool TKOBUModelPersistancyHandler::LoadModel(TKOBUModelBase *, const QString &, const QString &,
                                             int, const QString &)
{
    return false;
}

// Unlike the load and save defaults this one says yes, and Changed keeps the caller's value.
bool TKOBUModelPersistancyHandler::ModelExists(const QString &, const QString &, TDateTime &)
{
    return true;
}

QString TKOBUModelPersistancyHandler::SearchOfficials(const QString &)
{
    return NoHandlerText();
}

QString TKOBUModelPersistancyHandler::SepaFillFromIBAN(const QString &, QString &, QString &)
{
    return NoHandlerText();
}

QString TKOBUModelPersistancyHandler::SepaCheckBIC(const QString &)
{
    return NoHandlerText();
}

QString TKOBUModelPersistancyHandler::NeOnAuthenticate(const QString &, const QString &,
                                                       QString &aMessage)
{
    aMessage = NoHandlerText();
    return QStringLiteral("error");
}

void TKOBUModelPersistancyHandler::SaveSettings(TKOBUModelBase *) {}

TKOBUAuthentication TKOBUModelPersistancyHandler::Authenticate(const QString &aUser,
                                                               const QString &aPWD)
{
    // Built on the virtual NeOnAuthenticate, so overriding that one is enough to feed this method
    // too. An override of NeOnAuthenticate that itself calls Authenticate must come with its own
    // Authenticate, or the two would call each other without end.
    TKOBUAuthentication result;
    result.Status = NeOnAuthenticate(aUser, aPWD, result.Msg);
    result.Answered = true;
    return result;
}

std::optional<QString>
TKOBUModelPersistancyHandler::FetchModelJSON(const QString &, const QString &, int, const QString &)
{
    return std::nullopt;
}

TKOBUIBANCheck TKOBUModelPersistancyHandler::CheckIBAN(const QString &)
{
    // Answered is false here, so the empty Result must not be read as "valid".
    return {};
}

TKOBUBICCheck TKOBUModelPersistancyHandler::CheckBIC(const QString &)
{
    return {};
}
