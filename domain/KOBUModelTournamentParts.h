#pragma once

#include "KOBUDateTime.h"
#include "KOBUModelsBase.h"
#include "KOBUTournamentTypes.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class THvkKobuTournamentData;
class THvkKobuTournamentPartDef;
class THvkKobuTournamentPartDefCatalog;

// One competition of a show: its number, the definition of the catalogue it follows
// (TemplateID), day and time of day, prize money and fees, the admitted riders and horses
// and the free texts of the announcement. Its show is its master.
class THvkKobuTournamentPartData : public TKOBUModelBase, public IKOBUTextBlockModel
{
    Q_OBJECT
    Q_INTERFACES(IKOBUTextBlockModel)
    Q_PROPERTY(int HvID MEMBER HvID)
    Q_PROPERTY(QString Comment MEMBER Comment)
    Q_PROPERTY(QString CommentHistory MEMBER CommentHistory)
    Q_PROPERTY(int Number READ Number WRITE SetNumber)
    Q_PROPERTY(QString TitleText MEMBER TitleText)
    Q_PROPERTY(QString SubTitleText MEMBER SubTitleText)
    Q_PROPERTY(QString AddPricesE MEMBER AddPricesE)
    Q_PROPERTY(QString AddPricesZP MEMBER AddPricesZP)
    Q_PROPERTY(QString Aufgabe READ Aufgabe WRITE SetAufgabe)
    Q_PROPERTY(QString AufgabeText READ AufgabeText WRITE SetAufgabeText)
    Q_PROPERTY(QString AusrText READ AusrText WRITE SetAusrText)
    Q_PROPERTY(QString Bezeichnung1 MEMBER Bezeichnung1)
    Q_PROPERTY(QString Bezeichnung2 MEMBER Bezeichnung2)
    Q_PROPERTY(QString BezeichnungText READ BezeichnungText WRITE SetBezeichnungText)
    Q_PROPERTY(bool ClosedForPros MEMBER ClosedForPros)
    Q_PROPERTY(bool EiBeiNennung MEMBER EiBeiNennung)
    Q_PROPERTY(bool EiBeiStart MEMBER EiBeiStart)
    Q_PROPERTY(KOBUTournamentTypes::TVTCWHoPays EiNotForm MEMBER EiNotForm)
    Q_PROPERTY(double Geld MEMBER Geld)
    Q_PROPERTY(QString GeldText MEMBER GeldText)
    Q_PROPERTY(bool GeldNichtAusgezahlt MEMBER GeldNichtAusgezahlt)
    Q_PROPERTY(bool HasLateEntry MEMBER HasLateEntry)
    Q_PROPERTY(KOBUTournamentTypes::TVHorseType HorseTyp MEMBER HorseTyp)
    Q_PROPERTY(bool International MEMBER International)
    Q_PROPERTY(bool IsFinal MEMBER IsFinal)
    Q_PROPERTY(bool IsQualification MEMBER IsQualification)
    Q_PROPERTY(double LateEntry MEMBER LateEntry)
    Q_PROPERTY(QString Leistungsklassen MEMBER Leistungsklassen)
    Q_PROPERTY(QString LeistungsklassenText READ LeistungsklassenText WRITE SetLeistungsklassenText)
    Q_PROPERTY(int MaxAge MEMBER MaxAge)
    Q_PROPERTY(int MaxHorses MEMBER MaxHorses)
    Q_PROPERTY(QString MaxHorsesText READ MaxHorsesText WRITE SetMaxHorsesText)
    Q_PROPERTY(int MaxRiders MEMBER MaxRiders)
    Q_PROPERTY(int MaxStartPlaces MEMBER MaxStartPlaces)
    Q_PROPERTY(int MinAge MEMBER MinAge)
    Q_PROPERTY(double NennGeld MEMBER NennGeld)
    Q_PROPERTY(QString NennGeldText READ NennGeldText WRITE SetNennGeldText)
    Q_PROPERTY(bool OnlyEinsatz MEMBER OnlyEinsatz)
    Q_PROPERTY(QString Partition MEMBER Partition)
    Q_PROPERTY(QString PferdeAlter MEMBER PferdeAlter)
    Q_PROPERTY(QString PferdeAlterText READ PferdeAlterText WRITE SetPferdeAlterText)
    Q_PROPERTY(QString RichtverfahrenText READ RichtverfahrenText WRITE SetRichtverfahrenText)
    Q_PROPERTY(KOBUTournamentTypes::TVStartSeqType SF MEMBER SF)
    Q_PROPERTY(double Sockelbetrag MEMBER Sockelbetrag)
    Q_PROPERTY(double SpareTime MEMBER SpareTime)
    Q_PROPERTY(double Startgeld MEMBER Startgeld)
    Q_PROPERTY(int TDay MEMBER TDay)
    Q_PROPERTY(QString TDayStrText MEMBER TDayStrText)
    Q_PROPERTY(QString Teilnehmerkreis MEMBER Teilnehmerkreis)
    Q_PROPERTY(QString TeilnehmerkreisText READ TeilnehmerkreisText WRITE SetTeilnehmerkreisText)
    Q_PROPERTY(QString TemplateID MEMBER TemplateID)
    Q_PROPERTY(KOBUTournamentTypes::TVTournamentPartDayTime TimeOfDay MEMBER TimeOfDay)
    Q_PROPERTY(int VN MEMBER VN)
    Q_PROPERTY(double Zusatzgebuehr MEMBER Zusatzgebuehr)
    // Not stored: the stored test of each kind, the show and catalogue, the day.
    Q_PROPERTY(QString AufgabeLP MEMBER AufgabeLP)
    Q_PROPERTY(QString AufgabeWB MEMBER AufgabeWB)
    Q_PROPERTY(QObject *Tournament READ TournamentObject)
    Q_PROPERTY(QObject *Template READ TemplateObject)
    Q_PROPERTY(QObject *TemplateList READ CatalogObject)
    Q_PROPERTY(QObject *Catalog READ CatalogObject)
    // Computed: their setters ignore what they get (views write every bound control back
    // by name, and a refused write would stop the rest).
    Q_PROPERTY(double Time READ Time WRITE IgnoreDate)
    Q_PROPERTY(QString TimeAsDayString READ TimeAsDayString WRITE IgnoreText)
    Q_PROPERTY(QString TimeAsDayStrings READ TimeAsDayStrings WRITE IgnoreText)
    Q_PROPERTY(QString TDayStr READ TDayStr WRITE SetTDayStr)
    // From the definition.
    Q_PROPERTY(QString Ausr READ Ausr WRITE IgnoreText)
    Q_PROPERTY(QString Klasse READ Klasse WRITE IgnoreText)
    Q_PROPERTY(QString Stars READ Stars WRITE IgnoreText)
    Q_PROPERTY(QString GespannArt READ GespannArt WRITE IgnoreText)
    Q_PROPERTY(QString PrKey READ PrKey WRITE IgnoreText)
    Q_PROPERTY(QString PruefRichtlinienNr READ PruefRichtlinienNr WRITE IgnoreText)
    Q_PROPERTY(QString DIS READ DIS WRITE IgnoreText)
    Q_PROPERTY(int Hindernishoehe READ Hindernishoehe WRITE IgnoreInt)
    Q_PROPERTY(QString LPWB READ LPWB WRITE IgnoreText)
    Q_PROPERTY(double MinGeld READ MinGeld WRITE IgnoreNumber)
    Q_PROPERTY(double MaxGeld READ MaxGeld WRITE IgnoreNumber)
    Q_PROPERTY(double AdditionalNennGeld READ AdditionalNennGeld WRITE IgnoreNumber)
    Q_PROPERTY(QString Aufgaben READ Aufgaben WRITE IgnoreText)
    Q_PROPERTY(QString LKL READ LKL WRITE IgnoreText)
    Q_PROPERTY(QString PferdeAlterL READ PferdeAlterL WRITE IgnoreText)
    Q_PROPERTY(QString TeilnehmerkreisL READ TeilnehmerkreisL WRITE IgnoreText)
    Q_PROPERTY(QString MinHorseAge READ MinHorseAge WRITE IgnoreText)
    // Ages and texts.
    Q_PROPERTY(int MinYear READ MinYear WRITE SetMinYear)
    Q_PROPERTY(int MaxYear READ MaxYear WRITE SetMaxYear)
    Q_PROPERTY(QString AgeClasses READ AgeClasses WRITE IgnoreText)
    Q_PROPERTY(QString Einsatz READ Einsatz WRITE IgnoreText)
    Q_PROPERTY(bool HasLateEntryForm READ HasLateEntryForm WRITE SetHasLateEntryForm)
    Q_PROPERTY(QString HorseTypes READ HorseTypes WRITE IgnoreText)
    Q_PROPERTY(QString HorseTypAsString READ HorseTypAsString WRITE IgnoreText)
    Q_PROPERTY(QString SFL READ SFL WRITE IgnoreText)
    Q_PROPERTY(QString SFAsString READ SFAsString WRITE IgnoreText)
    Q_PROPERTY(QString Startfolge READ Startfolge WRITE IgnoreText)
    Q_PROPERTY(QString TimeOfDayStrings READ TimeOfDayStrings WRITE IgnoreText)
    Q_PROPERTY(QString TimeOfDayAsString READ TimeOfDayAsString WRITE IgnoreText)
    Q_PROPERTY(QString WhoPaysAsString READ WhoPaysAsString WRITE IgnoreText)
    Q_PROPERTY(QString MaxHorsesList READ MaxHorsesList WRITE IgnoreText)
    Q_PROPERTY(QString MaxRidersList READ MaxRidersList WRITE IgnoreText)
    Q_PROPERTY(QString MaxHorsesAsString READ MaxHorsesAsString WRITE SetMaxHorsesAsString)
    Q_PROPERTY(QString MaxRidersAsString READ MaxRidersAsString WRITE SetMaxRidersAsString)
    // Edited with rich editors: forms take them as HTML.
    KOBU_HTML_PROPERTY("TitleText")
    KOBU_HTML_PROPERTY("SubTitleText")
    KOBU_HTML_PROPERTY("AufgabeText")
    KOBU_HTML_PROPERTY("AusrText")
    KOBU_HTML_PROPERTY("BezeichnungText")
    KOBU_HTML_PROPERTY("LeistungsklassenText")
    KOBU_HTML_PROPERTY("MaxHorsesText")
    KOBU_HTML_PROPERTY("NennGeldText")
    KOBU_HTML_PROPERTY("PferdeAlterText")
    KOBU_HTML_PROPERTY("RichtverfahrenText")
    KOBU_HTML_PROPERTY("TeilnehmerkreisText")
    KOBU_JSON_PROPERTIES(
        THvkKobuTournamentPartData, TKOBUModelBase, {"HvID", "hvid"}, {"Comment", "Comment"},
        {"CommentHistory", "CommentH"}, {"Number", "Number"}, {"TitleText", "TitleText"},
        {"SubTitleText", "SubTitleText"}, {"AddPricesE", "AddPricesE"},
        {"AddPricesZP", "AddPricesZP"}, {"Aufgabe", "Aufgabe"}, {"AufgabeText", "AufgabeT"},
        {"AusrText", "AusrT"}, {"Bezeichnung1", "Bezeichung1"}, {"Bezeichnung2", "Bezeichung2"},
        {"BezeichnungText", "BezT"}, {"ClosedForPros", "ClosedForPros"},
        {"EiBeiNennung", "EiBeiNennung"}, {"EiBeiStart", "EiBeiStart"},
        {"EiNotForm", "EiNotForm", TJSONValueDataType::jvOrd},
        {"Geld", "Geld", TJSONValueDataType::jvFloat}, {"GeldText", "GeldT"},
        {"GeldNichtAusgezahlt", "PricesNotPaid"}, {"HasLateEntry", "HasLateEntry"},
        {"HorseTyp", "HorseTyp", TJSONValueDataType::jvOrd}, {"International", "International"},
        {"IsFinal", "IsFinal"}, {"IsQualification", "IsQuali"},
        {"LateEntry", "LateEntry", TJSONValueDataType::jvFloat},
        {"Leistungsklassen", "Leistungsklassen"}, {"LeistungsklassenText", "LeistungsklassenT"},
        {"MaxAge", "MaxAge"}, {"MaxHorses", "MaxHorses"}, {"MaxHorsesText", "MaxHorsesText"},
        {"MaxRiders", "MaxRiders"}, {"MaxStartPlaces", "MaxStartPlaces"}, {"MinAge", "MinAge"},
        {"NennGeld", "Nenngeld", TJSONValueDataType::jvFloat}, {"NennGeldText", "NenngeldText"},
        {"OnlyEinsatz", "OnlyEinsatz"}, {"Partition", "Partition"}, {"PferdeAlter", "PerdeAlter"},
        {"PferdeAlterText", "PerdeAlterT"}, {"RichtverfahrenText", "RichtVT"},
        {"SF", "SF", TJSONValueDataType::jvOrd},
        {"Sockelbetrag", "Sockelbetrag", TJSONValueDataType::jvFloat},
        {"SpareTime", "SpareTime", TJSONValueDataType::jvDateTime},
        {"Startgeld", "Startgeld", TJSONValueDataType::jvFloat}, {"TDay", "TDay"},
        {"TDayStrText", "TDayStrT"}, {"Teilnehmerkreis", "Teilnehmerkreis"},
        {"TeilnehmerkreisText", "TeilnehmerkreisT"}, {"TemplateID", "TemplateID"},
        {"TimeOfDay", "TimeOfDay", TJSONValueDataType::jvOrd}, {"VN", "VN"},
        {"Zusatzgebuehr", "Zusatzgeb", TJSONValueDataType::jvFloat})
    KOBU_MODEL_TYP("CTOUP")

public:
    // The day selection's first item: the competition is not entered into the provisional
    // time schedule.
    static QString NotInScheduleText();

