#include "KOBUPersistancySyncServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSyncClient)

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

bool TKOBUPersistancyHandlerSync::SaveModel(TKOBUModelBase *aModel, const TKOBUSyncArgs &Args)
{
    // An unloaded model must never overwrite what the server holds.
    if (!aModel || aModel->Status() == TKOBUModelStatus::vmsUnknown)
        return false;
    if (!FSyncClientController->ClientConnect())
        return false;
    bool delivered = false;
    FSyncClientController->SyncServerReq(QStringLiteral("KOBUSAVEMODEL"), Args, &delivered);
    return delivered;
}

bool TKOBUPersistancyHandlerSync::LoadModel(TKOBUModelBase *aModel, const QString &aKey,
                                            const QString &aTyp, int aLV,
                                            const QString &aProgVersion)
{
    if (!aModel)
        return false;
    if (aModel->Status() != TKOBUModelStatus::vmsUnknown)
        return aModel->Status() == TKOBUModelStatus::vmsLoaded;
    if (!FSyncClientController->ClientConnect())
        return false;
    const QString func = QStringLiteral("KOBUMODEL");
    const QString answer =
        FSyncClientController->SyncServerReq(func, {aKey, aTyp, aLV, aProgVersion});
    const TAnswer obj = answerObject(func, answer);
    if (!obj.IsObject)
        return false;
    aModel->SetAsJSON(obj.Object);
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
    return FSyncClientController->SyncServerReq(QStringLiteral("KOBUSEARCHO"), {aSearchString});
}

QString TKOBUPersistancyHandlerSync::SepaFillFromIBAN(const QString &aIBAN, QString &aBic,
                                                      QString &aBank)
{
    if (!FSyncClientController->ClientConnect())
        return QString();
    const QString func = QStringLiteral("KOBUSEPA");
    const TAnswer obj = answerObject(func, FSyncClientController->SyncServerReq(func, {aIBAN}));
    if (obj.Broken)
        return IncompleteAnswerText();
    if (!obj.IsObject)
        return QString();
    const std::optional<QString> result = member(obj.Object, QStringLiteral("Result"));
    const std::optional<QString> bic = member(obj.Object, QStringLiteral("BIC"));
    const std::optional<QString> bank = member(obj.Object, QStringLiteral("Bank"));
    // An empty result would say the IBAN is valid: a broken answer must not.
    if (!result || !bic || !bank) {
        logMissing(func, !result ? QStringLiteral("Result")
                                 : (!bic ? QStringLiteral("BIC") : QStringLiteral("Bank")));
        return IncompleteAnswerText();
    }
    aBic = *bic;
    aBank = *bank;
    return *result;
}

QString TKOBUPersistancyHandlerSync::SepaCheckBIC(const QString &aBIC)
{
    if (!FSyncClientController->ClientConnect())
        return QString();
    return FSyncClientController->SyncServerReq(QStringLiteral("KOBUBIC"), {aBIC});
}

QString TKOBUPersistancyHandlerSync::NeOnAuthenticate(const QString &aUser, const QString &aPWD,
                                                      QString &aMessage)
{
    const QString failed = QStringLiteral("error");
    aMessage = NoConnectionText();
    if (!FSyncClientController->ClientConnect())
        return failed;
    const QString func = QStringLiteral("KOBUAUTHENTICATE");
    const TAnswer obj =
        answerObject(func, FSyncClientController->SyncServerReq(func, {aUser, aPWD}));
    if (obj.Broken)
        aMessage = IncompleteAnswerText();
    if (!obj.IsObject)
        return failed;
    const std::optional<QString> status = member(obj.Object, QStringLiteral("status"));
    const std::optional<QString> msg = member(obj.Object, QStringLiteral("msg"));
    if (!status || !msg) {
        logMissing(func, !status ? QStringLiteral("status") : QStringLiteral("msg"));
        aMessage = IncompleteAnswerText();
        return failed;
    }
    aMessage = *msg;
    return *status;
}
