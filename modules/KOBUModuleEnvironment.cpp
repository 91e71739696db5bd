#include "KOBUModuleEnvironment.h"

#include "KOBUAppInfo.h"
#include "KOBUError.h"
#include "KOBUModelEnvironment.h"
#include "KOBUModelTournament.h"
#include "KOBUPersistancyHandler.h"

#include <QLoggingCategory>
#include <QSet>
#include <QThread>

#include <exception>

Q_LOGGING_CATEGORY(lcModules, "kobu.modules", QtInfoMsg)

namespace {

// Models read on the login thread belong to that thread; once it ends they would take
// no more events. Hands every object below aRoot that the current thread owns (and
// that has no parent, which takes its children along) to aTarget.
void handOver(QObject *aRoot, QThread *aTarget)
{
    if (!aRoot || QThread::currentThread() == aTarget)
        return;
    QList<QObject *> pending{aRoot};
    QSet<QObject *> seen;
    while (!pending.isEmpty()) {
        QObject *o = pending.takeLast();
        if (!o || seen.contains(o))
            continue;
        seen.insert(o);
        pending += o->children();
        if (auto *model = qobject_cast<TKOBUModelBase *>(o)) {
            for (TKOBUModelBase *sub : model->Submodels())
                pending.append(sub);
        }
        if (auto *list = qobject_cast<THvkJSONArrayData *>(o)) {
            for (int i = 0; i < list->Count(); ++i)
                pending.append(list->ItemAt(i));
        }
        if (auto *header = qobject_cast<TKOBUModelProjectHeader *>(o))
            pending.append(header->ProjectData());
        if (auto *env = qobject_cast<TKOBUModelEnvironment *>(o)) {
            pending.append(env->ModelProjects());
            pending.append(&env->ModelProjects()->ProjectList());
            pending.append(env->ModelSettings());
            pending.append(env->ModelInfo());
        }
        if (o->thread() == QThread::currentThread() && !o->parent())
            o->moveToThread(aTarget);
    }
}

} // namespace

TKOBUModuleEnvironment::TKOBUModuleEnvironment(TKOBUModuleBase *AController)
    : TKOBUModuleBase(AController)
    , fEnvModel(std::make_unique<TKOBUModelEnvironment>())
{
    Models().AddOrSetValue(QString(), fEnvModel.get());
}

TKOBUModuleEnvironment::~TKOBUModuleEnvironment()
{
    // The sub modules refer to models of the environment model: they go first.
    ClearSubModules();
    fInfo.reset();
    FSettings.reset();
    fEnvModel.reset();
}

