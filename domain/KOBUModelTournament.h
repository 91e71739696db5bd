#pragma once

#include "HvkJSONObjects.h"
#include "KOBUDateTime.h"
#include "KOBUModelLists.h"
#include "KOBUModelSettings.h"
#include "KOBUModelTournamentDays.h"
#include "KOBUModelsBase.h"
#include "KOBUTournamentTypes.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class THvkKobuOfficials;
class THvkKobuTournamentFees;
class THvkKobuTournamentPartsData;
class THvkKobuTournamentPartDefCatalog;
class TKOBUModelTournamentSettings;
class TKOBUModelText;
class TKOBUOfficialsLookup;

// The show: the root of one version of an announcement, saved and loaded as one JSON
// object with its days, competitions, contacts, texts, officials and fees.
class THvkKobuTournamentData : public TKOBUModelBase, public IKOBUTextBlockModel
{
    Q_OBJECT
    Q_INTERFACES(IKOBUTextBlockModel)
    Q_PROPERTY(int HvID MEMBER HvID)
    Q_PROPERTY(QString Comment MEMBER Comment)
    Q_PROPERTY(QString CommentHistory MEMBER CommentHistory)
    Q_PROPERTY(QString AddText MEMBER AddText)
    Q_PROPERTY(QString AddTextText MEMBER AddTextText)
    Q_PROPERTY(double AdditionalNenngeld MEMBER AdditionalNenngeld)
    Q_PROPERTY(bool NoLKforWB MEMBER NoLKforWB)
    Q_PROPERTY(double Nennschluss MEMBER Nennschluss)
    Q_PROPERTY(QObject *TournamentParts READ TournamentPartsObject)
    Q_PROPERTY(QString VANummer MEMBER VANummer)
    Q_PROPERTY(QObject *Nennung READ NennungObject WRITE SetNennungObject)
    Q_PROPERTY(QObject *Rechnung READ RechnungObject WRITE SetRechnungObject)
    Q_PROPERTY(QObject *NeOnAP READ NeOnAPObject WRITE SetNeOnAPObject)
    Q_PROPERTY(QObject *NeOnKonto READ NeOnKontoObject)
    Q_PROPERTY(QObject *Veranstaltungsort READ VeranstaltungsortObject)
    Q_PROPERTY(QObject *BesBestimmungen READ BesBestimmungenObject)
    Q_PROPERTY(QObject *Teilnehmerkreis READ TeilnehmerkreisObject)
    Q_PROPERTY(QObject *BeschaffenheitPlatz READ BeschaffenheitPlatzObject)
    Q_PROPERTY(QObject *Officials READ OfficialsObject)
    Q_PROPERTY(QString Association MEMBER Association)
    Q_PROPERTY(QString Location MEMBER Location)
    Q_PROPERTY(QString Veranstalter MEMBER Veranstalter)
    Q_PROPERTY(QString VeranstalterText MEMBER VeranstalterText)
    Q_PROPERTY(QString VeranstalterType MEMBER VeranstalterType)
    // Always none, never stored: the former program wrote an empty object or text here,
    // which must not fail the read.
    Q_PROPERTY(QObject *LastYearTournament READ LastYearTournament WRITE IgnoreObject)
    Q_PROPERTY(bool LateEntry MEMBER LateEntry)
    Q_PROPERTY(QString PartsPerDayText MEMBER PartsPerDayText)
    Q_PROPERTY(QString DatesAsString MEMBER DatesAsString)
    Q_PROPERTY(QObject *TournamentFees READ TournamentFeesObject WRITE SetTournamentFeesObject)
    // Computed, not stored. The setters of the computed values ignore what they get: views
    // write every bound control back by name, and a refused write would stop the rest.
    Q_PROPERTY(QObject *TournamentDays READ TournamentDaysObject)
    Q_PROPERTY(QObject *Settings READ SettingsObject)
    Q_PROPERTY(QObject *QualiLookup READ QualiLookupObject)
    Q_PROPERTY(QString DaysAsDates READ DaysAsDates WRITE IgnoreText)
    Q_PROPERTY(double StartOfT READ StartOfT WRITE IgnoreDate)
    Q_PROPERTY(double EndOfT READ EndOfT WRITE IgnoreDate)
    Q_PROPERTY(QString PartsPerDay READ PartsPerDay WRITE IgnoreText)
    Q_PROPERTY(QString PartsPerDayHTML READ PartsPerDayHTML WRITE IgnoreText)
    KOBU_HTML_PROPERTY("AddTextText")
    KOBU_HTML_PROPERTY("PartsPerDayHTML")
    KOBU_JSON_PROPERTIES(THvkKobuTournamentData, TKOBUModelBase, {"HvID", "HvID"},
                         {"Comment", "Comment"}, {"CommentHistory", "CommentH"},
                         {"AddText", "AddText"}, {"AddTextText", "AddTextText"},
                         {"AdditionalNenngeld", "LKAbg", TJSONValueDataType::jvFloat},
                         {"NoLKforWB", "noLKWB"},
                         {"Nennschluss", "RegEnd", TJSONValueDataType::jvDateTime},
                         {"TournamentParts", "Parts", TJSONValueDataType::jvObj},
                         {"VANummer", "VANr", TJSONValueDataType::jvString},
                         {"Nennung", "Nenn", TJSONValueDataType::jvObj},
                         {"Rechnung", "Bill", TJSONValueDataType::jvObj},
                         {"NeOnAP", "Online", TJSONValueDataType::jvObj},
                         {"NeOnKonto", "NeOn", TJSONValueDataType::jvObj},
                         {"Veranstaltungsort", "VOrt", TJSONValueDataType::jvObj},
                         {"BesBestimmungen", "BBst", TJSONValueDataType::jvObj},
                         {"Teilnehmerkreis", "TNGr", TJSONValueDataType::jvObj},
                         {"BeschaffenheitPlatz", "FieldCond", TJSONValueDataType::jvObj},
                         {"Officials", "Officials", TJSONValueDataType::jvObj},
                         {"Association", "Asso"}, {"Location", "Loc"},
                         {"Veranstalter", "Veranstalter"}, {"VeranstalterText", "VeranstalterText"},
                         {"VeranstalterType", "VeranstalterType"}, {"LateEntry", "LateEntry"},
                         {"PartsPerDayText", "ZEText"},
                         {"DatesAsString", "Dates", TJSONValueDataType::jvString},
                         {"TournamentFees", "TournamentFees", TJSONValueDataType::jvObj})
    KOBU_MODEL_TYP("VTOUR")

public:
    explicit THvkKobuTournamentData(TKOBUModelBase *aMaster = nullptr);
    ~THvkKobuTournamentData() override;
    THvkKobuTournamentData(const THvkKobuTournamentData &) = delete;
    THvkKobuTournamentData &operator=(const THvkKobuTournamentData &) = delete;

