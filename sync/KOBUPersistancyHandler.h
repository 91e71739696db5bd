#pragma once

#include "KOBUDateTime.h"
#include "KOBUModelsBase.h"

#include <QString>

#include <optional>

// What the authentication service answered.
struct TKOBUAuthentication
{
    // False when there was no answer to judge: no connection, or an answer that is
    // incomplete or not JSON. Status is then "error" and Msg says why.
    bool Answered = false;
    QString Status;
    QString Msg;
};

// What the IBAN look-up answered. Not Answered: nothing was checked (no connection,
// date mismatch, transport error, or an answer that is no complete object).
struct TKOBUIBANCheck
{
    bool Answered = false;
    // Empty: valid and the bank found; "LAND": valid, nothing more known; else a complaint.
    QString Result;
    QString BIC;
    QString Bank;
};

// What the BIC check answered. Not Answered: nothing was checked.
struct TKOBUBICCheck
{
    bool Answered = false;
    // Empty: the BIC is valid.
    QString Complaint;
};

// How modules load and save models: the sync server and the local disk each have a
// handler of this kind. The base answers as a handler that can do nothing.
class TKOBUModelPersistancyHandler
{
public:
    explicit TKOBUModelPersistancyHandler(const QString &AUser);
    virtual ~TKOBUModelPersistancyHandler();
    TKOBUModelPersistancyHandler(const TKOBUModelPersistancyHandler &) = delete;
    TKOBUModelPersistancyHandler &operator=(const TKOBUModelPersistancyHandler &) = delete;

    const QString &User() const { return FUser; }
    void SetUser(const QString &aUser) { FUser = aUser; }

    // Stores aModel; Args are the sync arguments (empty for a local save). True when
    // the model really was stored (locally) or delivered (remotely).
    virtual bool SaveModel(TKOBUModelBase *aModel, const TKOBUSyncArgs &Args);
    // Fills aModel from storage. aLV is the regional body's number or -1.
    virtual bool LoadModel(TKOBUModelBase *aModel, const QString &aKey, const QString &aTyp,
                           int aLV, const QString &aProgVersion);
    virtual bool ModelExists(const QString &aKey, const QString &aTyp, TDateTime &Changed);
    virtual QString SearchOfficials(const QString &aSearchString);
    virtual QString SepaFillFromIBAN(const QString &aIBAN, QString &aBic, QString &aBank);
    virtual QString SepaCheckBIC(const QString &aBIC);
    virtual QString NeOnAuthenticate(const QString &aUser, const QString &aPWD, QString &aMessage);
    virtual void SaveSettings(TKOBUModelBase *aModel);
    // NeOnAuthenticate, telling a missing or incomplete answer apart from a refusal.
    // The base counts whatever NeOnAuthenticate returns as an answer.
    virtual TKOBUAuthentication Authenticate(const QString &aUser, const QString &aPWD);
    // The JSON text of a model as storage holds it, without touching any model (the
    // login thread fetches with it); nothing when there is none. The base has none.
    virtual std::optional<QString> FetchModelJSON(const QString &aKey, const QString &aTyp, int aLV,
                                                  const QString &aProgVersion);
    // The bank look-ups in answered form; the base answers nothing.
    virtual TKOBUIBANCheck CheckIBAN(const QString &aIBAN);
    virtual TKOBUBICCheck CheckBIC(const QString &aBIC);

    // The answer of the service calls of a handler that offers none.
    static QString NoHandlerText();

private:
    QString FUser;
};
