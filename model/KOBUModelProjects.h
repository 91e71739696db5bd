#pragma once

#include "KOBUDateTime.h"
#include "KOBUModelsBase.h"

#include <QString>

#include <map>
#include <memory>

class TKOBUModelProjectHeader;

// The registration data of a show: its description and the templates offered for it.
// Its key is the key of its header.
class TKOBUModelProject : public TKOBUModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString Description MEMBER Description)
    Q_PROPERTY(bool BlankTemplateAllowed MEMBER BlankTemplateAllowed)
    KOBU_JSON_PROPERTIES(TKOBUModelProject, TKOBUModelBase, {"Description", "text"},
                         {"BlankTemplateAllowed", "blankTemplate"})
    KOBU_MODEL_TYP("TREG")

public:
    explicit TKOBUModelProject(TKOBUModelBase *aMasterModel = nullptr);
    ~TKOBUModelProject() override;

    // The master header's key, "#########" without a header.
    QString GetKey() const override;

    // Reads the bound properties and rebuilds both template dictionaries from the arrays
    // "templatesT" and "templatesTP": every key comes back without a model, and the
    // template models the project held are freed. Both arrays must be present and free
    // of duplicate keys; a failing read changes nothing.
    void SetAsJSON(const QJsonValue &Value) override;

    // Keys of the template shows offered for this project, each mapped to its show once
    // loaded (none before).
    const TKOBUModelDictionary &TemplatesT() const { return fTemplatesT; }
    // Keys of the template tournament parts, mapped in the same way.
    const TKOBUModelDictionary &TemplatesTP() const { return fTemplatesTP; }

    // The project takes the model and maps it under aKey (adding the key when it is not
    // offered yet); a model it held under that key before is freed.
    void SetTemplateT(const QString &aKey, std::unique_ptr<TKOBUModelBase> aModel);
    void SetTemplateTP(const QString &aKey, std::unique_ptr<TKOBUModelBase> aModel);

    QString Description;
    bool BlankTemplateAllowed = false;

protected:
    // The template keys as the arrays "templatesT" and "templatesTP", so that what is
    // written reads back. They are part of every JSON of a project, so also of the
    // environment that is saved with "KOBUSAVEMODEL".
    void WriteMoreJSON(TJSONTextWriter &aWriter) const override;

private:
    using TOwnedModels = std::map<QString, std::unique_ptr<TKOBUModelBase>>;
    static void SetTemplate(TKOBUModelDictionary &aDictionary, TOwnedModels &aOwned,
                            const QString &aKey, std::unique_ptr<TKOBUModelBase> aModel);

    TKOBUModelDictionary fTemplatesT;
    TKOBUModelDictionary fTemplatesTP;
    TOwnedModels fOwnedT;
    TOwnedModels fOwnedTP;
};

// A show made available to the user: name, server id, registration state and the
// registration data. Its key is the id in decimal.
class TKOBUModelProjectHeader : public TKOBUModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(qint64 ID MEMBER ID)
    // The enumeration is named as moc must see it to find its values.
    Q_PROPERTY(
        KOBUModelEnums::TKOBURegStatus ProjectStatus READ ProjectStatus MEMBER fProjectStatus)
    Q_PROPERTY(int Federation MEMBER Federation)
    Q_PROPERTY(QObject *ProjectData READ ProjectDataObject)
    // Reading it creates the registration data: a walk over the objects that exist skips it.
    Q_CLASSINFO("KOBUCreatedOnRead", "ProjectData")
    Q_PROPERTY(QString Description READ Description)
    Q_PROPERTY(double ChangedLocal MEMBER ChangedLocal)
    KOBU_JSON_PROPERTIES(TKOBUModelProjectHeader, TKOBUModelBase, {"Name", "name"},
                         {"ID", "id", TJSONValueDataType::jvIdent},
                         {"ProjectStatus", "state", TJSONValueDataType::jvOrd},
                         {"Federation", "lv", TJSONValueDataType::jvInt},
                         {"ProjectData", "data", TJSONValueDataType::jvObj})
    KOBU_MODEL_TYP("HEAD")

public:
    explicit TKOBUModelProjectHeader(TKOBUModelBase *aMasterModel = nullptr);
    ~TKOBUModelProjectHeader() override;

    QString GetKey() const override;
    // Key, "HEAD", the program version, Name and the registration state as an integer.
    TKOBUSyncArgs GetArgsToSaveOnSync() const override;

    // The registration data, created on first access; the header owns it.
    TKOBUModelProject *ProjectData();
    // The registration data's description ("" while there is none).
    QString Description() const { return fProjectData ? fProjectData->Description : QString(); }

    // The registration state; one read from the server may be none of the named states.
    TKOBURegStatus ProjectStatus() const { return fProjectStatus; }
    // Raises for a state outside the named ones.
    void SetProjectStatus(TKOBURegStatus aValue)
    {
        fProjectStatus = CheckedEnum(aValue, "ProjectStatus");
    }

    QString Name;
    qint64 ID = 0;
    int Federation = 0;
    // When the local copy was last changed (set by the project module).
    TDateTime ChangedLocal = 0;

private:
    QObject *ProjectDataObject() { return ProjectData(); }

    TKOBURegStatus fProjectStatus = TKOBURegStatus::vrsUnknown;
    std::unique_ptr<TKOBUModelProject> fProjectData;
};

// The shows offered to the user, as headers in server order.
class TKOBUModelProjects : public TKOBUModelBase
{
    Q_OBJECT
    Q_PROPERTY(QObject *ProjectList READ ProjectListObject)

public:
    explicit TKOBUModelProjects(TKOBUModelBase *aMasterModel = nullptr);
    ~TKOBUModelProjects() override;

    // The headers; the list owns them.
    TKOBUModelList<TKOBUModelProjectHeader> &ProjectList() { return fProjectList; }
    const TKOBUModelList<TKOBUModelProjectHeader> &ProjectList() const { return fProjectList; }

    // The first header whose ID is aID, or none.
    TKOBUModelProjectHeader *HeaderByID(qint64 aID) const;

private:
    QObject *ProjectListObject() const
    {
        return const_cast<TKOBUModelList<TKOBUModelProjectHeader> *>(&fProjectList);
    }

    TKOBUModelList<TKOBUModelProjectHeader> fProjectList;
};