    // The key of the master project version (V and the project id); "????" without one.
    QString GetKey() const override;
    // The show is always stored whole, under its own key.
    TKOBUModelBase *GetModelToSave() override { return this; }
    // Reads the show. A held contact ("Nenn", "Bill", "Online") whose kind differs from
    // the "MTyp" of its JSON is dropped first, so the reader creates one of the right kind
    // (a person's data is never read into a club); a failing read gives it back.
    void SetAsJSON(const QJsonValue &Value) override;
    // The master project version's time becomes now.
    void BeforeLocalSave() override;

    // The days of DatesAsString, parsed again on every call (the days always follow the
    // stored string). The object belongs to the show.
    THvkKobuTournamentdays *TournamentDays() const;
    QString DaysAsDates() const { return TournamentDays()->AsDates(); }
    TDateTime StartOfT() const { return TournamentDays()->TheStart(); }
    TDateTime EndOfT() const { return TournamentDays()->TheEnd(); }
    // The day whose catalogue applies: the first show day, today for a show without days
    // (a show asking for the catalogue of day 0 could never be opened again).
    TDateTime CatalogDate() const;
    // The catalogue of the master project version; none without one.
    THvkKobuTournamentPartDefCatalog *Catalog() const;

    // The competitions; the list belongs to the show.
    THvkKobuTournamentPartsData *TournamentParts() const { return fParts; }
    // The number after the highest competition number, at least 1 (never past the
    // largest integer); it is kept in NextNumber as well.
    int GetNextNumber();

