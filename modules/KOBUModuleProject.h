#pragma once

#include "KOBUModuleBase.h"

#include <memory>

class TKOBUModelProjectHandling;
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
    // view of one of them may be the one whose handler asked for the rebuild.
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

private:
    QObject *HandlingObject() const;
    QObject *HeaderModelObject() const;

    std::unique_ptr<TKOBUModelProjectHandling> ph;
    std::unique_ptr<TKOBUModuleTournamentHandling> FHandling;
};