    explicit THvkKobuTournamentPartData(TKOBUModelBase *aMasterModel = nullptr);
    ~THvkKobuTournamentPartData() override;

    // The show: the master when it is one, else none.
    THvkKobuTournamentData *Tournament() const;
    // The catalogue of the show's project version; none without one.
    THvkKobuTournamentPartDefCatalog *Catalog() const;
    // The catalogue's definition with this TemplateID; none without catalogue or for an
    // unknown TemplateID.
    THvkKobuTournamentPartDef *Template() const;

    int Number() const { return fNumber; }
    // Stores the number; a number at or above the show's NextNumber moves that to the
    // number plus 1 (never past the largest integer).
    void SetNumber(int aValue);

    // The test of the competition's kind: AufgabeLP for a definition of the LP kind, else
    // AufgabeWB. Writing sets both.
    QString Aufgabe() const;
    void SetAufgabe(const QString &aValue);

    // The long texts come back without "<p>" and with "</p>" as "<br>"; they are stored
    // as given.
    QString AufgabeText() const { return LongText(fAufgabeText); }
    void SetAufgabeText(const QString &aValue) { fAufgabeText = aValue; }
    QString AusrText() const { return LongText(fAusrText); }
    void SetAusrText(const QString &aValue) { fAusrText = aValue; }
    QString BezeichnungText() const { return LongText(fBezeichnungText); }
    void SetBezeichnungText(const QString &aValue) { fBezeichnungText = aValue; }
    QString LeistungsklassenText() const { return LongText(fLeistungsklassenText); }
    void SetLeistungsklassenText(const QString &aValue) { fLeistungsklassenText = aValue; }
    QString MaxHorsesText() const { return LongText(fMaxHorsesText); }
    void SetMaxHorsesText(const QString &aValue) { fMaxHorsesText = aValue; }
    QString NennGeldText() const { return LongText(fNennGeldText); }
    void SetNennGeldText(const QString &aValue) { fNennGeldText = aValue; }
    QString PferdeAlterText() const { return LongText(fPferdeAlterText); }
    void SetPferdeAlterText(const QString &aValue) { fPferdeAlterText = aValue; }
    QString RichtverfahrenText() const { return LongText(fRichtverfahrenText); }
    void SetRichtverfahrenText(const QString &aValue) { fRichtverfahrenText = aValue; }
    QString TeilnehmerkreisText() const { return LongText(fTeilnehmerkreisText); }
    void SetTeilnehmerkreisText(const QString &aValue) { fTeilnehmerkreisText = aValue; }