    THvkKobuOfficials *Officials() const { return fOfficials; }
    // The fees. A new list (none is refused) belongs to the show from then on, and the
    // former one is freed.
    THvkKobuTournamentFees *TournamentFees() const { return fFees; }
    void SetTournamentFees(std::unique_ptr<THvkKobuTournamentFees> aValue);
    // Forms, text blocks and configuration values; filled by the version module, not
    // from the show's own JSON.
    TKOBUModelTournamentSettings *Settings() const { return fSettings; }
    TKOBUOfficialsLookup *QualiLookup() const { return fQualiLookup; }

    // The address for entries and the billing address: any kind of contact, none at
    // first (the reader creates them by their "MTyp"). The setters adopt the new contact
    // (none empties the place) and hand the former one back.
    TKOBUModelWithContexts *Nennung() const { return fNennung; }
    std::unique_ptr<TKOBUModelWithContexts>
    SetNennung(std::unique_ptr<TKOBUModelWithContexts> aValue);
    TKOBUModelWithContexts *Rechnung() const { return fRechnung; }
    std::unique_ptr<TKOBUModelWithContexts>
    SetRechnung(std::unique_ptr<TKOBUModelWithContexts> aValue);
    // The contact person for online entries: a person only (by name anything else is
    // refused with "falscher Typ").
    THvkJSONPerson *NeOnAP() const;
    std::unique_ptr<THvkJSONPerson> SetNeOnAP(std::unique_ptr<THvkJSONPerson> aValue);
    // The bank account for online entries and the address of the show grounds.
    THvkJSONAccountData *NeOnKonto() const { return fNeOnKonto; }
    THvkJSONAddressData *Veranstaltungsort() const { return fVeranstaltungsort; }
    // Special provisions, eligible participants, condition of arenas and grounds.
    TKOBUModelText *BesBestimmungen() const { return fBesBestimmungen; }
    TKOBUModelText *Teilnehmerkreis() const { return fTeilnehmerkreis; }
    TKOBUModelText *BeschaffenheitPlatz() const { return fBeschaffenheitPlatz; }
    // Always none.
    QObject *LastYearTournament() const { return nullptr; }

    // The text blocks of the settings' group aGroup for the property path aPath, in a new
    // list; empty without such a group.
    QList<TKOBUModelBase *> TextBlocks(const QString &aGroup, const QString &aPath) const;
    // The blocks of the group "CTOU".
    std::optional<QList<TKOBUModelBase *>> GetBuildingBlocks(const QString &aPropertyName) override;

    // Makes this show a copy of aModel (read from its JSON: parts, contacts, texts,
    // officials and fees are replaced) but keeps its own organiser, number, title,
    // association, place, days, closing date, HvID and comments. The parts taken over
    // are new to the regional body: their HvID becomes 0.
    void AssignFromTemplate(const TKOBUModelBase &aModel);

    // Stores aStorageString as the show days. Every part with a day (1..21) moves to the
    // slot that holds its former date in the new days (compared on whole days), or to 0
    // when that date is gone; answers the number of parts that lost their day. Only here
    // are the parts' days remapped: writing DatesAsString or reading never does it.
    int ChangeDays(const QString &aStorageString);

    // The provisional time schedule: one line per day ("Sa. vorm.: 1,2; nachm.: 3"), each
    // ended by CR LF; only parts whose day slot holds a date. Empty without such parts.
    QString PartsPerDay() const;
    // The same with every CR LF as "<br>".
    QString PartsPerDayHTML() const;

