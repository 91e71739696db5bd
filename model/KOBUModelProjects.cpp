/*
 * Keeps the shows offered to a user as headers, whose registration data is made on demand and
 * takes its key from the header. A project holds its templates in two parallel structures: a
 * dictionary maps each key to a model, and a map owns that model. Reading JSON brings back the
 * keys alone; SetTemplateT and SetTemplateTP supply the models later.
 */
#include "KOBUModelProjects.h"

#include "KOBUAppInfo.h"
#include "KOBUError.h"

#include <QJsonArray>

namespace {

// The keys of one template array; a key given twice is the dictionary's duplicate error.
TKOBUModelDictionary templateKeys(const QJsonValue &aValue, const QString &aArrayKey)
{
    TKOBUModelDictionary keys;
    const QJsonArray array = JSONArrayAt(aValue, aArrayKey);
    // Each key enters without a model, so Value() gives null for it until SetTemplate supplies
    // one.
    for (const QJsonValue &element : array)
        keys.Add(JSONValueText(element), nullptr);
    return keys;
}

void writeKeys(TJSONTextWriter &aWriter, const QString &aArrayKey,
               const TKOBUModelDictionary &aDictionary)
{
    aWriter.Key(aArrayKey);
    aWriter.BeginArray();
    // Keys() keeps insertion order and includes keys without a model, so an array is written in
    // the order in which it was read.
    for (const QString &key : aDictionary.Keys())
        aWriter.String(key);
    aWriter.EndArray();
}

} // namespace

// ---- project --------------------------------------------------------------------------

TKOBUModelProject::TKOBUModelProject(TKOBUModelBase *aMasterModel)
    : TKOBUModelBase(aMasterModel)
{}

TKOBUModelProject::~TKOBUModelProject() = default;

QString TKOBUModelProject::GetKey() const
{
    // The cast gives null for a missing master and for one of another class, so both end in the
    // placeholder key.
    if (const auto *header = qobject_cast<const TKOBUModelProjectHeader *>(MasterModel()))
        return header->GetKey();
    return QStringLiteral("#########");
}

void TKOBUModelProject::SetAsJSON(const QJsonValue &Value)
{
    // Both key lists are taken before anything changes, so a bad answer loses nothing.
    TKOBUModelDictionary templatesT = templateKeys(Value, QStringLiteral("templatesT"));
    TKOBUModelDictionary templatesTP = templateKeys(Value, QStringLiteral("templatesTP"));
    // If the base read throws, the old dictionaries and their models are still in place, because
    // the moves come after it.
    TKOBUModelBase::SetAsJSON(Value);
    fTemplatesT = std::move(templatesT);
    fTemplatesTP = std::move(templatesTP);
    fOwnedT.clear();
    fOwnedTP.clear();
}

void TKOBUModelProject::WriteMoreJSON(TJSONTextWriter &aWriter) const
{
    writeKeys(aWriter, QStringLiteral("templatesT"), fTemplatesT);
    writeKeys(aWriter, QStringLiteral("templatesTP"), fTemplatesTP);
}

void TKOBUModelProject::SetTemplateT(const QString &aKey, std::unique_ptr<TKOBUModelBase> aModel)
{
    SetTemplate(fTemplatesT, fOwnedT, aKey, std::move(aModel));
}

void TKOBUModelProject::SetTemplateTP(const QString &aKey, std::unique_ptr<TKOBUModelBase> aModel)
{
    SetTemplate(fTemplatesTP, fOwnedTP, aKey, std::move(aModel));
}

void TKOBUModelProject::SetTemplate(TKOBUModelDictionary &aDictionary, TOwnedModels &aOwned,
                                    const QString &aKey, std::unique_ptr<TKOBUModelBase> aModel)
{
    // The raw pointer is taken first, since aModel is empty once it has been moved into aOwned.
    aDictionary.AddOrSetValue(aKey, aModel.get());
    // Replacing the entry frees the model held before under this key.
    aOwned[aKey] = std::move(aModel);
}

// ---- header ---------------------------------------------------------------------------

TKOBUModelProjectHeader::TKOBUModelProjectHeader(TKOBUModelBase *aMasterModel)
    : TKOBUModelBase(aMasterModel)
{}

TKOBUModelProjectHeader::~TKOBUModelProjectHeader() = default;

QString TKOBUModelProjectHeader::GetKey() const
{
    return QString::number(ID);
}

TKOBUSyncArgs TKOBUModelProjectHeader::GetArgsToSaveOnSync() const
{
    return {GetKey(), Typ(), KOBUProgramVersion(), Name, int(fProjectStatus)};
}

TKOBUModelProject *TKOBUModelProjectHeader::ProjectData()
{
    // The new project gets this header as its master, which is how its GetKey() finds the id.
    if (!fProjectData)
        fProjectData = std::make_unique<TKOBUModelProject>(this);
    return fProjectData.get();
}

// ---- projects -------------------------------------------------------------------------

TKOBUModelProjects::TKOBUModelProjects(TKOBUModelBase *aMasterModel)
    : TKOBUModelBase(aMasterModel)
{}

TKOBUModelProjects::~TKOBUModelProjects() = default;

TKOBUModelProjectHeader *TKOBUModelProjects::HeaderByID(qint64 aID) const
{
    for (int i = 0; i < fProjectList.Count(); ++i) {
        if (fProjectList.Item(i)->ID == aID)
            return fProjectList.Item(i);
    }
    return nullptr;
}
