#pragma once

#include "KOBUModelsBase.h"
#include "KOBUTournamentTypes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

class TKOBUModelTextBlockAdmin;

namespace KOBUSettingsTypes {
Q_NAMESPACE

// The kind of a value object's value, stored as its number. Only tvdtLookup changes
// behaviour: such a value object carries a table.
enum class TDefValueDataType : int {
    tvdtInt = 0,
    tvdtFLoat = 1,
    tvdtMoney = 2,
    tvdtString = 3,
    tvdtOClass = 4,
    tvdtObjectClassSet = 5,
    tvdtdate = 6,
    tvdttime = 7,
    tvdtDateTime = 8,
    tvdtPath = 9,
    tvdtFile = 10,
    tvdtCalcDate = 11,
    tvdtPIC = 12,
    tvdtXML = 13,
    tvdtColor = 14,
    tvdtLookup = 15,
    tvdtunknown = 16,
    tvdtHTML = 17,
    tvdtPrinter = 18
};
Q_ENUM_NS(TDefValueDataType)

} // namespace KOBUSettingsTypes

using KOBUSettingsTypes::TDefValueDataType;

// The names of the configuration values the program reads.
namespace KOBUConfigName {
// Upper limit of a competition's additional fee.
inline constexpr QStringView Zusatzgebuehr = u"KOBU Zusatzgebühr";
// Names offered for fees, ";"-separated.
inline constexpr QStringView Gebuehren = u"KOBU Gebühren";
// Categories of officials, ";"-separated.
inline constexpr QStringView KategorienOffizielle = u"KOBU Kategorien Offizielle";
// Judging procedures with a raised minimum horse age, ";"-separated.
inline constexpr QStringView MinHorseAgeRV = u"Tournament part MinHorseAge RV";
// Cut-off date of that rule, a date text.
inline constexpr QStringView MinHorseAgeDate = u"Tournament part MinHorseAge Date";
} // namespace KOBUConfigName

// A named value of the regional body. A value object of kind tvdtLookup carries a table:
// line 0 names the columns (","-separated), lines 1 to 3 are further headers nobody
// reads, the data rows start at line 4. Fields are ","-separated; a field in double
// quotes may hold a "," and is read without its quotes.
class TKOBUModelValueObject : public TKOBUModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(KOBUSettingsTypes::TDefValueDataType DataType MEMBER DataType)
    Q_PROPERTY(QString Value MEMBER Value)
    KOBU_JSON_PROPERTIES(TKOBUModelValueObject, TKOBUModelBase, {"Name", "name"},
                         {"DataType", "dt", TJSONValueDataType::jvOrd}, {"Value", "value"})
    KOBU_MODEL_TYP("VVO")

public:
    using TKOBUModelBase::TKOBUModelBase;

    // The value object is stored under its name.
    QString GetKey() const override { return Name; }

    // No value, a value that is no object, or {} raises "Keine Daten für ValueObject
    // vorhanden!". Otherwise reads name, kind and value and replaces the table by the
    // texts of the array "table" (none without one).
    void SetAsJSON(const QJsonValue &Value) override;

    QStringList AsTable;

    // The number of data rows: lines minus 4 (negative for a table without data).
    int LookupCount() const { return int(AsTable.size()) - 4; }
    // The position (from 1) of the first column named aColName, ignoring case; -1 when
    // there is none, the value object is no lookup or its table has fewer than 4 lines.
    int GetColIdx(const QString &aColName) const;
    // The field of data row Idx (from 0) in the column named Column, without quotes;
    // "" for a value object that is no lookup, a row outside 0..LookupCount-1 or an
    // unknown column (never another column's field).
    QString GetLookUpStrByIndex(int Idx, const QString &Column) const;
    // That field as a number (decimal comma or point); 0 when it is empty or no number.
    double GetLookUpFloatByIndex(int Idx, const QString &Column) const;
    // The field of data row Idx at column position aColIdx (from GetColIdx); "" as above.
    QString LookUpField(int Idx, int aColIdx) const;

    QString Name;
    TDefValueDataType DataType = TDefValueDataType::tvdtInt;
    QString Value;

protected:
    void WriteMoreJSON(TJSONTextWriter &aWriter) const override;
};

// The named configuration values of a regional body, in the order they were read. The
// configs own their value objects (as QObject children) and are their master.
class TKOBUModelConfigs : public TKOBUModelBase
{
    Q_OBJECT

public:
    using TKOBUModelBase::TKOBUModelBase;

    // Value must be an array (else the conversion error); one value object per element,
    // stored under its name. A name read twice raises "Duplicates not allowed: " + name.
    // On an error the configs keep their former values; a successful read replaces them.
    // The configs write only their type code.
    void SetAsJSON(const QJsonValue &Value) override;

    // The value object named exactly aName, or none.
    TKOBUModelValueObject *ByName(QStringView aName) const;
    TKOBUModelValueObject *TryByName(QStringView aName) const { return ByName(aName); }
    int Count() const { return int(fValues.size()); }
    // The names in the order they were read.
    QStringList Names() const;

private:
    QList<TKOBUModelValueObject *> fValues;
};