    // The date of the show-day slot TDay; 0 without show or for a TDay outside 1..21.
    TDateTime Time() const;
    // Time as "ddd dd.mm.yyyy"; empty without a day.
    QString TimeAsDayString() const;
    // The show days as a selection list (the first item: not in the time schedule).
    QString TimeAsDayStrings() const;
    // NotInScheduleText for TDay 0 or -1, else "n. " and TimeAsDayString.
    QString TDayStr() const;
    // An empty text changes nothing, NotInScheduleText sets TDay 0, any other text sets
    // TDay to its leading digits (unchanged without).
    void SetTDayStr(const QString &aValue);

    // ---- read from the definition (empty, 0 or as said without one) ----
    QString Ausr() const;
    QString Klasse() const;
    QString Stars() const;
    QString GespannArt() const;
    QString PrKey() const;
    // The definition's judging procedure.
    QString PruefRichtlinienNr() const;
    // The discipline; "no Template" without definition.
    QString DIS() const;
    int Hindernishoehe() const;
    // "LP" or "WB" by the definition's kind, else "".
    QString LPWB() const;
    double MinGeld() const;
    // The definition's highest prize money; 999999999 when it sets none.
    double MaxGeld() const;
    // The show's surcharge on entry fees; 0 without show, and 0 for a WB competition
    // when the show takes no surcharge for WB.
    double AdditionalNennGeld() const;
    // The tests offered, ";"-separated: each item of the definition's "," list, preceded
    // once by its leading part before "/" ("A1,A3/A5" gives "A1;A3;A3/A5").
    QString Aufgaben() const;
    // The performance-class choices, ";"-separated; with ",ohne" twins when the
    // definition admits riders without licence.
    QString LKL() const;
    // The horse-age choices of the definition's horse age, its own text first when the
    // choices lack it.
    QString PferdeAlterL() const;
    // The participant names, and the stored Teilnehmerkreis when it is none of them (a
    // bound drop-down would otherwise show and write back the first name).
    QString TeilnehmerkreisL() const;
    // The admitted horse age on the competition's day: the definition's text, raised by
    // one year for the configured judging procedures before the configured date.
    QString MinHorseAge() const;
    // The date of that rule: the configured day and month (1 May without configuration) in
    // the year of the show's last day; 0 without show.
    TDateTime MinHorseAgeCutOff() const;
    // Whether the competition's day, or the show's first day for a competition without
    // one, lies before MinHorseAgeCutOff; false without show.
    bool BeforeMinHorseAgeCutOff() const;

