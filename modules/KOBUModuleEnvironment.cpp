/*
 * Logs a user in and builds the top of the module tree on the environment model that comes back.
 * Login has two halves: FetchLoginData asks the handler and collects the answers in a
 * TKOBULoginFetch without touching the module, and ApplyLoginData then moves them into the
 * module's own model. A login that does not end in vleOK leaves that model marked as never loaded
 * and without shows. The projects, settings and info modules work on parts of the environment
 * model without owning them, so the model must outlive them.
 */
#include "KOBUModuleEnvironment.h"

#include "KOBUAppInfo.h"
#include "KOBUError.h"
#include "KOBUModelEnvironment.h"
#include "KOBUModelTournament.h"
#include "KOBUModuleProject.h"
#include "KOBUModulesLogging.h"
#include "KOBUPersistancyHandler.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <exception>

namespace {

// Text that is not valid JSON, or whose top level is not an object, gives an empty object instead
// of an error.
QJsonObject parsedObject(const QString &aJson)
{
    return QJsonDocument::fromJson(aJson.toUtf8()).object();
}

// The keys of the show templates of every new show, in list and dictionary order.
QStringList templateKeysOfNewShows(TKOBUModelEnvironment &aEnv)
{
    // A template used by two new shows appears twice in this list; FetchLoginData skips the
    // repeats.
    QStringList keys;
    const TKOBUModelList<TKOBUModelProjectHeader> &headers = aEnv.ModelProjects()->ProjectList();
    for (int i = 0; i < headers.Count(); ++i) {
        TKOBUModelProjectHeader *header = headers.Item(i);
        if (header->ProjectStatus() == TKOBURegStatus::vrsNew)
            keys += header->ProjectData()->TemplatesT().Keys();
    }
    return keys;
}

} // namespace

// Settings and info are not made here but by the first CreateSubModules. The empty key marks the
// main model of each module.
TKOBUModuleEnvironment::TKOBUModuleEnvironment(TKOBUModuleBase *AController)
    : TKOBUModuleBase(AController)
    , fEnvModel(std::make_unique<TKOBUModelEnvironment>())
    , fProjects(std::make_unique<TKOBUModuleProjects>(this))
{
    Models().AddOrSetValue(QString(), fEnvModel.get());
    fProjects->Models().AddOrSetValue(QString(), fEnvModel->ModelProjects());
}

TKOBUModuleEnvironment::~TKOBUModuleEnvironment()
{
    // The sub modules refer to models of the environment model: they go first.
    ClearSubModules();
    // The explicit resets fix the order of destruction, whatever the order of the members. The
    // base's own entry for the environment model is a weak pointer and simply reads as none
    // afterwards.
    fProjects.reset();
    fInfo.reset();
    FSettings.reset();
    fEnvModel.reset();
}

void TKOBUModuleEnvironment::CreateSubModules()
{
    // The shows first, then settings and info.
    ClearSubModules();
    // Settings and info are made once and kept, so a repeated call rebuilds only the list and
    // pointers to these modules stay valid.
    if (!FSettings) {
        FSettings = std::make_unique<TKOBUModuleEnvironmentSettings>(this);
        FSettings->Models().AddOrSetValue(QString(), fEnvModel->ModelSettings());
    }
    if (!fInfo) {
        fInfo = std::make_unique<TKOBUModuleInfo>(this);
        fInfo->Models().AddOrSetValue(QString(), fEnvModel->ModelInfo());
    }
    AddSubModule(fProjects.get());
    AddSubModule(FSettings.get());
    AddSubModule(fInfo.get());
}

QString TKOBUModuleEnvironment::CategoriesToShow() const
{
    return QStringLiteral("Veranstaltungen;Einstellungen");
}

bool TKOBUModuleEnvironment::ShowBackButton() const
{
    return false;
}

// With vmsUnknown, SaveModel refuses to store the environment model over what is saved, unless its
// save has five arguments. Clearing the list also deletes the headers, which it owns, so pointers
// to them end here.
void TKOBUModuleEnvironment::forgetEnvironment()
{
    fEnvModel->SetStatus(TKOBUModelStatus::vmsUnknown);
    fEnvModel->ModelProjects()->ProjectList().Clear();
}