    // Token 8201: the names of the officials whose function is parameter 1, joined by
    // parameter 2, as HTML (names escaped; entries without a person skipped). Every other
    // token as any model answers it.
    void Evaluate(TBasicInformationEvaluation *Evaluation) override;
    // The form of one competition (the settings' part form), made and loaded on the first
    // call and kept; the same object whatever the name. A part form whose field block does
    // not read raises (and is tried again on the next call).
    TMergableHTML *GetHTMLTemplate(const QString &AName) override;

    // The highest additional fee of a competition: the configuration value
    // "KOBU Zusatzgebühr"; 0 when it is missing, no number or below 0 (a negative limit
    // would allow negative fees).
    double MaxZusatzgebuehr() const;

    // The number proposed for the next competition (GetNextNumber, Number of a part).
    int NextNumber = 0;
    int HvID = 0;
    QString Comment;
    QString CommentHistory;
    QString AddText;
    QString AddTextText;
    // Surcharge of the regional commission added to entry fees.
    double AdditionalNenngeld = 0;
    bool NoLKforWB = false;
    // Closing date for entries.
    TDateTime Nennschluss = 0;
    QString VANummer;
    QString Association;
    QString Location;
    QString Veranstalter;
    QString VeranstalterText;
    QString VeranstalterType;
    bool LateEntry = false;
    // Free text for the provisional time schedule.
    QString PartsPerDayText;
    // The show days in storage form.
    QString DatesAsString;

private:
    QObject *TournamentDaysObject() const { return TournamentDays(); }
    QObject *TournamentPartsObject() const;
    QObject *NennungObject() const;
    void SetNennungObject(QObject *aValue);
    QObject *RechnungObject() const;
    void SetRechnungObject(QObject *aValue);
    QObject *NeOnAPObject() const;
    void SetNeOnAPObject(QObject *aValue);
    QObject *NeOnKontoObject() const;
    QObject *VeranstaltungsortObject() const;
    QObject *BesBestimmungenObject() const;
    QObject *TeilnehmerkreisObject() const;
    QObject *BeschaffenheitPlatzObject() const;
    void IgnoreObject(QObject *) {}
    // Puts aValue (adopted: child and submodel of the show) into aPlace and hands the
    // former contact back, detached from the show.
    std::unique_ptr<TKOBUModelWithContexts>
    ExchangeContact(QPointer<TKOBUModelWithContexts> &aPlace,
                    std::unique_ptr<TKOBUModelWithContexts> aValue);
    QObject *OfficialsObject() const;
    QObject *TournamentFeesObject() const;
    void SetTournamentFeesObject(QObject *aValue);
    QObject *SettingsObject() const;
    QObject *QualiLookupObject() const;
    void IgnoreText(const QString &) {}
    void IgnoreDate(double) {}

    THvkKobuTournamentdays *fDays;
    THvkKobuTournamentPartsData *fParts;
    // Children of the show (the contacts once there are any).
    QPointer<TKOBUModelWithContexts> fNennung;
    QPointer<TKOBUModelWithContexts> fRechnung;
    QPointer<TKOBUModelWithContexts> fNeOnAP;
    THvkJSONAccountData *fNeOnKonto;
    THvkJSONAddressData *fVeranstaltungsort;
    TKOBUModelText *fBesBestimmungen;
    TKOBUModelText *fTeilnehmerkreis;
    TKOBUModelText *fBeschaffenheitPlatz;
    THvkKobuOfficials *fOfficials;
    TKOBUOfficialsLookup *fQualiLookup;
    TKOBUModelTournamentSettings *fSettings;
    // A child of the show from the start: the JSON always carries the fees' array, so an
    // empty list written at once cannot be told from one created on first access.
    THvkKobuTournamentFees *fFees;
    std::unique_ptr<TMergableHTML> fPartForm;
};

