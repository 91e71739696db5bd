#pragma once

#include "KOBUPersistancyHandler.h"
#include "KOBUSyncClientController.h"

#include <memory>

// Loads and saves models on the sync server and offers its services (login against
// the federation's online entry system, officials search, bank checks). Every call
// connects first (host, port, date check) and sends nothing when that fails.
class TKOBUPersistancyHandlerSync : public TKOBUModelPersistancyHandler
{
public:
    // Without a controller a real one is created.
    explicit TKOBUPersistancyHandlerSync(
        const QString &AUser, std::unique_ptr<TKOBUSyncClientController> aController = {});
    ~TKOBUPersistancyHandlerSync() override;

    TKOBUSyncClientController *SyncClientController() const { return FSyncClientController.get(); }

    // Sends "KOBUSAVEMODEL" with Args as given. True when the server received it. A
    // model save (three arguments) of a model that was never loaded or created
    // (vmsUnknown) is not sent; a header's status save (five arguments) always is.
    bool SaveModel(TKOBUModelBase *aModel, const TKOBUSyncArgs &Args) override;
    // Only a model in status vmsUnknown is asked for ("KOBUMODEL"); for any other
    // status the answer is whether it is loaded. An answer that is not a JSON object
    // (an error text, "{}", broken JSON) leaves the model and its status as they were.
    bool LoadModel(TKOBUModelBase *aModel, const QString &aKey, const QString &aTyp, int aLV,
                   const QString &aProgVersion) override;
    // The server keeps no file times: always false, Changed untouched.
    bool ModelExists(const QString &aKey, const QString &aTyp, TDateTime &Changed) override;
    // The answer of "KOBUSEARCHO" as it is; "{}" without a connection.
    QString SearchOfficials(const QString &aSearchString) override;
    // CheckIBAN's Result; aBic and aBank take a found BIC and bank (an empty one
    // replaces nothing). Unanswered: IBANNotCheckedText, aBic and aBank unchanged.
    QString SepaFillFromIBAN(const QString &aIBAN, QString &aBic, QString &aBank) override;
    // CheckBIC's complaint (empty: the BIC is valid); unanswered: BICNotCheckedText.
    QString SepaCheckBIC(const QString &aBIC) override;
    // "KOBUSEPA": answered only for an object with "Result", "BIC" and "Bank".
    TKOBUIBANCheck CheckIBAN(const QString &aIBAN) override;
    // "KOBUBIC": answered when the call was delivered; the answer is the complaint.
    TKOBUBICCheck CheckBIC(const QString &aBIC) override;
    // "KOBUMODEL": the answer when it is a JSON object other than "{}".
    std::optional<QString> FetchModelJSON(const QString &aKey, const QString &aTyp, int aLV,
                                          const QString &aProgVersion) override;
    // The answer's "status" (aMessage its "msg"); "error" with a reason otherwise.
    QString NeOnAuthenticate(const QString &aUser, const QString &aPWD, QString &aMessage) override;
    // "KOBUAUTHENTICATE": Answered only when the answer is an object with "status" and
    // "msg"; otherwise Status "error" and Msg NoConnectionText or IncompleteAnswerText.
    TKOBUAuthentication Authenticate(const QString &aUser, const QString &aPWD) override;

    // The texts of failures.
    static QString NoConnectionText();
    static QString IncompleteAnswerText();
    static QString IBANNotCheckedText();
    static QString BICNotCheckedText();

private:
    std::unique_ptr<TKOBUSyncClientController> FSyncClientController;
};