// Works only on its arguments and locals; the module's models stay as they are until
// ApplyLoginData. Returns before the end without an explicit Result (no handler, no answer, no
// environment) leave it as TKOBULoginFetch initialises it.
TKOBULoginFetch TKOBUModuleEnvironment::FetchLoginData(TKOBUModelPersistancyHandler *aHandler,
                                                       const QString &aUser,
                                                       const QString &aPassword)
{
    TKOBULoginFetch fetch;
    fetch.User = aUser;
    fetch.Password = aPassword;
    try {
        if (!aHandler) {
            fetch.Msg = TKOBUModelPersistancyHandler::NoHandlerText();
            return fetch;
        }
        // The server serves a user's environment only to a session that has logged in,
        // so the authentication comes first.
        const TKOBUAuthentication auth = aHandler->Authenticate(aUser, aPassword);
        // Kept after a successful login too, because applyLoginData reads the admin state from
        // this text.
        fetch.Msg = auth.Msg;
        if (!auth.Answered)
            return fetch;
        // Upper-casing lets "ok" and "Ok" pass as well; any other status of an answered request
        // counts as bad credentials.
        if (auth.Status.toUpper() != QStringLiteral("OK")) {
            fetch.Result = TKOBULoginError::vleBadCredentials;
            return fetch;
        }
        // A model of this thread's own, only to find the templates to fetch.
        TKOBUModelEnvironment env;
        fetch.Environment = aHandler->FetchModelJSON(aUser, env.Typ(), -1, KOBUProgramVersion());
        if (!fetch.Environment)
            return fetch;
        env.SetAsJSON(parsedObject(*fetch.Environment));
        // Keys A, B, A lead to two fetches. A fetch that brings nothing is stored as an empty
        // value, so it is not repeated for the next show either.
        for (const QString &key : templateKeysOfNewShows(env)) {
            if (!fetch.Templates.contains(key))
                fetch.Templates.insert(
                    key, aHandler->FetchModelJSON(key, QStringLiteral("CTOU"), -1, QString()));
        }
        // vleOK means only that the fetching went through: templates may still be empty, and an
        // error reported inside the environment itself is found later, through LoadError in
        // applyLoginData.
        fetch.Result = TKOBULoginError::vleOK;
    } catch (const std::exception &e) {
        // A throw while fetching a template fails the whole login, even though Environment is
        // already filled: applyLoginData goes by Result and does not read it.
        fetch.Result = TKOBULoginError::vleUnknown;
        fetch.Msg = errorText(e);
        fetch.AnswerError = fetch.Msg;
    } catch (...) {
        fetch.Result = TKOBULoginError::vleUnknown;
        fetch.Msg = QStringLiteral("Unbekannter Fehler bei der Anmeldung.");
        fetch.AnswerError = fetch.Msg;
    }
    return fetch;
}

// Wraps applyLoginData so that a standard exception while reading becomes vleUnknown with its text
// in msg and AnswerError.
TKOBULoginError TKOBUModuleEnvironment::ApplyLoginData(const TKOBULoginFetch &aFetch)
{
    TKOBULoginError result = TKOBULoginError::vleUnknown;
    try {
        result = applyLoginData(aFetch);
    } catch (const std::exception &e) {
        msg = errorText(e);
        AnswerError = msg;
        result = TKOBULoginError::vleUnknown;
    }
    // Covers the exception case too, where the model may have been read only in part.
    if (result != TKOBULoginError::vleOK)
        forgetEnvironment();
    if (result == TKOBULoginError::vleUnknown)
        qCInfo(lcModules).noquote()
            << "login ended without a result:" << (AnswerError.isEmpty() ? msg : AnswerError);
    return result;
}