    // ---- ages ----
    // The reference year minus MinAge / MaxAge. The reference year is that of the
    // competition's day, else of the show's first day, else of today.
    int MinYear() const;
    int MaxYear() const;
    // MinAge from the reference year (never below 0); MaxAge likewise (99 when the
    // result is 0 or less).
    void SetMinYear(int aValue);
    void SetMaxYear(int aValue);
    // The birth years as text: "05-03", "02+ält.", "06+jün."; "" without age limit.
    QString AgeClasses() const;

    // ---- texts and choices ----
    // "Einsatz: 7,50" without start fee, else "Nenngeld: 7,50 Startgeld: 5,00"
    // ("Nenng.: … Startg.: …" for two stars and more).
    QString Einsatz() const;
    bool HasLateEntryForm() const { return HasLateEntry; }
    // Sets HasLateEntry; the late-entry fee becomes NennGeld, or 0 when switched off.
    void SetHasLateEntryForm(bool aValue);
    // One entry per TVHorseType value.
    static QString HorseTypes();
    QString HorseTypAsString() const;
    static QString SFL();
    QString SFAsString() const;
    // The letter of the general start order for this competition's number in the
    // show's week; "" for other start orders, without show or for a number below 1.
    QString Startfolge() const;
    // One entry per TVTournamentPartDayTime value.
    static QString TimeOfDayStrings();
    QString TimeOfDayAsString() const;
    // "Paar", "Quadrille", "Gruppe", "Mannschaft", "Stafette" or "".
    QString WhoPaysAsString() const;
    // ";1;2;3", and the stored value when it is none of them.
    QString MaxHorsesList() const;
    QString MaxRidersList() const;
    // The number when above 0, else ""; writing reads an integer (0 for no number).
    QString MaxHorsesAsString() const;
    QString MaxRidersAsString() const;
    void SetMaxHorsesAsString(const QString &aValue);
    void SetMaxRidersAsString(const QString &aValue);

