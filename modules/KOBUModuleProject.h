#pragma once

#include "KOBUModuleBase.h"

#include <atomic>
#include <memory>

class THvkKobuTournamentData;
class TKOBUModelBase;
class TKOBUModelPersistancyHandler;
class TKOBUModelProjectHandling;
class TKOBUModelProjectVersion;
class TKOBUModelProjectVersions;
class TKOBUModuleTournamentVersion;
class TKOBUModelProjectHeader;
class TKOBUModelProjects;
class TKOBUModuleProject;
class TKOBUModuleTournamentHandling;

// The shows made available to the user, one project module each, listed under
// "Veranstaltungen". Holds the environment's projects model under the empty key.
class TKOBUModuleProjects : public TKOBUModuleBase
{
    Q_OBJECT

public:
    explicit TKOBUModuleProjects(TKOBUModuleBase *AController = nullptr);
    ~TKOBUModuleProjects() override;

    // Creates a project module for every header of the projects model, in list order.
    // The modules of the previous build are freed once the event loop runs again: a
    // view of one of them may be the one whose handler asked for the rebuild. A module
    // that is loading a show is never freed here: it frees itself when its load ends.
    void CreateSubModules() override;
    // The project modules to show, never itself. With the environment's settings asking
    // not to show closed projects, only new ones and those the organiser edits.
    void AddModulesToShow(QList<TKOBUModuleBase *> &where) override;
    bool ShowBackButton() const override;

    // The project modules of the last build; the list does not own them, this module
    // frees them.
    TKOBUModulesList<TKOBUModuleProject> &List() { return fList; }
    // The projects model under the empty key, or none.
    TKOBUModelProjects *ProjectsModel() const;

private:
    // True unless the projects model's master is an environment whose settings ask not
    // to show closed projects.
    bool showAll() const;

    TKOBUModulesList<TKOBUModuleProject> fList;
    TKOBUReleasedModules fReleased;
};

// One show made available to the user: its header under "h" and, once selected, its
// handling model (the versions on the server) under the empty key.
class TKOBUModuleProject : public TKOBUModuleBase
{
    Q_OBJECT
    Q_PROPERTY(QObject *Handling READ HandlingObject)
    Q_PROPERTY(QObject *HeaderModel READ HeaderModelObject)

public:
    explicit TKOBUModuleProject(TKOBUModuleBase *AController = nullptr);
    ~TKOBUModuleProject() override;

    // The header's name.
    QString GetTitle() const override;
    // "Veranstaltungen".
    QString Category() const override;
    QString CategoriesToShow() const override;
    bool ShowBackButton() const override;
    // Stores the handling model under the empty key ("falscher Typ" when another model
    // is there) and loads it from the server until it has loaded once. A load that
    // fails is noted in the log and asked again at the next selection.
    void Select() override;

    // The version handling module: first sub module, its parent the projects module.
    TKOBUModuleTournamentHandling *Handling() const { return FHandling.get(); }
    // The project header under "h", or none.
    TKOBUModelProjectHeader *HeaderModel() const;
    // The project's one handling model (master: the header), created on first use and
    // owned by the module; every caller uses this one.
    TKOBUModelProjectHandling *HandlingModel();

    // The four ways to open the show. Each returns the version module (owned by this
    // module, which reuses it for every later call and loads nothing then) or none when
    // the show could not be opened; the user has been told why. Only one runs at a time:
    // a call while another runs returns none at once. A call on a worker thread hands
    // everything it created over to this module's thread before it returns; a failed
    // call frees what it created.
    //
    // The show's current version from the local copy (local) or from the server.
    // Messages go through KOBUModuleMessages.
    TKOBUModuleTournamentVersion *ActiveTournamentModule(bool local);
    // Work starts on the show the regional body prepared on the server, saved at once.
    // Raises when the price table or the qualification table is missing (and passes on
    // any error of reading the side data), after the module was removed.
    TKOBUModuleTournamentVersion *ActiveTournamentFromHv();
    // Work starts on an empty show that takes only ten base values of the prepared show;
    // it is new (vmsNew) and saved on the server at once.
    TKOBUModuleTournamentVersion *EmptyTournamentModule();
    // EmptyTournamentModule, then the template show aModel is copied into it and saved.
    TKOBUModuleTournamentVersion *TournamentModuleFromTemplate(const TKOBUModelBase &aModel);

    // The version module handed out, or none.
    TKOBUModuleTournamentVersion *VersionModule() const { return fTournament.get(); }
    // True while one of the open operations runs.
    bool IsLoading() const { return fLoading.load(); }
    // Frees the module (deleteLater) once the running load ends; at once (deleteLater)
    // when none runs.
    void ReleaseWhenLoaded();

private:
    QObject *HandlingObject() const;
    QObject *HeaderModelObject() const;

    // Holds the loading flag for one open operation; Acquired is false when another runs.
    class TLoadingScope;
    // How one open operation begins and ends (see the .cpp).
    class TOpenAttempt;
    TKOBUModuleTournamentVersion *emptyTournamentModule();

    std::unique_ptr<TKOBUModelProjectHandling> ph;
    std::unique_ptr<TKOBUModuleTournamentHandling> FHandling;
    // The version module last handed out.
    std::unique_ptr<TKOBUModuleTournamentVersion> fTournament;
    // The version model of fTournament when this module created it (never in the
    // versions' list); a version read from the server belongs to that list.
    std::unique_ptr<TKOBUModelProjectVersion> fCreatedVersion;
    TKOBUModelProjectVersion *lv = nullptr;
    TKOBUModelProjectVersions *vs = nullptr;
    std::atomic<bool> fLoading{false};
    std::atomic<bool> fReleaseWhenLoaded{false};
};