TKOBULoginError TKOBUModuleEnvironment::applyLoginData(const TKOBULoginFetch &aFetch)
{
    Passwort = aFetch.Password;
    msg = aFetch.Msg;
    AnswerError = aFetch.AnswerError;
    fEnvModel->UserID = aFetch.User;
    fEnvModel->Password = aFetch.Password;
    // Reset before any check, so a failed login after an admin's does not keep the admin state;
    // only the branch without a LoadError can set it again.
    fEnvModel->IsAdmin = false;
    // A fetch marked vleOK but without an environment becomes vleUnknown; any other result is
    // passed on unchanged. The user, password and messages above are set in either case.
    if (aFetch.Result != TKOBULoginError::vleOK || !aFetch.Environment)
        return aFetch.Result == TKOBULoginError::vleOK ? TKOBULoginError::vleUnknown
                                                       : aFetch.Result;

    // A model read before (a login that failed after it) is read again from scratch.
    fEnvModel->ModelProjects()->ProjectList().Clear();
    fEnvModel->SetAsJSON(parsedObject(*aFetch.Environment));
    fEnvModel->SetStatus(TKOBUModelStatus::vmsLoaded);
    // Each header carries its own status. Where a header is the model to store, SaveModel would
    // count it as NotSent if it were still vmsUnknown, except for a save with five arguments.
    TKOBUModelList<TKOBUModelProjectHeader> &headers = fEnvModel->ModelProjects()->ProjectList();
    for (int i = 0; i < headers.Count(); ++i)
        headers.Item(i)->SetStatus(TKOBUModelStatus::vmsLoaded);

    // What the reader took in spite of it (a missing key, an unknown state) is noted.
    if (const QString report = fEnvModel->ReadReport(); !report.isEmpty())
        qCWarning(lcModules).noquote() << "environment read with notes:" << report;

    TKOBULoginError result = TKOBULoginError::vleOK;
    if (!fEnvModel->LoadError.isEmpty()) {
        // Copied before LoadError is cleared, as the comparison below still needs it; clearing
        // keeps the old error from being taken for one of the next login.
        const QString error = fEnvModel->LoadError;
        fEnvModel->SetStatus(TKOBUModelStatus::vmsUnknown);
        fEnvModel->LoadError.clear();
        if (error == QStringLiteral("noUser")) {
            result = TKOBULoginError::vleNoUser;
        } else {
            // The text of an error other than "noUser" goes to AnswerError, which ApplyLoginData
            // prefers over msg when it logs the failure.
            result = TKOBULoginError::vleUnknown;
            AnswerError = error;
        }
    } else {
        // The comparison is exact, including case, unlike that of the login status.
        fEnvModel->IsAdmin = msg == QStringLiteral("Admin-Login");
    }
    applyTemplatesOfNewShows(aFetch.Templates);
    return result;
}

TKOBULoginError TKOBUModuleEnvironment::LoadDataFromHandler(const QString &aUser,
                                                            const QString &aPassword)
{
    // Both halves run one after the other in the calling thread, which therefore waits for every
    // request to the handler.
    return ApplyLoginData(FetchLoginData(GetPersistancyHandler(), aUser, aPassword));
}

void TKOBUModuleEnvironment::applyTemplatesOfNewShows(
    const QHash<QString, std::optional<QString>> &aTemplates)
{
    const TKOBUModelList<TKOBUModelProjectHeader> &headers =
        fEnvModel->ModelProjects()->ProjectList();
    for (int i = 0; i < headers.Count(); ++i) {
        TKOBUModelProjectHeader *header = headers.Item(i);
        // The same condition as in templateKeysOfNewShows; the two must stay alike, or shows would
        // get templates that were never fetched.
        if (header->ProjectStatus() != TKOBURegStatus::vrsNew)
            continue;
        TKOBUModelProject *project = header->ProjectData();
        for (const QString &key : project->TemplatesT().Keys()) {
            // With templates A fetched and B not, A is filled and marked vmsLoaded, while B
            // becomes an empty model without that mark. An unknown key and a fetch without a
            // result look the same here, as both give an empty optional.
            auto show = std::make_unique<THvkKobuTournamentData>(project);
            // Kept whether it loaded or not: the project view offers what is there.
            if (const std::optional<QString> json = aTemplates.value(key)) {
                show->SetAsJSON(parsedObject(*json));
                show->SetStatus(TKOBUModelStatus::vmsLoaded);
            }
            project->SetTemplateT(key, std::move(show));
        }
    }
}

QObject *TKOBUModuleEnvironment::EnvModelObject() const
{
    return fEnvModel.get();
}

QObject *TKOBUModuleEnvironment::ProjectsObject() const
{
    return fProjects.get();
}

// Null until CreateSubModules has run for the first time; the same holds for InfoObject.
QObject *TKOBUModuleEnvironment::SettingsObject() const
{
    return FSettings.get();
}

QObject *TKOBUModuleEnvironment::InfoObject() const
{
    return fInfo.get();
}

// ---- settings and info

QString TKOBUModuleEnvironmentSettings::GetTitle() const
{
    return QStringLiteral("Einstellungen");
}

QString TKOBUModuleEnvironmentSettings::Category() const
{
    return QStringLiteral("Einstellungen");
}

bool TKOBUModuleEnvironmentSettings::ShowBackButton() const
{
    return false;
}

QString TKOBUModuleEnvironmentSettings::UserName() const
{
    // The cast gives null both without a controller and for one of another class, so the fallback
    // text covers the two cases.
    if (const auto *env = qobject_cast<const TKOBUModuleEnvironment *>(Controller()))
        return env->EnvModel()->GetUserID();
    return QStringLiteral("keine Username");
}

QString TKOBUModuleInfo::GetTitle() const
{
    return QStringLiteral("Info");
}

// The same category as the settings module, so both fall under the second name in CategoriesToShow
// of the environment module.
QString TKOBUModuleInfo::Category() const
{
    return QStringLiteral("Einstellungen");
}