    // ---- rules ----
    // Sets up a new competition from aTemplate: key, number (the show's next), names,
    // prize money, prizes, horses, participants, classes, fees with the show's
    // surcharge, start order, who pays; VN 15, no day, no time of day; then the ages.
    void InitFromTemplate(const THvkKobuTournamentPartDef &aTemplate);
    // Moves the competition to aTemplate: key, names (a second name only when the
    // definition has one), prizes, horses, participants, classes, start order, who pays,
    // then the ages. Number, money, day and texts stay.
    void ChangeTemplate(const THvkKobuTournamentPartDef &aTemplate);
    // The base amount allowed for this prize money, in whole cents, never below 0.
    double CheckSockelBertrag(double aSockelBetrag, double aGeld) const;
    // Sets prize money and base amount and recomputes entry and start fee from the
    // definition and the catalogue's price table (LP competitions only; fees of other
    // kinds are entered by hand). Amounts are stored in whole cents. Answers the lines
    // for the user, "" exactly when prize money and fees stayed as they were; without
    // definition "Prüfungsdefinition nicht gefunden.", without price row "Keinen
    // Eintrag gefunden". Fills an empty Partition for prize money above 4000.
    QString UpdatePrices(double aGeld, double aSockel, bool aOnlyEinsatz, bool aNichtAusgezahlt,
                         bool aLateEntry);

