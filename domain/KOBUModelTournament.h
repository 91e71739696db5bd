#pragma once

#include "KOBUDateTime.h"
#include "KOBUModelsBase.h"

#include <QString>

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
    Q_PROPERTY(QString Association MEMBER Association)
    Q_PROPERTY(QString Location MEMBER Location)
    Q_PROPERTY(QString Veranstalter MEMBER Veranstalter)
    Q_PROPERTY(QString VeranstalterText MEMBER VeranstalterText)
    Q_PROPERTY(QString VeranstalterType MEMBER VeranstalterType)
    Q_PROPERTY(bool LateEntry MEMBER LateEntry)
    Q_PROPERTY(QString PartsPerDayText MEMBER PartsPerDayText)
    Q_PROPERTY(QString DatesAsString MEMBER DatesAsString)
    KOBU_JSON_PROPERTIES(THvkKobuTournamentData, TKOBUModelBase, {"HvID", "HvID"},
                         {"Comment", "Comment"}, {"CommentHistory", "CommentH"},
                         {"AddText", "AddText"}, {"AddTextText", "AddTextText"},
                         {"AdditionalNenngeld", "LKAbg", TJSONValueDataType::jvFloat},
                         {"NoLKforWB", "noLKWB"},
                         {"Nennschluss", "RegEnd", TJSONValueDataType::jvDateTime},
                         {"VANummer", "VANr", TJSONValueDataType::jvString},
                         {"Association", "Asso"}, {"Location", "Loc"},
                         {"Veranstalter", "Veranstalter"}, {"VeranstalterText", "VeranstalterText"},
                         {"VeranstalterType", "VeranstalterType"}, {"LateEntry", "LateEntry"},
                         {"PartsPerDayText", "ZEText"},
                         {"DatesAsString", "Dates", TJSONValueDataType::jvString})
    KOBU_MODEL_TYP("VTOUR")

public:
    using TKOBUModelBase::TKOBUModelBase;

    // The key of the master project version (V and the project id); "????" without one.
    QString GetKey() const override;
    // The show is always stored whole, under its own key.
    TKOBUModelBase *GetModelToSave() override { return this; }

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
