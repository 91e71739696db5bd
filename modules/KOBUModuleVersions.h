#pragma once

#include "KOBUModuleBase.h"

#include <QPointer>

class THvkKobuTournamentData;
class THvkKobuTournamentPartData;
class TKOBUModelProjectVersion;
class TKOBUModuleObjWContexts;
class TKOBUModuleTournamentFees;
class TKOBUModuleTournamentHeader;
class TKOBUModuleTournamentOfficials;
class TKOBUModuleTournamentPart;
class TKOBUModuleTournamentParts;
class TKOBUModuleTournamentText;

// One opened version of a show. It has no view of its own: pushed as a scope, its sub
// modules fill the module list under five categories. Its version model (under the empty
// key) belongs to the project's versions, the show to that version model; the module
// owns only its sub modules.
class TKOBUModuleTournamentVersion : public TKOBUModuleBase
{
    Q_OBJECT
    Q_PROPERTY(QObject *BBSt READ BBStObject)
    Q_PROPERTY(QObject *FieldConds READ FieldCondsObject)
    Q_PROPERTY(QObject *Teilnehmerkreis READ TeilnehmerkreisObject)
    Q_PROPERTY(QObject *Parts READ PartsObject)
    Q_PROPERTY(QObject *Fees READ FeesObject)
    Q_PROPERTY(QObject *Nennung READ NennungObject)
    Q_PROPERTY(QObject *NeOnAP READ NeOnAPObject)
    Q_PROPERTY(QObject *Rechnung READ RechnungObject)
    Q_PROPERTY(QObject *Officials READ OfficialsObject)

public:
    using TKOBUModuleBase::TKOBUModuleBase;
    ~TKOBUModuleTournamentVersion() override;

    // Builds the sub modules anew from the show: header, officials, the three texts, the
    // three addresses (contacts the show lacks are created and attached to it), fees,
    // the competitions overview with one module per competition. The modules it
    // replaces are freed through the event loop. Without a show nothing is listed.
    void CreateSubModules() override;
    // "Allgemeine Daten;Adressen;Texte;Gebühren;Prüfungen".
    QString CategoriesToShow() const override;
    // "[" + the show's number + "] ", "keine Daten" without a show.
    QString GetTitle() const override;
    // Itself, then every competition module.
    void AddModulesToShow(QList<TKOBUModuleBase *> &where) override;

    // The version model under the empty key, or none.
    TKOBUModelProjectVersion *MyModel() const;
    // The show of MyModel, or none.
    THvkKobuTournamentData *Tournament() const;

    TKOBUModuleTournamentText *BBSt() const { return FBBSt; }
    TKOBUModuleTournamentHeader *Header() const { return fHeader; }
    TKOBUModuleTournamentText *FieldConds() const { return FFieldConds; }
    TKOBUModuleTournamentText *Teilnehmerkreis() const { return FTeilnehmerkreis; }
    TKOBUModuleTournamentParts *Parts() const { return FParts; }
    TKOBUModuleTournamentFees *Fees() const { return FFees; }
    TKOBUModuleObjWContexts *Nennung() const { return FNennung; }
    TKOBUModuleObjWContexts *NeOnAP() const { return FNeOnAP; }
    TKOBUModuleObjWContexts *Rechnung() const { return FRechnung; }
    TKOBUModuleTournamentOfficials *Officials() const { return FOfficials; }

private:
    // Releases every sub module and empties the fields.
    void releaseSubModules();
    QObject *BBStObject() const;
    QObject *FieldCondsObject() const;
    QObject *TeilnehmerkreisObject() const;
    QObject *PartsObject() const;
    QObject *FeesObject() const;
    QObject *NennungObject() const;
    QObject *NeOnAPObject() const;
    QObject *RechnungObject() const;
    QObject *OfficialsObject() const;