    // The text blocks of the group "CTOUP" of the show's settings for aPropertyName, in
    // a new list; empty without show or group.
    std::optional<QList<TKOBUModelBase *>> GetBuildingBlocks(const QString &aPropertyName) override;

    int HvID = 0;
    QString Comment;
    QString CommentHistory;
    QString TitleText;
    QString SubTitleText;
    // Honorary prizes and breeders' premiums.
    QString AddPricesE;
    QString AddPricesZP;
    // The stored test for competitions of the LP and of the WB kind.
    QString AufgabeLP;
    QString AufgabeWB;
    QString Bezeichnung1;
    QString Bezeichnung2;
    bool ClosedForPros = false;
    bool EiBeiNennung = false;
    bool EiBeiStart = false;
    TVTCWHoPays EiNotForm = TVTCWHoPays::wpUnknown;
    // Prize money.
    double Geld = 0;
    QString GeldText;
    bool GeldNichtAusgezahlt = false;
    bool HasLateEntry = false;
    TVHorseType HorseTyp = TVHorseType::htUnknown;
    bool International = false;
    bool IsFinal = false;
    bool IsQualification = false;
    // The late-entry fee.
    double LateEntry = 0;
    QString Leistungsklassen;
    // Oldest admitted rider age; 99 means no limit.
    int MaxAge = 0;
    int MaxHorses = 0;
    int MaxRiders = 0;
    int MaxStartPlaces = 0;
    int MinAge = 0;
    // Entry fee (the Einsatz when no start fee is charged).
    double NennGeld = 0;
    bool OnlyEinsatz = false;
    // Distribution of the prize money over the placings.
    QString Partition;
    // Admitted horse ages as text.
    QString PferdeAlter;
    TVStartSeqType SF = TVStartSeqType::sqtNone;
    // Base amount added to the entry fee.
    double Sockelbetrag = 0;
    TDateTime SpareTime = 0;
    double Startgeld = 0;
    // The show-day slot counted from 1; 0 or -1: not in the time schedule.
    int TDay = 0;
    // Added to the competition's entry in the time schedule.
    QString TDayStrText;
    QString Teilnehmerkreis;
    QString TemplateID;
    TVTournamentPartDayTime TimeOfDay = TVTournamentPartDayTime::tpdtNone;
    // Entries required for the competition to take place.
    int VN = 0;
    double Zusatzgebuehr = 0;
    // Single or team; not stored.
    TTCParticipationType FE_M = TTCParticipationType::tcptSingle;

private:
    static QString LongText(const QString &aStored);
    QObject *TournamentObject() const;
    QObject *TemplateObject() const;
    QObject *CatalogObject() const;
    void IgnoreText(const QString &) {}
    void IgnoreDate(double) {}
    void IgnoreInt(int) {}
    void IgnoreNumber(double) {}
    // The year MinYear and MaxYear count from.
    int ReferenceYear() const;
    // The show's surcharge for a competition of aTemplate.
    double SurchargeFor(const THvkKobuTournamentPartDef *aTemplate) const;
    // MinAge and MaxAge from the participants and aTemplate's youngest rider age.
    void DeriveAges(const THvkKobuTournamentPartDef &aTemplate);

