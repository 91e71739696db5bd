/*
 * Turns model and service requests into named calls to the sync server and its text answers back
 * into results. All requests go through the one controller, which must connect before anything is
 * sent; when it can't, the method returns its own failure value. Where an object is expected,
 * answerObject sorts out unusable answers and member reads single values from it. CheckIBAN,
 * CheckBIC and Authenticate record whether the server answered at all; SepaFillFromIBAN,
 * SepaCheckBIC and NeOnAuthenticate wrap them for callers that expect plain text.
 */
#include "KOBUPersistancySyncServer.h"

#include "KOBUSyncClientLogging.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// An answer read as a JSON object.
struct TAnswer
{
    // No object: an error text (it never begins with "{") or "{}" (nothing there).
    bool IsObject = false;
    // Began like an object but is not valid JSON.
    bool Broken = false;
    QJsonObject Object;
};

// Has three outcomes: IsObject with the parsed object, Broken with a log entry, or neither flag
// for an empty answer, a text or "{}". The comparison is exact: an answer with a leading blank
// counts as text, while "{ }" parses and counts as an object without members.
TAnswer answerObject(const QString &aFunc, const QString &aAnswer)
{
    TAnswer answer;
    if (aAnswer.isEmpty() || !aAnswer.startsWith(QLatin1Char('{')) ||
        aAnswer == QLatin1String("{}"))
        return answer;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(aAnswer.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qCWarning(lcSyncClient).noquote()
            << QStringLiteral("The answer to %1 is not valid JSON: %2 at %3")
                   .arg(aFunc, error.errorString())
                   .arg(error.offset);
        answer.Broken = true;
        return answer;
    }
    answer.IsObject = true;
    answer.Object = doc.object();
    return answer;
}

// A member read as text; nothing when it is missing or not a plain value.
std::optional<QString> member(const QJsonObject &aObject, const QString &aKey)
{
    // A missing key gives an undefined value, which passes all the tests below and ends as
    // nothing, as do arrays and nested objects. A JSON null counts as present but empty, and true
    // becomes the text "true".
    const QJsonValue v = aObject.value(aKey);
    if (v.isString())
        return v.toString();
    if (v.isDouble() || v.isBool())
        return v.toVariant().toString();
    if (v.isNull())
        return QString();
    return std::nullopt;
}

void logMissing(const QString &aFunc, const QString &aKey)
{
    qCWarning(lcSyncClient).noquote()
        << QStringLiteral("The answer to %1 lacks \"%2\"").arg(aFunc, aKey);
}

} // namespace

// The handler owns the controller, and the pointer is set from here on, so the methods use it
// without a null check. The raw pointer from SyncClientController() is valid only while the
// handler lives.
TKOBUPersistancyHandlerSync::TKOBUPersistancyHandlerSync(
    const QString &AUser, std::unique_ptr<TKOBUSyncClientController> aController)
    : TKOBUModelPersistancyHandler(AUser)
    , FSyncClientController(aController ? std::move(aController)
                                        : std::make_unique<TKOBUSyncClientController>())
{}

TKOBUPersistancyHandlerSync::~TKOBUPersistancyHandlerSync() = default;

QString TKOBUPersistancyHandlerSync::NoConnectionText()
{
    return QStringLiteral("keine Verbindung zu Nennung-Online!");
}

QString TKOBUPersistancyHandlerSync::IncompleteAnswerText()
{
    return QStringLiteral("Die Antwort des Servers ist unvollständig. Bitte versuchen Sie es "
                          "später noch einmal.");
}

QString TKOBUPersistancyHandlerSync::IBANNotCheckedText()
{
    return QStringLiteral("Die IBAN konnte nicht geprüft werden (keine Antwort vom KOBU-Server).");
}

QString TKOBUPersistancyHandlerSync::BICNotCheckedText()
{
    return QStringLiteral("Die BIC konnte nicht geprüft werden (keine Antwort vom KOBU-Server).");
}