void TKOBUModuleEnvironment::CreateSubModules()
{
    // The shows are listed by the projects module, which is not part of this program
    // yet; settings and info follow it in the list.
    ClearSubModules();
    if (!FSettings) {
        FSettings = std::make_unique<TKOBUModuleEnvironmentSettings>(this);
        FSettings->Models().AddOrSetValue(QString(), fEnvModel->ModelSettings());
    }
    if (!fInfo) {
        fInfo = std::make_unique<TKOBUModuleInfo>(this);
        fInfo->Models().AddOrSetValue(QString(), fEnvModel->ModelInfo());
    }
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

void TKOBUModuleEnvironment::forgetEnvironment()
{
    fEnvModel->SetStatus(TKOBUModelStatus::vmsUnknown);
    fEnvModel->ModelProjects()->ProjectList().Clear();
}

TKOBULoginError TKOBUModuleEnvironment::LoadDataFromHandler(const QString &aUser,
                                                            const QString &aPassword)
{
    TKOBULoginError result = TKOBULoginError::vleUnknown;
    try {
        result = doLogin(aUser, aPassword);
    } catch (const EKOBUError &e) {
        msg = e.Message();
    } catch (const std::exception &e) {
        msg = QString::fromUtf8(e.what());
    } catch (...) {
        msg = QStringLiteral("Unbekannter Fehler bei der Anmeldung.");
    }
    try {
        if (result != TKOBULoginError::vleOK)
            forgetEnvironment();
        handOver(fEnvModel.get(), thread());
    } catch (const std::exception &e) {
        msg = QString::fromUtf8(e.what());
        result = TKOBULoginError::vleUnknown;
    }
    if (result == TKOBULoginError::vleUnknown)
        qCInfo(lcModules).noquote() << "login ended without a result:" << msg;
    return result;
}

TKOBULoginError TKOBUModuleEnvironment::doLogin(const QString &aUser, const QString &aPassword)
{
    fEnvModel->UserID = aUser;
    fEnvModel->Password = aPassword;
    TKOBUModelPersistancyHandler *handler = GetPersistancyHandler();
    if (!handler) {
        msg = TKOBUModelPersistancyHandler::NoHandlerText();
        return TKOBULoginError::vleUnknown;
    }

    // The server serves a user's environment only to a session that has logged in, so
    // the authentication comes first.
    fEnvModel->IsAdmin = false;
    const TKOBUAuthentication auth = handler->Authenticate(aUser, Passwort);
    msg = auth.Msg;
    if (!auth.Answered)
        return TKOBULoginError::vleUnknown;
    if (auth.Status.toUpper() != QStringLiteral("OK"))
        return TKOBULoginError::vleBadCredentials;
    const bool admin = msg == QStringLiteral("Admin-Login");

    // A model read before (a login that failed after it) is read again from scratch.
    if (fEnvModel->Status() == TKOBUModelStatus::vmsUnknown)
        fEnvModel->ModelProjects()->ProjectList().Clear();
    if (!handler->LoadModel(fEnvModel.get(), aUser, fEnvModel->Typ(), -1, KOBUProgramVersion()))
        return TKOBULoginError::vleUnknown;

    // What the reader took in spite of it (a missing key, an unknown state) is noted.
    if (const QString report = fEnvModel->ReadReport(); !report.isEmpty())
        qCWarning(lcModules).noquote() << "environment read with notes:" << report;

    TKOBULoginError result = TKOBULoginError::vleOK;
    if (!fEnvModel->LoadError.isEmpty()) {
        const QString error = fEnvModel->LoadError;
        fEnvModel->SetStatus(TKOBUModelStatus::vmsUnknown);
        fEnvModel->LoadError.clear();
        result = error == QStringLiteral("noUser") ? TKOBULoginError::vleNoUser
                                                   : TKOBULoginError::vleUnknown;
    } else {
        fEnvModel->IsAdmin = admin;
    }
    loadTemplatesOfNewShows();
    return result;
}

void TKOBUModuleEnvironment::loadTemplatesOfNewShows()
{
    TKOBUModelPersistancyHandler *handler = GetPersistancyHandler();
    const TKOBUModelList<TKOBUModelProjectHeader> &headers =
        fEnvModel->ModelProjects()->ProjectList();
    for (int i = 0; i < headers.Count(); ++i) {
        TKOBUModelProjectHeader *header = headers.Item(i);
        if (header->ProjectStatus() != TKOBURegStatus::vrsNew)
            continue;
        TKOBUModelProject *project = header->ProjectData();
        for (const QString &key : project->TemplatesT().Keys()) {
            auto show = std::make_unique<THvkKobuTournamentData>(project);
            // Kept whether it loaded or not: the project view offers what is there.
            handler->LoadModel(show.get(), key, QStringLiteral("CTOU"), -1, QString());
            project->SetTemplateT(key, std::move(show));
        }
    }
}

QObject *TKOBUModuleEnvironment::EnvModelObject() const
{
    return fEnvModel.get();
}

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
    if (const auto *env = qobject_cast<const TKOBUModuleEnvironment *>(Controller()))
        return env->EnvModel()->GetUserID();
    return QStringLiteral("keine Username");
}

QString TKOBUModuleInfo::GetTitle() const
{
    return QStringLiteral("Info");
}

QString TKOBUModuleInfo::Category() const
{
    return QStringLiteral("Einstellungen");
}
