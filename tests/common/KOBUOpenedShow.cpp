/*
 * Builds a project and its versions from two JSON files and links them to their modules in the
 * order the links need: header, project module, versions, version module. The public pointers only
 * refer to objects; the lists and the two private unique_ptrs hold them. A file that cannot be
 * opened, or one without the project or its versions, ends the constructor with EKOBUError.
 */
#include "KOBUOpenedShow.h"

#include "KOBUError.h"
#include "KOBUModelProjectVersions.h"
#include "KOBUModelTournament.h"
#include "KOBUModuleHandling.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Text that does not parse gives an empty object, which the constructor then reports as a missing
// project or version.
QJsonObject demoFile(const QString &aName)
{
    QFile file(QDir(QStringLiteral(KOBU_DEMO_DIR)).filePath(aName));
    if (!file.open(QIODevice::ReadOnly))
        throw EKOBUError(QStringLiteral("Demodaten fehlen: ") + file.fileName());
    return QJsonDocument::fromJson(file.readAll()).object();
}

// A project of projects.json as the server sends its header in the environment.
QJsonObject headerJson(const QJsonObject &aProject)
{
    QJsonObject data;
    // A key the project lacks stays absent, since inserting an undefined value adds nothing.
    for (const char *key : {"text", "blankTemplate", "templatesT", "templatesTP"})
        data.insert(QLatin1String(key), aProject.value(QLatin1String(key)));
    data.insert(QStringLiteral("MTyp"), QStringLiteral("TREG"));
    QJsonObject header;
    for (const char *key : {"name", "id", "state", "lv"})
        header.insert(QLatin1String(key), aProject.value(QLatin1String(key)));
    header.insert(QStringLiteral("data"), data);
    header.insert(QStringLiteral("MTyp"), QStringLiteral("HEAD"));
    return header;
}

} // namespace

TKOBUOpenedShow::TKOBUOpenedShow()
{
    const QString id = QStringLiteral("4712");
    for (const QJsonValue &entry :
         demoFile(QStringLiteral("projects.json")).value(QStringLiteral("projects")).toArray()) {
        if (entry.toObject().value(QStringLiteral("id")).toString() != id)
            continue;
        auto header = std::make_unique<TKOBUModelProjectHeader>(&Projects);
        header->SetAsJSON(headerJson(entry.toObject()));
        header->SetStatus(TKOBUModelStatus::vmsLoaded);
        // Taken before the move, which leaves the local pointer empty.
        Header = header.get();
        Projects.ProjectList().AddItem(std::move(header));
    }
    if (!Header)
        throw EKOBUError(QStringLiteral("Demoprojekt 4712 fehlt"));
    ProjectsModule.Models().AddOrSetValue(QString(), &Projects);

    fProject = std::make_unique<TKOBUModuleProject>(&ProjectsModule);
    Project = fProject.get();
    // The project module finds two models by key: the header under "h" and the handling model
    // under the empty key.
    Project->Models().AddOrSetValue(QStringLiteral("h"), Header);
    TKOBUModelProjectHandling *handling = Project->HandlingModel();
    Project->Models().AddOrSetValue(QString(), handling);

    // Counts only the versions of this project, so with entries for 4712, another project and 4712
    // again, the ids are "1" and "2". The ids do not come from the file.
    int number = 0;
    for (const QJsonValue &entry :
         demoFile(QStringLiteral("shows.json")).value(QStringLiteral("versions")).toArray()) {
        const QJsonObject stored = entry.toObject();
        if (stored.value(QStringLiteral("project")).toString() != id)
            continue;
        auto version = std::make_unique<TKOBUModelProjectVersion>(handling->Versions());
        version->SetAsJSON(QJsonObject{{QStringLiteral("id"), QString::number(++number)},
                                       {QStringLiteral("time"), stored.value("time")},
                                       {QStringLiteral("owner"), stored.value("owner")}});
        version->Tournament()->SetAsJSON(stored.value(QStringLiteral("show")));
        // Marked as loaded because the content is already set; TKOBUScriptedHandler::LoadModel,
        // for one, leaves a model with this status untouched.
        version->Tournament()->SetStatus(TKOBUModelStatus::vmsLoaded);
        handling->Versions()->VersionList().AddItem(std::move(version));
    }
    handling->SetStatus(TKOBUModelStatus::vmsLoaded);
    // Asked for only after the loop has added all versions; null if none matched.
    Version = handling->Versions()->LastVersion();
    if (!Version)
        throw EKOBUError(QStringLiteral("Demoversion von 4712 fehlt"));
    Show = Version->Tournament();

    fVersionModule = std::make_unique<TKOBUModuleTournamentVersion>(Project);
    // The module is passed on as a plain pointer below, while fVersionModule keeps it alive.
    VersionModule = fVersionModule.get();
    VersionModule->Models().AddOrSetValue(QString(), Version);
    Project->AddSubModule(VersionModule);
    Project->Handling()->Versions()->Push(VersionModule);
}

TKOBUOpenedShow::~TKOBUOpenedShow()
{
    // The version module before the project module, which owns the show's version.
    fVersionModule.reset();
    // Reset here, the project module is gone before ProjectsModule, its parent, and Projects,
    // which are destroyed after this body.
    fProject.reset();
}