// A mergeable HTML form of a publication.
class TKOBUModelHTMLForm : public TKOBUModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString HTML MEMBER HTML)
    KOBU_JSON_PROPERTIES(TKOBUModelHTMLForm, TKOBUModelBase, {"HTML", "html"})
    KOBU_MODEL_TYP("FORM")

public:
    using TKOBUModelBase::TKOBUModelBase;

    QString HTML;
};

// The settings a show is announced under: the publication forms of the show and of one
// competition, the text blocks and the configuration values. The settings own all four
// (as QObject children) and are their master.
//
// Settings are read, never saved: the text blocks and the configs write only their type
// code, so the JSON the settings write would not read back.
class TKOBUModelTournamentSettings : public TKOBUModelBase
{
    Q_OBJECT
    // Written by the generic writer; read only by this class's own reader.
    Q_PROPERTY(QObject *FormTournament READ FormTournamentObject)
    Q_PROPERTY(QObject *FormPart READ FormPartObject)
    Q_PROPERTY(QObject *TextAdmin READ TextAdminObject)
    Q_PROPERTY(QObject *Configs READ ConfigsObject)
    KOBU_JSON_PROPERTIES(TKOBUModelTournamentSettings, TKOBUModelBase, {"FormTournament", "form"},
                         {"FormPart", "formp"}, {"TextAdmin", "textbs"}, {"Configs", "configs"})
    KOBU_MODEL_TYP("TSET")

public:
    explicit TKOBUModelTournamentSettings(TKOBUModelBase *aMasterModel = nullptr);
    ~TKOBUModelTournamentSettings() override;

    // Reads the forms ("form", "formp"), the text blocks ("textbs") and the configs
    // ("configs"). A value that is no object, or misses "textbs" or "configs" or holds
    // them in another shape than an array, raises, and so does any error of the parts;
    // the settings then keep what they held. A successful read replaces all four.
    void SetAsJSON(const QJsonValue &Value) override;

    TKOBUModelHTMLForm *FormTournament() const { return fFormTournament; }
    TKOBUModelHTMLForm *FormPart() const { return fFormPart; }
    TKOBUModelTextBlockAdmin *TextAdmin() const { return fTextAdmin; }
    TKOBUModelConfigs *Configs() const { return fConfigs; }

private:
    QObject *FormTournamentObject() const;
    QObject *FormPartObject() const;
    QObject *TextAdminObject() const;
    QObject *ConfigsObject() const;

    TKOBUModelHTMLForm *fFormTournament;
    TKOBUModelHTMLForm *fFormPart;
    TKOBUModelTextBlockAdmin *fTextAdmin;
    TKOBUModelConfigs *fConfigs;
};

// One row of the price table.
struct TPriceTableEntry
{
    TLPO2008Type LPO2008 = TLPO2008Type::lpo2008Old;
    TKOBUSmallSet<TLPO2008TPTyp> lpo2008ptyp;
    TKOBUSmallSet<TTCParticipationType> e_m;
    // The ";" list of class-and-stars texts the row applies to.
    QString KlasseStars;
    double Geldfrom = 0;
    double Geldto = 0;
    // Proposed prize money; 0 none.
    double GeldProposal = 0;
    bool EinsatzAllowed = false;
    bool SNAllowed = false;
    double AEinsatzVAbs = 0;
    double AEinsatzVPrz = 0;
    double AEinsatzMinAbs = 0;
    double AEinsatzMinPRZ = 0;
    double AEinsatzMaxAbs = 0;
    double AEinsatzMaxPrz = 0;
    double ANenngeldVAbs = 0;
    double ANenngeldVPrz = 0;
    double ANenngeldMinAbs = 0;
    double ANenngeldMinPRZ = 0;
    double ANenngeldMaxAbs = 0;
    double ANenngeldMaxPrz = 0;
    double AStartgeldVAbs = 0;
    double AStartgeldVPrz = 0;
    double AStartgeldMinAbs = 0;
    double AStartgeldMinPRZ = 0;
    double AStartgeldMaxAbs = 0;
    double AStartgeldMaxPrz = 0;

    // The proposed Einsatz, entry fee and start fee for the prize money x: the absolute
    // amount plus the percentage of x. None ("not set") when the absolute amount is -1.
    std::optional<double> EinsatzProposal(double x) const;
    std::optional<double> NenngeldProposal(double x) const;
    std::optional<double> StartgeldProposal(double x) const;
};

// The rows of a price table, in table order.
class TKOBUPriceTable
{
public:
    // One entry per data row of aValue's table; empty when aValue is none or has no rows.
    void FillFrom(const TKOBUModelValueObject *aValue);
    int Count() const { return int(fEntries.size()); }
    // A copy of entry idx; an index outside 0..Count-1 raises an error.
    TPriceTableEntry GetEntry(int idx) const;

private:
    std::vector<TPriceTableEntry> fEntries;
};