// One competition definition of the federation's catalogue. Competitions refer to it by
// TemplateID and read many of their values from it.
class THvkKobuTournamentPartDef : public TKOBUModelBase
{
    Q_OBJECT
    Q_PROPERTY(int ID MEMBER ID)
    Q_PROPERTY(QString TemplateID MEMBER TemplateID)
    Q_PROPERTY(QString Pruefungssschluessel MEMBER Pruefungssschluessel)
    Q_PROPERTY(QString Richtverfahren MEMBER Richtverfahren)
    Q_PROPERTY(QString Bezeichnung1 MEMBER Bezeichnung1)
    Q_PROPERTY(QString Bezeichnung2 MEMBER Bezeichnung2)
    Q_PROPERTY(QString Klasse MEMBER Klasse)
    Q_PROPERTY(QString Sterne MEMBER Sterne)
    Q_PROPERTY(QString Disziplin MEMBER Disziplin)
    Q_PROPERTY(QString Aufgaben MEMBER Aufgaben)
    Q_PROPERTY(QString Leistungsklassen MEMBER Leistungsklassen)
    Q_PROPERTY(int VerlangteNennungen MEMBER VerlangteNennungen)
    Q_PROPERTY(KOBUTournamentTypes::TTCParticipationType EinzelMannschaft MEMBER EinzelMannschaft)
    Q_PROPERTY(KOBUTournamentTypes::TVTCWHoPays EinsatzPro MEMBER EinsatzPro)
    Q_PROPERTY(KOBUTournamentTypes::TVHorseType HorseTyp MEMBER HorseTyp)
    Q_PROPERTY(QString PferdeAlter MEMBER PferdeAlter)
    Q_PROPERTY(QString GespannArt MEMBER GespannArt)
    Q_PROPERTY(double MaxGeld MEMBER MaxGeld)
    Q_PROPERTY(double MinGeld MEMBER MinGeld)
    Q_PROPERTY(double NennGeld MEMBER NennGeld)
    Q_PROPERTY(double StartGeld MEMBER StartGeld)
    Q_PROPERTY(int MinAgeReiter MEMBER MinAgeReiter)
    Q_PROPERTY(QString Ehrenpreis MEMBER Ehrenpreis)
    Q_PROPERTY(QString Zuechterpraemie MEMBER Zuechterpraemie)
    Q_PROPERTY(QString Teilnehmerkreis MEMBER Teilnehmerkreis)
    Q_PROPERTY(QString Ausruestung MEMBER Ausruestung)
    Q_PROPERTY(KOBUTournamentTypes::TVStartSeqType Startfolge MEMBER Startfolge)
    Q_PROPERTY(KOBUTournamentTypes::TLPO2008Type LPWB MEMBER LPWB)
    Q_PROPERTY(KOBUTournamentTypes::TLPO2008TPTyp TPTyp MEMBER TPTyp)
    Q_PROPERTY(int Hindernishoehe MEMBER Hindernishoehe)
    Q_PROPERTY(bool GeschlossenErlaubt MEMBER GeschlossenErlaubt)
    Q_PROPERTY(bool Fuer20ProzentBerechnung MEMBER Fuer20ProzentBerechnung)
    KOBU_PROPERTY_ALIAS("Prüfungssschlüssel", "Pruefungssschluessel")
    KOBU_PROPERTY_ALIAS("Züchterprämie", "Zuechterpraemie")
    KOBU_PROPERTY_ALIAS("Ausrüstung", "Ausruestung")
    KOBU_PROPERTY_ALIAS("Für20ProzentBerechnung", "Fuer20ProzentBerechnung")
    KOBU_JSON_PROPERTIES(THvkKobuTournamentPartDef, TKOBUModelBase, {"ID", "ID"},
                         {"TemplateID", "TemplateID"}, {"Pruefungssschluessel", "Shortname"},
                         {"Richtverfahren", "PruefRichtlinienNr"}, {"Bezeichnung1", "Bezeichnung1"},
                         {"Bezeichnung2", "Bezeichnung2"}, {"Klasse", "Klasse"},
                         {"Sterne", "Stars"}, {"Disziplin", "DIS"}, {"Aufgaben", "Aufgaben"},
                         {"Leistungsklassen", "Leistungsklassen"}, {"VerlangteNennungen", "VN"},
                         {"EinzelMannschaft", "E_M", TJSONValueDataType::jvOrd},
                         {"EinsatzPro", "Ei"}, {"HorseTyp", "HorseTyp"},
                         {"PferdeAlter", "Perdealter"}, {"GespannArt", "GespannArt"},
                         {"MaxGeld", "MaxGeld", TJSONValueDataType::jvFloat},
                         {"MinGeld", "MinGeld", TJSONValueDataType::jvFloat},
                         {"NennGeld", "NennGeld", TJSONValueDataType::jvFloat},
                         {"StartGeld", "StartGeld", TJSONValueDataType::jvFloat},
                         {"MinAgeReiter", "MinAgeReitert"}, {"Ehrenpreis", "AddPricesE"},
                         {"Zuechterpraemie", "AddPricesZP"}, {"Teilnehmerkreis", "Teilnehmerkreis"},
                         {"Ausruestung", "Ausr"}, {"Startfolge", "SF"}, {"LPWB", "LPWB"},
                         {"TPTyp", "TPTyp"}, {"Hindernishoehe", "HHoehe"},
                         {"GeschlossenErlaubt", "ClosedForProsAllowed"},
                         {"Fuer20ProzentBerechnung", "CalcPartFor20Percent"})

public:
    using TKOBUModelBase::TKOBUModelBase;

