#include "KOBUModuleProject.h"

#include "KOBUError.h"
#include "KOBUModelEnvironment.h"
#include "KOBUModelProjectVersions.h"
#include "KOBUModelProjects.h"
#include "KOBUModuleHandling.h"
#include "KOBUModulesLogging.h"
#include "KOBUPersistancyHandler.h"

// ---- the projects module

TKOBUModuleProjects::TKOBUModuleProjects(TKOBUModuleBase *AController)
    : TKOBUModuleBase(AController)
    , fList(this, false)
{}

TKOBUModuleProjects::~TKOBUModuleProjects()
{
    for (int i = fList.Count() - 1; i >= 0; --i)
        delete fList.Items(i);
    fList.Clear();
}

TKOBUModelProjects *TKOBUModuleProjects::ProjectsModel() const
{
    return qobject_cast<TKOBUModelProjects *>(Models().Value(QString()));
}

void TKOBUModuleProjects::CreateSubModules()
{
    TKOBUModuleBase::CreateSubModules();
    for (int i = 0; i < fList.Count(); ++i)
        fReleased.Release(fList.Items(i));
    fList.Clear();
    TKOBUModelProjects *projects = ProjectsModel();
    if (!projects)
        return;
    const TKOBUModelList<TKOBUModelProjectHeader> &headers = projects->ProjectList();
    for (int i = 0; i < headers.Count(); ++i) {
        auto *project = new TKOBUModuleProject(this);
        project->Models().AddOrSetValue(QStringLiteral("h"), headers.Item(i));
        fList.Add(project);
    }
}

bool TKOBUModuleProjects::showAll() const
{
    TKOBUModelProjects *projects = ProjectsModel();
    const auto *env =
        projects ? qobject_cast<const TKOBUModelEnvironment *>(projects->MasterModel()) : nullptr;
    return !env || !env->ModelSettings()->DoNotShowClosedProjects;
}

void TKOBUModuleProjects::AddModulesToShow(QList<TKOBUModuleBase *> &where)
{
    const bool all = showAll();
    for (int i = 0; i < fList.Count(); ++i) {
        TKOBUModuleProject *project = fList.Items(i);
        const TKOBUModelProjectHeader *header = project->HeaderModel();
        const TKOBURegStatus status = header ? header->ProjectStatus() : TKOBURegStatus::vrsUnknown;
        if (all || status == TKOBURegStatus::vrsNew || status == TKOBURegStatus::vrsClientEdit)
            where.append(project);
    }
}

bool TKOBUModuleProjects::ShowBackButton() const
{
    return false;
}

// ---- one project

TKOBUModuleProject::TKOBUModuleProject(TKOBUModuleBase *AController)
    : TKOBUModuleBase(AController)
    , FHandling(std::make_unique<TKOBUModuleTournamentHandling>(AController))
{
    AddSubModule(FHandling.get());
}

TKOBUModuleProject::~TKOBUModuleProject()
{
    // The handling module (with the version modules), then the handling model.
    FHandling.reset();
    ph.reset();
}

QString TKOBUModuleProject::GetTitle() const
{
    const TKOBUModelProjectHeader *header = HeaderModel();
    return header ? header->Name : TKOBUModuleBase::GetTitle();
}

QString TKOBUModuleProject::Category() const
{
    return QStringLiteral("Veranstaltungen");
}

QString TKOBUModuleProject::CategoriesToShow() const
{
    return QStringLiteral("Allgemein;Adressen;Texte;Gebühren;Prüfungen");
}

bool TKOBUModuleProject::ShowBackButton() const
{
    return false;
}

TKOBUModelProjectHeader *TKOBUModuleProject::HeaderModel() const
{
    return qobject_cast<TKOBUModelProjectHeader *>(Models().Value(QStringLiteral("h")));
}

TKOBUModelProjectHandling *TKOBUModuleProject::HandlingModel()
{
    if (!ph)
        ph = std::make_unique<TKOBUModelProjectHandling>(HeaderModel());
    return ph.get();
}

void TKOBUModuleProject::Select()
{
    TKOBUModelBase *held = Models().Value(QString());
    if (held && held != ph.get())
        throw EKOBUError(QStringLiteral("falscher Typ"));
    TKOBUModelProjectHandling *handling = HandlingModel();
    Models().AddOrSetValue(QString(), handling);
    if (handling->Status() != TKOBUModelStatus::vmsLoaded) {
        if (TKOBUModelPersistancyHandler *remote = GetPersistancyHandler()) {
            // The versions are looked at when the show is opened; a show that has none
            // on the server yet (a new one) answers without a version list.
            try {
                remote->LoadModel(handling, handling->GetKey(), handling->Typ(), -1, QString());
            } catch (const std::exception &e) {
                qCInfo(lcModules).noquote()
                    << "versions of" << handling->GetKey() << "not read:" << errorText(e);
            }
        }
    }
    handling->Versions();
}

QObject *TKOBUModuleProject::HandlingObject() const
{
    return FHandling.get();
}

QObject *TKOBUModuleProject::HeaderModelObject() const
{
    return HeaderModel();
}
