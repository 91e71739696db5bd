/*
 * Ties a project's handling to its versions and each version to its show data and catalogue. Keys
 * are built by asking the master model: header, handling, versions, version, each step with a
 * fallback text when its master is missing or of another type. Content and the versions model are
 * created on first access with their owner as master. Reading JSON fills the list in two phases,
 * first building the versions aside, then appending them.
 */
#include "KOBUModelProjectVersions.h"

#include "KOBUModelProjects.h"
#include "KOBUModelTournament.h"
#include "KOBUText.h"

#include <QJsonArray>
#include <QJsonObject>

#include <vector>

// ---- version --------------------------------------------------------------------------

TKOBUModelProjectVersion::TKOBUModelProjectVersion(TKOBUModelBase *aMasterModel)
    : TKOBUModelBase(aMasterModel)
{}

// Defined here because the header only forward-declares the show data and catalogue types, and a
// unique_ptr needs the complete type to delete them.
TKOBUModelProjectVersion::~TKOBUModelProjectVersion() = default;

QString TKOBUModelProjectVersion::GetKey() const
{
    if (const auto *versions = qobject_cast<const TKOBUModelProjectVersions *>(MasterModel()))
        return QStringLiteral("V") + KOBUText::CopyFrom(versions->GetKey(), 2);
    return QStringLiteral("???");
}

THvkKobuTournamentData *TKOBUModelProjectVersion::Tournament()
{
    if (!fTournament)
        fTournament = std::make_unique<THvkKobuTournamentData>(this);
    return fTournament.get();
}

THvkKobuTournamentPartDefCatalog *TKOBUModelProjectVersion::Catalog()
{
    if (!fCatalog)
        fCatalog = std::make_unique<THvkKobuTournamentPartDefCatalog>(this);
    return fCatalog.get();
}

// Pointers obtained earlier from Tournament() or Catalog() dangle after this call, so callers must
// ask for them again.
void TKOBUModelProjectVersion::ResetContent()
{
    fTournament.reset();
    fCatalog.reset();
}

QObject *TKOBUModelProjectVersion::TournamentObject()
{
    return Tournament();
}

QObject *TKOBUModelProjectVersion::CatalogObject()
{
    return Catalog();
}

// ---- versions -------------------------------------------------------------------------

TKOBUModelProjectVersions::TKOBUModelProjectVersions(TKOBUModelBase *aMasterModel)
    : TKOBUModelBase(aMasterModel)
{}

TKOBUModelProjectVersions::~TKOBUModelProjectVersions() = default;

QString TKOBUModelProjectVersions::GetKey() const
{
    if (const auto *handling = qobject_cast<const TKOBUModelProjectHandling *>(MasterModel()))
        return handling->GetKey();
    return QStringLiteral("????");
}

TKOBUModelProjectVersion *TKOBUModelProjectVersions::LastVersion() const
{
    TKOBUModelProjectVersion *last = nullptr;
    for (int i = 0; i < fVersionList.Count(); ++i) {
        TKOBUModelProjectVersion *v = fVersionList.Item(i);
        // The strict comparison skips times of 0 or below and keeps the first of equals: times 5,
        // 9, 9 give the second entry.
        if (v->Time > (last ? last->Time : 0))
            last = v;
    }
    return last;
}

// ---- handling -------------------------------------------------------------------------

TKOBUModelProjectHandling::TKOBUModelProjectHandling(TKOBUModelBase *aMasterModel)
    : TKOBUModelBase(aMasterModel)
{}

TKOBUModelProjectHandling::~TKOBUModelProjectHandling() = default;

QString TKOBUModelProjectHandling::GetKey() const
{
    if (const auto *header = qobject_cast<const TKOBUModelProjectHeader *>(MasterModel()))
        return QStringLiteral("H") + header->GetKey();
    return QStringLiteral("???");
}

void TKOBUModelProjectHandling::SetAsJSON(const QJsonValue &Value)
{
    if (!Value.isObject())
        return;
    // Runs before Versions(), so a missing "vlist" raises before the versions model is created.
    const QJsonArray list = JSONArrayAt(Value, QStringLiteral("vlist"));
    TKOBUModelProjectVersions *versions = Versions();
    std::vector<std::unique_ptr<TKOBUModelProjectVersion>> read;
    read.reserve(size_t(list.size()));
    for (const QJsonValue &element : list) {
        auto version = std::make_unique<TKOBUModelProjectVersion>(versions);
        version->SetAsJSON(JSONAsObject(element));
        read.push_back(std::move(version));
    }
    // Reached only when every element has been read. IDs are not compared, so reading the same
    // object twice lists its versions twice.
    for (auto &version : read)
        versions->VersionList().AddItem(std::move(version));
}

TKOBUModelProjectVersions *TKOBUModelProjectHandling::Versions()
{
    if (!fVersions)
        fVersions = std::make_unique<TKOBUModelProjectVersions>(this);
    return fVersions.get();
}