    // Riders without a licence are admitted: the performance classes contain "ohne".
    bool WithOutLicenceAllowed() const;

    int ID = 0;
    // Unique within the catalogue; competitions refer to it.
    QString TemplateID;
    // The competition key of the federation (WB1000).
    QString Pruefungssschluessel;
    // The number of the judging procedure.
    QString Richtverfahren;
    QString Bezeichnung1;
    QString Bezeichnung2;
    QString Klasse;
    // Stars of the class; the first character may be a digit.
    QString Sterne;
    QString Disziplin;
    // The tests offered, ","-separated; an item may have a leading part before "/".
    QString Aufgaben;
    // The admitted performance classes; "ohne" admits riders without a licence.
    QString Leistungsklassen;
    int VerlangteNennungen = 0;
    TTCParticipationType EinzelMannschaft = TTCParticipationType::tcptSingle;
    TVTCWHoPays EinsatzPro = TVTCWHoPays::wpUnknown;
    TVHorseType HorseTyp = TVHorseType::htUnknown;
    QString PferdeAlter;
    QString GespannArt;
    // Highest prize money; 0 none.
    double MaxGeld = 0;
    double MinGeld = 0;
    double NennGeld = 0;
    double StartGeld = 0;
    int MinAgeReiter = 0;
    QString Ehrenpreis;
    QString Zuechterpraemie;
    QString Teilnehmerkreis;
    QString Ausruestung;
    TVStartSeqType Startfolge = TVStartSeqType::sqtNone;
    TLPO2008Type LPWB = TLPO2008Type::lpo2008Old;
    TLPO2008TPTyp TPTyp = TLPO2008TPTyp::lpo2008ptUnknown;
    int Hindernishoehe = 0;
    bool GeschlossenErlaubt = false;
    bool Fuer20ProzentBerechnung = false;
    // Not stored.
    TLPO2008TPTyp FPartType = TLPO2008TPTyp::lpo2008ptUnknown;
};

using THvkKobuTournamentPartDefList = TKOBUMasteredModelList<THvkKobuTournamentPartDef>;

// A catalogue of competition definitions valid from one day on, with the price table from
// which the fees of its competitions are proposed. The catalogue owns its definitions (a
// list that is its QObject child) and is their master.
class THvkKobuTournamentPartDefCatalog : public TKOBUModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(double ValidFrom MEMBER ValidFrom)
    Q_PROPERTY(int Version MEMBER Version)
    Q_PROPERTY(qint64 PriceTableID MEMBER PriceTableID)
    KOBU_JSON_PROPERTIES(THvkKobuTournamentPartDefCatalog, TKOBUModelBase, {"Name", "name"},
                         {"ValidFrom", "from", TJSONValueDataType::jvDateTime},
                         {"Version", "version"},
                         {"PriceTableID", "PriceTable", TJSONValueDataType::jvIdent})
    KOBU_MODEL_TYP("CAT")