bool TKOBUPersistancyHandlerSync::SaveModel(TKOBUModelBase *aModel, const TKOBUSyncArgs &Args)
{
    // An unloaded model must never overwrite what the server holds; a header's status
    // save carries no model data and always goes.
    const bool headerStatus = Args.size() == 5;
    // The argument count alone decides whether the status matters. A null model is refused in both
    // cases, even though a header's status save reads nothing from it.
    if (!aModel || (!headerStatus && aModel->Status() == TKOBUModelStatus::vmsUnknown))
        return false;
    if (!FSyncClientController->ClientConnect())
        return false;
    bool delivered = false;
    // The answer text is dropped; only the delivered flag counts. It starts as false so that a
    // call which doesn't set it is reported as a failure.
    FSyncClientController->SyncServerReq(QStringLiteral("KOBUSAVEMODEL"), Args, &delivered);
    return delivered;
}

std::optional<QString> TKOBUPersistancyHandlerSync::FetchModelJSON(const QString &aKey,
                                                                   const QString &aTyp, int aLV,
                                                                   const QString &aProgVersion)
{
    if (!FSyncClientController->ClientConnect())
        return std::nullopt;
    const QString func = QStringLiteral("KOBUMODEL");
    const QString answer =
        FSyncClientController->SyncServerReq(func, {aKey, aTyp, aLV, aProgVersion});
    // The parse serves only as a check. The caller gets the text as it arrived and parses it again
    // where it needs the object.
    if (!answerObject(func, answer).IsObject)
        return std::nullopt;
    return answer;
}

bool TKOBUPersistancyHandlerSync::LoadModel(TKOBUModelBase *aModel, const QString &aKey,
                                            const QString &aTyp, int aLV,
                                            const QString &aProgVersion)
{
    if (!aModel)
        return false;
    // A loaded model returns true without a request, and a new or saved one returns false, so this
    // method never replaces its content. To load again, the status must first go back to
    // vmsUnknown.
    if (aModel->Status() != TKOBUModelStatus::vmsUnknown)
        return aModel->Status() == TKOBUModelStatus::vmsLoaded;
    const std::optional<QString> json = FetchModelJSON(aKey, aTyp, aLV, aProgVersion);
    if (!json)
        return false;
    // No parse error is handled here because FetchModelJSON has already accepted the same text. If
    // SetAsJSON throws, the exception reaches the caller and the status line below is not run.
    aModel->SetAsJSON(QJsonDocument::fromJson(json->toUtf8()).object());
    aModel->SetStatus(TKOBUModelStatus::vmsLoaded);
    return true;
}

bool TKOBUPersistancyHandlerSync::ModelExists(const QString &, const QString &, TDateTime &)
{
    return false;
}

QString TKOBUPersistancyHandlerSync::SearchOfficials(const QString &aSearchString)
{
    if (!FSyncClientController->ClientConnect())
        return QStringLiteral("{}");
    // The answer skips answerObject, so an error text reaches the caller unchanged and has to be
    // told apart from JSON there.
    return FSyncClientController->SyncServerReq(QStringLiteral("KOBUSEARCHO"), {aSearchString});
}

TKOBUIBANCheck TKOBUPersistancyHandlerSync::CheckIBAN(const QString &aIBAN)
{
    // Starts unanswered, and each early return below hands it out like that.
    TKOBUIBANCheck check;
    if (!FSyncClientController->ClientConnect())
        return check;
    const QString func = QStringLiteral("KOBUSEPA");
    const TAnswer obj = answerObject(func, FSyncClientController->SyncServerReq(func, {aIBAN}));
    if (!obj.IsObject)
        return check;
    const std::optional<QString> result = member(obj.Object, QStringLiteral("Result"));
    const std::optional<QString> bic = member(obj.Object, QStringLiteral("BIC"));
    const std::optional<QString> bank = member(obj.Object, QStringLiteral("Bank"));
    // An empty result would say the IBAN is valid: an incomplete answer must not.
    if (!result || !bic || !bank) {
        logMissing(func, !result ? QStringLiteral("Result")
                                 : (!bic ? QStringLiteral("BIC") : QStringLiteral("Bank")));
        return check;
    }
    // Filled only once all three members are known to be there, so no half-filled check leaves
    // this method. {"Result":"","BIC":"X"} is logged as lacking "Bank" and stays unanswered; with
    // "Bank":null added it would be answered with an empty bank.
    check.Answered = true;
    check.Result = *result;
    check.BIC = *bic;
    check.Bank = *bank;
    return check;
}