    int fNumber = 0;
    QString fAufgabeText;
    QString fAusrText;
    QString fBezeichnungText;
    QString fLeistungsklassenText;
    QString fMaxHorsesText;
    QString fNennGeldText;
    QString fPferdeAlterText;
    QString fRichtverfahrenText;
    QString fTeilnehmerkreisText;
};

// The competitions of a show in their order. The list owns its parts and the template
// parts offered for new ones; a part added gets the list's show as master.
class THvkKobuTournamentPartsData : public THvkJSONList<THvkKobuTournamentPartData>
{
    Q_OBJECT

public:
    explicit THvkKobuTournamentPartsData(THvkKobuTournamentData *aTournament = nullptr,
                                         QObject *aParent = nullptr);
    ~THvkKobuTournamentPartsData() override;

    // The show the list belongs to; none once the show is gone.
    THvkKobuTournamentData *Tournament() const;
    void SetTournament(THvkKobuTournamentData *aValue);

    // Template parts offered for new competitions (filled by the version module).
    TKOBUModelList<THvkKobuTournamentPartData> &TemplatesTP() { return *fTemplatesTP; }

    // Appends a part (the list takes it over; its master becomes the list's show) and
    // returns its index; a part already in the list keeps its place. None gives -1; an
    // object of another class is refused with an error and stays with the caller.
    int Add(THvkJSONData *aPart) override;
    // Removes and frees a part of the list; returns its former index, -1 for anything
    // else, which is left alone. (Through the base class the list's generic Remove does
    // the same without answering.)
    int Remove(const QObject *aPart);
    // Removes a part and hands it to the caller; none for a part not in the list.
    std::unique_ptr<THvkKobuTournamentPartData> Take(const THvkKobuTournamentPartData *aPart);
    // Puts the parts into aOrder, which must hold exactly the list's parts, each once;
    // anything else raises an error and leaves the order as it was.
    void Reorder(const QList<THvkKobuTournamentPartData *> &aOrder);

    THvkKobuTournamentPartData *GetItems(int idx) const { return Item(idx); }
    // Moves the competition one place to the front / the end and returns its new index.
    // The first cannot move up, the last not down, a stranger not at all: range error.
    int Up(const THvkKobuTournamentPartData *aPart);
    int Down(const THvkKobuTournamentPartData *aPart);
    // Orders the parts by Number, ascending; equal numbers keep their order.
    void Sort();
    // From 0, for every part in order: the larger of the value and its Number, plus 1.
    // 0 for no parts.
    int NextFreeNumer() const;

private:
    QPointer<QObject> fTournament;
    std::unique_ptr<TKOBUModelList<THvkKobuTournamentPartData>> fTemplatesTP;
};
