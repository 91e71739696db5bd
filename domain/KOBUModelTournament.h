#pragma once

#include "KOBUDateTime.h"
#include "KOBUModelTournamentDays.h"
#include "KOBUModelsBase.h"

#include <QString>

#include <memory>

class THvkKobuOfficials;
class THvkKobuTournamentFees;
class THvkKobuTournamentPartDefCatalog;
class TKOBUModelTournamentSettings;
class TKOBUOfficialsLookup;

// The show: the root of one version of an announcement. So far it carries its plain
// values; competitions, contacts, texts, officials, fees and days join it later.
class THvkKobuTournamentData : public TKOBUModelBase
{
    Q_OBJECT
    Q_PROPERTY(int HvID MEMBER HvID)
    Q_PROPERTY(QString Comment MEMBER Comment)
    Q_PROPERTY(QString CommentHistory MEMBER CommentHistory)
    Q_PROPERTY(QString AddText MEMBER AddText)
    Q_PROPERTY(QString AddTextText MEMBER AddTextText)
    Q_PROPERTY(double AdditionalNenngeld MEMBER AdditionalNenngeld)
    Q_PROPERTY(bool NoLKforWB MEMBER NoLKforWB)
    Q_PROPERTY(double Nennschluss MEMBER Nennschluss)
    Q_PROPERTY(QString VANummer MEMBER VANummer)
    Q_PROPERTY(QObject *Officials READ OfficialsObject)
    Q_PROPERTY(QString Association MEMBER Association)
    Q_PROPERTY(QString Location MEMBER Location)
    Q_PROPERTY(QString Veranstalter MEMBER Veranstalter)
    Q_PROPERTY(QString VeranstalterText MEMBER VeranstalterText)
    Q_PROPERTY(QString VeranstalterType MEMBER VeranstalterType)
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
    KOBU_JSON_PROPERTIES(THvkKobuTournamentData, TKOBUModelBase, {"HvID", "HvID"},
                         {"Comment", "Comment"}, {"CommentHistory", "CommentH"},
                         {"AddText", "AddText"}, {"AddTextText", "AddTextText"},
                         {"AdditionalNenngeld", "LKAbg"}, {"NoLKforWB", "noLKWB"},
                         {"Nennschluss", "RegEnd", TJSONValueDataType::jvDateTime},
                         {"VANummer", "VANr", TJSONValueDataType::jvString},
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

    THvkKobuOfficials *Officials() const { return fOfficials; }
    // Created on first access. A new list (none is refused) belongs to the show from then
    // on, and the former one is freed.
    THvkKobuTournamentFees *TournamentFees() const;
    void SetTournamentFees(std::unique_ptr<THvkKobuTournamentFees> aValue);
    // Forms, text blocks and configuration values; filled by the version module, not
    // from the show's own JSON.
    TKOBUModelTournamentSettings *Settings() const { return fSettings; }
    TKOBUOfficialsLookup *QualiLookup() const { return fQualiLookup; }

    // The highest additional fee of a competition: the configuration value
    // "KOBU Zusatzgebühr"; 0 when it is missing, no number or below 0 (a negative limit
    // would allow negative fees).
    double MaxZusatzgebuehr() const;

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
    QObject *OfficialsObject() const;
    QObject *TournamentFeesObject() const;
    void SetTournamentFeesObject(QObject *aValue);
    QObject *SettingsObject() const;
    QObject *QualiLookupObject() const;
    void IgnoreText(const QString &) {}
    void IgnoreDate(double) {}

    THvkKobuTournamentdays *fDays;
    THvkKobuOfficials *fOfficials;
    TKOBUOfficialsLookup *fQualiLookup;
    TKOBUModelTournamentSettings *fSettings;
    // Children of the show; the fees are created on first access.
    mutable THvkKobuTournamentFees *fFees = nullptr;
};

// A catalogue of competition definitions valid from one day on. So far it carries its
// own values; the definitions and the price table join it later.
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
    using TKOBUModelBase::TKOBUModelBase;

    // "CAT" and the first day of validity as yyyy-mm-dd (CAT2019-01-01).
    QString GetKey() const override;

    QString Name;
    TDateTime ValidFrom = 0;
    int Version = 0;
    // The key under which the price table is loaded.
    qint64 PriceTableID = 0;
};
