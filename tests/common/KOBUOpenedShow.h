#pragma once

#include "KOBUModelProjects.h"
#include "KOBUModuleProject.h"
#include "KOBUModuleVersions.h"

#include <memory>

class THvkKobuTournamentData;
class TKOBUModelProjectVersion;

// A show opened as the program opens it, read from the demo data so that it cannot
// drift from what the demo server serves: the header of project 4712 (projects.json),
// its project module, the module's handling model with the versions of 4712
// (shows.json), and a version module of the last of them, pushed into the module's
// handling and holding that version. The show has the competitions 1, 2 and 3.
// The version module's sub modules are not built: CreateSubModules does that.
class TKOBUOpenedShow
{
public:
    TKOBUOpenedShow();
    ~TKOBUOpenedShow();
    TKOBUOpenedShow(const TKOBUOpenedShow &) = delete;
    TKOBUOpenedShow &operator=(const TKOBUOpenedShow &) = delete;

    TKOBUModelProjects Projects;
    TKOBUModelProjectHeader *Header = nullptr;
    TKOBUModuleProjects ProjectsModule;
    TKOBUModuleProject *Project = nullptr;
    TKOBUModelProjectVersion *Version = nullptr;
    TKOBUModuleTournamentVersion *VersionModule = nullptr;
    THvkKobuTournamentData *Show = nullptr;

private:
    std::unique_ptr<TKOBUModuleProject> fProject;
    std::unique_ptr<TKOBUModuleTournamentVersion> fVersionModule;
};