public:
    explicit THvkKobuTournamentPartDefCatalog(TKOBUModelBase *aMasterModel = nullptr);
    ~THvkKobuTournamentPartDefCatalog() override;

    // "CAT" and the first day of validity as yyyy-mm-dd (CAT2019-01-01).
    QString GetKey() const override;

    // Reads the values and the definitions ("defs"). A value that is no object or has no
    // array "defs" raises "Keine Daten für Prüfungskatalog vorhanden!"; a definition that
    // is no object, or a TemplateID read twice, raises too. On an error the catalogue keeps
    // its former content; a successful read replaces the definitions.
    void SetAsJSON(const QJsonValue &Value) override;

    // Appends the definition (the catalogue takes it over) and registers it under its
    // TemplateID; a TemplateID already present raises "Duplicates not allowed: " + ID and
    // leaves the catalogue unchanged. Returns the index.
    int Add(std::unique_ptr<THvkKobuTournamentPartDef> aPart);
    int Count() const { return fDefs->Count(); }
    // The definition at idx; an index outside 0..Count-1 raises an error.
    THvkKobuTournamentPartDef *GetItems(int idx) const { return fDefs->Item(idx); }
    const THvkKobuTournamentPartDefList &Defs() const { return *fDefs; }

    // The definition with this TemplateID, or none.
    THvkKobuTournamentPartDef *ByTemplateID(const QString &aTemplateID) const
    {
        return fByTemplateID.value(aTemplateID);
    }
    // The definition with TemplateID aPrKey; else the first WB definition whose competition
    // key is aPrKey; else none.
    THvkKobuTournamentPartDef *DefByKey(const QString &aPrKey) const;

    // Empties aDefList and appends, in catalogue order, references to the definitions that
    // pass every filter: rules aLPWBType (unless 0), discipline aDIS and class aKlasse
    // (unless empty), type aTyp (unless 0), and every blank-separated word of aText, ignoring
    // case, inside name lines and judging procedure joined by blanks.
    void Select(QList<THvkKobuTournamentPartDef *> &aDefList, TLPO2008Type aLPWBType,
                const QString &aDIS, const QString &aKlasse, const QString &aText,
                TLPO2008TPTyp aTyp) const;

    // Proposes the fees of a competition from the first matching price-table row: the
    // entry fee (ANennGeld) and start fee (AStartGeld), or with one fee only the Einsatz in
    // ANennGeld, the start fee set to 0 and StartgeldOnlyEinsatz; Geld becomes the row's
    // proposed prize money when it has one. Amounts are compared and assigned in whole
    // cents; an amount the proposal does not replace stays as it was. Answers the
    // correction text ("" when nothing changed, "Keinen Eintrag gefunden" without a row).
    QString RecalcStartNenngeld(TLPO2008Type LPO2008, const QString &KlasseStars,
                                TLPO2008TPTyp lpo2008ptyp, TTCParticipationType e_m, double &Geld,
                                bool OnlyEinsatz, double &ANennGeld, double &AStartGeld,
                                double &StartgeldOnlyEinsatz) const;

    // Filled by the project module from the value object keyed by PriceTableID.
    TKOBUPriceTable &PriceTable() { return fPriceTable; }
    const TKOBUPriceTable &PriceTable() const { return fPriceTable; }

    QString Name;
    TDateTime ValidFrom = 0;
    int Version = 0;
    // The key under which the price table is loaded.
    qint64 PriceTableID = 0;

protected:
    // The definitions ("defs") behind the catalogue's own pairs.
    void WriteMoreJSON(TJSONTextWriter &aWriter) const override;

private:
    THvkKobuTournamentPartDefList *fDefs;
    QHash<QString, THvkKobuTournamentPartDef *> fByTemplateID;
    TKOBUPriceTable fPriceTable;
};