TKOBUBICCheck TKOBUPersistancyHandlerSync::CheckBIC(const QString &aBIC)
{
    TKOBUBICCheck check;
    if (!FSyncClientController->ClientConnect())
        return check;
    // An empty answer means a valid BIC, so the text can't show whether the call worked. Without
    // this flag, a failed call with an empty answer would pass for a valid BIC.
    bool delivered = false;
    const QString answer =
        FSyncClientController->SyncServerReq(QStringLiteral("KOBUBIC"), {aBIC}, &delivered);
    if (!delivered)
        return check;
    check.Answered = true;
    check.Complaint = answer;
    return check;
}

QString TKOBUPersistancyHandlerSync::SepaFillFromIBAN(const QString &aIBAN, QString &aBic,
                                                      QString &aBank)
{
    const TKOBUIBANCheck check = CheckIBAN(aIBAN);
    if (!check.Answered)
        return IBANNotCheckedText();
    // What was found fills in; an empty BIC or bank never wipes out a typed one.
    if (!check.BIC.isEmpty())
        aBic = check.BIC;
    if (!check.Bank.isEmpty())
        aBank = check.Bank;
    // Filling in doesn't depend on Result: a BIC or bank that arrives together with a complaint
    // has been taken over as well.
    return check.Result;
}

QString TKOBUPersistancyHandlerSync::SepaCheckBIC(const QString &aBIC)
{
    const TKOBUBICCheck check = CheckBIC(aBIC);
    // Empty is reserved for a valid BIC, so an unanswered check must return a text that is not
    // empty.
    return check.Answered ? check.Complaint : BICNotCheckedText();
}

QString TKOBUPersistancyHandlerSync::NeOnAuthenticate(const QString &aUser, const QString &aPWD,
                                                      QString &aMessage)
{
    // Here the text form wraps Authenticate, the reverse of the base class, so both overrides have
    // to stay together.
    const TKOBUAuthentication result = Authenticate(aUser, aPWD);
    aMessage = result.Msg;
    return result.Status;
}

TKOBUAuthentication TKOBUPersistancyHandlerSync::Authenticate(const QString &aUser,
                                                              const QString &aPWD)
{
    TKOBUAuthentication result;
    // The failure values come first and hold for each early return. An error text or "{}" keeps
    // NoConnectionText; broken JSON or a missing member changes only Msg.
    result.Status = QStringLiteral("error");
    result.Msg = NoConnectionText();
    if (!FSyncClientController->ClientConnect())
        return result;
    const QString func = QStringLiteral("KOBUAUTHENTICATE");
    const TAnswer obj =
        answerObject(func, FSyncClientController->SyncServerReq(func, {aUser, aPWD}));
    if (obj.Broken)
        result.Msg = IncompleteAnswerText();
    if (!obj.IsObject)
        return result;
    const std::optional<QString> status = member(obj.Object, QStringLiteral("status"));
    const std::optional<QString> msg = member(obj.Object, QStringLiteral("msg"));
    if (!status || !msg) {
        logMissing(func, !status ? QStringLiteral("status") : QStringLiteral("msg"));
        result.Msg = IncompleteAnswerText();
        return result;
    }
    // Answered says that the service replied, not that the login succeeded. Status is passed on
    // without being interpreted, so a refusal also arrives here with Answered true.
    result.Answered = true;
    result.Status = *status;
    result.Msg = *msg;
    return result;
}