    TKOBUModuleTournamentText *FBBSt = nullptr;
    TKOBUModuleTournamentHeader *fHeader = nullptr;
    TKOBUModuleTournamentText *FFieldConds = nullptr;
    TKOBUModuleTournamentText *FTeilnehmerkreis = nullptr;
    TKOBUModuleTournamentParts *FParts = nullptr;
    TKOBUModuleTournamentFees *FFees = nullptr;
    TKOBUModuleObjWContexts *FNennung = nullptr;
    TKOBUModuleObjWContexts *FNeOnAP = nullptr;
    TKOBUModuleObjWContexts *FRechnung = nullptr;
    TKOBUModuleTournamentOfficials *FOfficials = nullptr;
    TKOBUReleasedModules fReleased;
};

// The version modules of a project.
class TKOBUModuleTournamentVersions : public TKOBUModulesList<TKOBUModuleTournamentVersion>
{
public:
    using TKOBUModulesList::TKOBUModulesList;

    // Appends AVersion.
    void Push(TKOBUModuleTournamentVersion *AVersion) { Add(AVersion); }
    // The version module whose version model was saved last (the first of equal times);
    // one without a version model or without a time after the zero date never counts.
    TKOBUModuleTournamentVersion *Last() const;
};

// The general data of a show, listed under "Allgemeine Daten".
class TKOBUModuleTournamentHeader : public TKOBUModuleBase
{
    Q_OBJECT

public:
    using TKOBUModuleBase::TKOBUModuleBase;

    // The show's number and place, "keine Daten da" without a show.
    QString GetTitle() const override;
    // "Allgemeine Daten".
    QString Category() const override;
    // The show of the parent version module; none when the parent is no version module.
    THvkKobuTournamentData *Tournament() const;
};

// The show's officials, listed under "Allgemeine Daten".
class TKOBUModuleTournamentOfficials : public TKOBUModuleBase
{
    Q_OBJECT

public:
    using TKOBUModuleBase::TKOBUModuleBase;

    // "Allgemeine Daten".
    QString Category() const override;
    // The show under the empty key, or none.
    THvkKobuTournamentData *Tournament() const;
};

// The overview of the show's competitions, followed in the list by one module per
// competition. It observes the show and passes its notifications on to its own
// observers (the main window rebuilds the list then).
class TKOBUModuleTournamentParts : public TKOBUModuleBase
{
    Q_OBJECT

public:
    explicit TKOBUModuleTournamentParts(TKOBUModuleBase *AController = nullptr);
    ~TKOBUModuleTournamentParts() override;

    // "Prüfungen Übersicht", whatever title was set.
    QString GetTitle() const override;
    // "Prüfungen".
    QString Category() const override;
    // Itself, then every competition module in order.
    void AddModulesToShow(QList<TKOBUModuleBase *> &where) override;
    void ReceiveNotification(int aMessage) override;

    // The competition modules; the list does not own them, this module frees them.
    TKOBUModulesList<TKOBUModuleTournamentPart> &PartList() { return FPartList; }
    // The show under the empty key, or none.
    THvkKobuTournamentData *Tournament() const;
    // Observes aShow until this module goes (or until aShow goes first).
    void ObserveShow(THvkKobuTournamentData *aShow);

    // A new competition module (parent: this module) for aPart, appended to the list.
    TKOBUModuleTournamentPart *AddPartModule(THvkKobuTournamentPartData *aPart);
    // Takes aModule out of the list and frees it once the event loop runs again.
    void RemovePartModule(TKOBUModuleTournamentPart *aModule);

private:
    TKOBUModulesList<TKOBUModuleTournamentPart> FPartList;
    QPointer<THvkKobuTournamentData> fObserved;
    TKOBUReleasedModules fReleased;
};

// One competition, listed under "Prüfungen".
class TKOBUModuleTournamentPart : public TKOBUModuleBase
{
    Q_OBJECT

public:
    using TKOBUModuleBase::TKOBUModuleBase;

    // The competition's number and first name line.
    QString GetTitle() const override;
    // "Prüfungen".
    QString Category() const override;
    // The competition's number (0 without one).
    int GetNumber() const override;
    // The competition under the empty key, or none.
    THvkKobuTournamentPartData *MyModel() const;
};
