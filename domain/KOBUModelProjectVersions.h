#pragma once

#include "KOBUDateTime.h"
#include "KOBUModelsBase.h"

#include <QString>

#include <memory>

class THvkKobuTournamentData;
class THvkKobuTournamentPartDefCatalog;

// One saved state of a show's announcement, with its own show data and catalogue.
// Every version of the project with id 4711 has the key V4711.
class TKOBUModelProjectVersion : public TKOBUModelBase
{
    Q_OBJECT
    Q_PROPERTY(qint64 ID MEMBER ID)
    Q_PROPERTY(double Time MEMBER Time)
    Q_PROPERTY(QString Owner MEMBER Owner)
    Q_PROPERTY(QObject *Tournament READ TournamentObject)
    Q_PROPERTY(QObject *Catalog READ CatalogObject)
    // Reading these properties creates what they answer: a walk over the objects that
    // exist skips them.
    Q_CLASSINFO("KOBUCreatedOnRead", "Tournament;Catalog")
    KOBU_JSON_PROPERTIES(TKOBUModelProjectVersion, TKOBUModelBase,
                         {"ID", "id", TJSONValueDataType::jvIdent},
                         {"Time", "time", TJSONValueDataType::jvDateTime}, {"Owner", "owner"})
    KOBU_MODEL_TYP("VERSION")

public:
    explicit TKOBUModelProjectVersion(TKOBUModelBase *aMasterModel = nullptr);
    ~TKOBUModelProjectVersion() override;

    // "V" and the versions model's key without its first character; "???" without one.
    QString GetKey() const override;

    // The show data and the catalogue of this version, each created on first access with
    // the version as master; the version owns both.
    THvkKobuTournamentData *Tournament();
    THvkKobuTournamentPartDefCatalog *Catalog();
    // Frees the show data and the catalogue; the next access creates them anew (empty,
    // not loaded).
    void ResetContent();

    qint64 ID = 0;
    // When the version was saved.
    TDateTime Time = 0;
    QString Owner;

private:
    QObject *TournamentObject();
    QObject *CatalogObject();

    std::unique_ptr<THvkKobuTournamentData> fTournament;
    std::unique_ptr<THvkKobuTournamentPartDefCatalog> fCatalog;
};

// The versions of a project. Its key is the key of its handling.
class TKOBUModelProjectVersions : public TKOBUModelBase
{
    Q_OBJECT
    Q_PROPERTY(QObject *VersionList READ VersionListObject)

public:
    explicit TKOBUModelProjectVersions(TKOBUModelBase *aMasterModel = nullptr);
    ~TKOBUModelProjectVersions() override;

    // The master handling's key, "????" without one.
    QString GetKey() const override;

    // The versions; the list owns them.
    TKOBUModelList<TKOBUModelProjectVersion> &VersionList() { return fVersionList; }
    const TKOBUModelList<TKOBUModelProjectVersion> &VersionList() const { return fVersionList; }

    // The version saved last (the first of equal times); versions without a time after
    // the zero date are never chosen. None when there is no such version.
    TKOBUModelProjectVersion *LastVersion() const;

private:
    QObject *VersionListObject() const
    {
        return const_cast<TKOBUModelList<TKOBUModelProjectVersion> *>(&fVersionList);
    }

    TKOBUModelList<TKOBUModelProjectVersion> fVersionList;
};

// How a project is handled: its versions. Its master is the project's header, its key
// "H" and the header's key.
class TKOBUModelProjectHandling : public TKOBUModelBase
{
    Q_OBJECT
    Q_PROPERTY(QObject *Versions READ VersionsObject)
    Q_CLASSINFO("KOBUCreatedOnRead", "Versions")
    KOBU_MODEL_TYP("HAND")

public:
    explicit TKOBUModelProjectHandling(TKOBUModelBase *aMasterModel = nullptr);
    ~TKOBUModelProjectHandling() override;

    // "H" and the master header's key; "???" without a header.
    QString GetKey() const override;

    // Appends the versions of the array "vlist" (master: Versions) to the version list;
    // versions already there stay. A value that is not an object is ignored; an object
    // without "vlist", or a version that does not read, raises before the list changes.
    void SetAsJSON(const QJsonValue &Value) override;

    // The versions model, created on first access; the handling owns it.
    TKOBUModelProjectVersions *Versions();

private:
    QObject *VersionsObject() { return Versions(); }

    std::unique_ptr<TKOBUModelProjectVersions> fVersions;
};
