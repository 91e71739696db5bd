/*
 * Reads a regional body's settings and turns a lookup table into typed price rows. Each reader
 * builds its result aside and installs it last, so a failed read leaves the former state. Parts
 * are raw pointers owned through QObject parenthood, and a successful read frees the former ones.
 * The price table goes through the value object's column lookup, finds each column once, and
 * converts each data row into an entry from which proposals are calculated.
 */
#include "KOBUModelSettings.h"

#include "HvkBasicStringProcs.h"
#include "KOBUError.h"
#include "KOBUModelText.h"
#include "KOBUText.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <memory>

namespace {

constexpr QChar kTableSeparator = u',';

// Makes aChild a QObject child of aOwner and hands back the raw pointer the owner keeps.
template<class T> T *adopt(std::unique_ptr<T> aChild, QObject *aOwner)
{
    // The parent is set before the unique_ptr lets go, so the child has an owner throughout.
    aChild->setParent(aOwner);
    return aChild.release();
}

// Frees the object aSlot holds and puts aNew in its place, as a child of aOwner.
template<class T> void replacePart(T *&aSlot, std::unique_ptr<T> aNew, QObject *aOwner)
{
    // Deleting a QObject also takes it off its parent's child list, so the owner will not free it
    // again. Pointers to the old part taken earlier dangle from here on.
    delete aSlot;
    aSlot = adopt(std::move(aNew), aOwner);
}

} // namespace

// ---- value object ---------------------------------------------------------------------

void TKOBUModelValueObject::SetAsJSON(const QJsonValue &Value)
{
    if (!Value.isObject() || Value.toObject().isEmpty())
        throw EKOBUError(QStringLiteral("Keine Daten für ValueObject vorhanden!"));
    // Collected in a local list and moved in after the base read, so an error there leaves the
    // former table. A "table" that is missing or not an array ends as an empty table.
    QStringList table;
    const QJsonValue lines = Value.toObject().value(QStringLiteral("table"));
    if (lines.isArray()) {
        const QJsonArray array = lines.toArray();
        table.reserve(array.size());
        for (const QJsonValue &line : array)
            table.append(JSONValueText(line));
    }
    TKOBUModelBase::SetAsJSON(Value);
    AsTable = std::move(table);
}

// Writes one string per line, the shape SetAsJSON reads. A table too short to be written therefore
// reads back as empty.
void TKOBUModelValueObject::WriteMoreJSON(TJSONTextWriter &aWriter) const
{
    // A table of header lines only is not written.
    if (AsTable.size() <= 4)
        return;
    aWriter.Key(QStringLiteral("table"));
    aWriter.BeginArray();
    for (const QString &line : AsTable)
        aWriter.String(line);
    aWriter.EndArray();
}

// Positions count from 1 because GetField does. With the head "lpwb,gpvon,gpbis" the name "GPBIS"
// gives 3; of two columns with the same name the first is found.
int TKOBUModelValueObject::GetColIdx(const QString &aColName) const
{
    if (DataType != TDefValueDataType::tvdtLookup || AsTable.size() < 4)
        return -1;
    const QString &head = AsTable.first();
    const int columns = FieldCount(head, kTableSeparator);
    for (int i = 1; i <= columns; ++i) {
        if (KOBUText::SameText(GetField(head, i, QString(), true, kTableSeparator), aColName))
            return i;
    }
    return -1;
}

QString TKOBUModelValueObject::LookUpField(int Idx, int aColIdx) const
{
    if (DataType != TDefValueDataType::tvdtLookup || AsTable.size() <= 3 || Idx < 0 ||
        Idx >= LookupCount() || aColIdx < 1)
        return {};
    return GetField(AsTable.at(Idx + 4), aColIdx, QString(), true, kTableSeparator);
}

// Searches the head line again on each call; TPriceColumns below avoids that when many fields of
// one table are read.
QString TKOBUModelValueObject::GetLookUpStrByIndex(int Idx, const QString &Column) const
{
    return LookUpField(Idx, GetColIdx(Column));
}

double TKOBUModelValueObject::GetLookUpFloatByIndex(int Idx, const QString &Column) const
{
    return KOBUText::TextToFloatDef(GetLookUpStrByIndex(Idx, Column), 0);
}

// ---- configs --------------------------------------------------------------------------

void TKOBUModelConfigs::SetAsJSON(const QJsonValue &Value)
{
    const QJsonArray elements = JSONAsArray(Value);
    // Built aside and swapped in last, so a failing read keeps the former values.
    std::vector<std::unique_ptr<TKOBUModelValueObject>> read;
    read.reserve(size_t(elements.size()));
    QSet<QString> names;
    for (const QJsonValue &element : elements) {
        auto value = std::make_unique<TKOBUModelValueObject>(this);
        value->SetAsJSON(element);
        // Names are compared exactly, as in ByName, so two names that differ only in case are both
        // accepted.
        if (names.contains(value->Name))
            throw EKOBUError(QStringLiteral("Duplicates not allowed: ") + value->Name);
        names.insert(value->Name);
        read.push_back(std::move(value));
    }
    // The old value objects are freed only now that all new ones are read. Pointers from an
    // earlier ByName dangle afterwards, and the list must be cleared because it still holds the
    // freed addresses.
    qDeleteAll(fValues);
    fValues.clear();
    for (auto &value : read)
        fValues.append(adopt(std::move(value), this));
}

TKOBUModelValueObject *TKOBUModelConfigs::ByName(QStringView aName) const
{
    for (TKOBUModelValueObject *value : fValues) {
        if (value->Name == aName)
            return value;
    }
    return nullptr;
}

QStringList TKOBUModelConfigs::Names() const
{
    QStringList names;
    for (const TKOBUModelValueObject *value : fValues)
        names.append(value->Name);
    return names;
}

// ---- tournament settings --------------------------------------------------------------

TKOBUModelTournamentSettings::TKOBUModelTournamentSettings(TKOBUModelBase *aMasterModel)
    : TKOBUModelBase(aMasterModel)
    , fFormTournament(adopt(std::make_unique<TKOBUModelHTMLForm>(this), this))
    , fFormPart(adopt(std::make_unique<TKOBUModelHTMLForm>(this), this))
    , fTextAdmin(adopt(std::make_unique<TKOBUModelTextBlockAdmin>(this), this))
    , fConfigs(adopt(std::make_unique<TKOBUModelConfigs>(this), this))
{}

// The four parts are raw pointers but QObject children of the settings, so the QObject base
// destructor frees them.
TKOBUModelTournamentSettings::~TKOBUModelTournamentSettings() = default;

void TKOBUModelTournamentSettings::SetAsJSON(const QJsonValue &Value)
{
    const QJsonObject obj = JSONAsObject(Value);
    // Both must be arrays; checked before anything is read.
    const QJsonArray textbs = JSONArrayAt(Value, QStringLiteral("textbs"));
    const QJsonArray configs = JSONArrayAt(Value, QStringLiteral("configs"));

    // Built aside and swapped in last, so a failing read keeps the former settings.
    auto formTournament = std::make_unique<TKOBUModelHTMLForm>(this);
    // A missing "form" reaches the form's reader as an undefined value; unlike "textbs" and
    // "configs" it is not checked beforehand.
    formTournament->SetAsJSON(obj.value(QStringLiteral("form")));
    auto formPart = std::make_unique<TKOBUModelHTMLForm>(this);
    formPart->SetAsJSON(obj.value(QStringLiteral("formp")));
    auto textAdmin = std::make_unique<TKOBUModelTextBlockAdmin>(this);
    textAdmin->SetAsJSON(textbs);
    auto configsRead = std::make_unique<TKOBUModelConfigs>(this);
    configsRead->SetAsJSON(configs);
    // The type code; the four parts have no read kind in the table.
    TKOBUModelBase::SetAsJSON(Value);

    // The swaps follow the last read, so the four parts change together or not at all. Pointers
    // from the accessors must be fetched again after a successful read.
    replacePart(fFormTournament, std::move(formTournament), this);
    replacePart(fFormPart, std::move(formPart), this);
    replacePart(fTextAdmin, std::move(textAdmin), this);
    replacePart(fConfigs, std::move(configsRead), this);
}

QObject *TKOBUModelTournamentSettings::FormTournamentObject() const
{
    return fFormTournament;
}

QObject *TKOBUModelTournamentSettings::FormPartObject() const
{
    return fFormPart;
}

// Defined here because the header only forward-declares the text block type, and the conversion to
// QObject needs its full definition.
QObject *TKOBUModelTournamentSettings::TextAdminObject() const
{
    return fTextAdmin;
}

QObject *TKOBUModelTournamentSettings::ConfigsObject() const
{
    return fConfigs;
}

// ---- price table ----------------------------------------------------------------------

namespace {

// With aAbs 5, aPrz 2 and x 300 the result is 5 + 6 = 11. An aAbs of -1 gives none whatever the
// percentage. An empty table field reads as 0, not -1, so it still yields a proposal.
std::optional<double> proposal(double aAbs, double aPrz, double x)
{
    if (aAbs == -1)
        return std::nullopt;
    return aAbs + aPrz * x / 100;
}

// The columns of a price table, each found once per table.
struct TPriceColumns
{
    explicit TPriceColumns(const TKOBUModelValueObject &aTable)
        : table(aTable)
    {}

    // Looks the position up once per column name and keeps it. A missing column is remembered as
    // -1 too, and LookUpField then answers an empty text.
    QString text(int aRow, const QString &aName) const
    {
        auto it = columns.constFind(aName);
        if (it == columns.constEnd())
            it = columns.insert(aName, table.GetColIdx(aName));
        return table.LookUpField(aRow, *it);
    }
    // Tests only for text other than blanks, so a field holding "0" counts as filled.
    bool filled(int aRow, const QString &aName) const
    {
        return !text(aRow, aName).trimmed().isEmpty();
    }
    double number(int aRow, const QString &aName) const
    {
        return KOBUText::TextToFloatDef(text(aRow, aName), 0);
    }

    // A reference, so the value object must outlive this helper, and its head line must not change
    // meanwhile or the kept positions would no longer fit.
    const TKOBUModelValueObject &table;
    mutable QHash<QString, int> columns;
};

// Converts one data row. A column the table lacks leaves an empty text, 0 or false in the entry
// instead of raising.
TPriceTableEntry entryOf(const TPriceColumns &c, int row)
{
    TPriceTableEntry e;
    // The tests are case-sensitive; a later test wins.
    const QString lpwb = c.text(row, QStringLiteral("lpwb"));
    // A text holding both "wb" and "lp" ends as lpo2008LPO; a text with none of the three keeps
    // the default lpo2008Old.
    if (lpwb.contains(QStringLiteral("wb")))
        e.LPO2008 = TLPO2008Type::lpo2008WBO;
    if (lpwb.contains(QStringLiteral("lp")))
        e.LPO2008 = TLPO2008Type::lpo2008LPO;
    if (lpwb.contains(QStringLiteral("alt")))
        e.LPO2008 = TLPO2008Type::lpo2008Old;

    // These four tests are independent and add up, so one row can apply to several types; with no
    // field filled the set stays empty.
    if (c.filled(row, QStringLiteral("TN")))
        e.lpo2008ptyp.Include(TLPO2008TPTyp::lpo2008ptNormal);
    if (c.filled(row, QStringLiteral("TV")))
        e.lpo2008ptyp.Include(TLPO2008TPTyp::lpo2008ptVielseitigkeit);
    if (c.filled(row, QStringLiteral("TF")))
        e.lpo2008ptyp.Include(TLPO2008TPTyp::lpo2008ptFahren);
    if (c.filled(row, QStringLiteral("TVO")))
        e.lpo2008ptyp.Include(TLPO2008TPTyp::lpo2008ptVoltigieren);

    const QString em = c.text(row, QStringLiteral("EM"));
    using P = TTCParticipationType;
    // Each match assigns the whole set instead of adding to it: "*" gives both kinds, "*e" only
    // tcptSingle. Without a match the set stays empty.
    if (em.contains(u'*'))
        e.e_m = {P::tcptSingle, P::tcptTeam};
    if (em.contains(u'e'))
        e.e_m = {P::tcptSingle};
    if (em.contains(u'm'))
        e.e_m = {P::tcptTeam};

    e.KlasseStars = c.text(row, QStringLiteral("Klassen"));
    e.Geldfrom = c.number(row, QStringLiteral("gpvon"));
    e.Geldto = c.number(row, QStringLiteral("gpbis"));
    e.GeldProposal = c.number(row, QStringLiteral("gpvor"));
    e.EinsatzAllowed = c.filled(row, QStringLiteral("ENOK"));
    e.SNAllowed = c.filled(row, QStringLiteral("STNEOK"));
    // Of the amounts below, the proposals use only the VAbs and VPrz pairs. The Min and Max pairs
    // are stored as read and limit nothing here.
    e.AEinsatzVAbs = c.number(row, QStringLiteral("EiVA"));
    e.AEinsatzVPrz = c.number(row, QStringLiteral("EiVP"));
    e.AEinsatzMinAbs = c.number(row, QStringLiteral("EiMiA"));
    e.AEinsatzMinPRZ = c.number(row, QStringLiteral("EiMiP"));
    e.AEinsatzMaxAbs = c.number(row, QStringLiteral("EiMaA"));
    e.AEinsatzMaxPrz = c.number(row, QStringLiteral("EiMaP"));
    e.ANenngeldVAbs = c.number(row, QStringLiteral("NGVA"));
    e.ANenngeldVPrz = c.number(row, QStringLiteral("NGVP"));
    e.ANenngeldMinAbs = c.number(row, QStringLiteral("NGMiA"));
    e.ANenngeldMinPRZ = c.number(row, QStringLiteral("NGMiP"));
    e.ANenngeldMaxAbs = c.number(row, QStringLiteral("NGMaA"));
    e.ANenngeldMaxPrz = c.number(row, QStringLiteral("NGMaP"));
    e.AStartgeldVAbs = c.number(row, QStringLiteral("SGVA"));
    e.AStartgeldVPrz = c.number(row, QStringLiteral("SGVP"));
    e.AStartgeldMinAbs = c.number(row, QStringLiteral("SGMiA"));
    e.AStartgeldMinPRZ = c.number(row, QStringLiteral("SGMiP"));
    e.AStartgeldMaxAbs = c.number(row, QStringLiteral("SGMaA"));
    e.AStartgeldMaxPrz = c.number(row, QStringLiteral("SGMaP"));
    return e;
}

} // namespace

// The result is not held within the row's Min and Max amounts; a caller that needs the limits
// applies them itself. The same goes for the other two proposals.
std::optional<double> TPriceTableEntry::EinsatzProposal(double x) const
{
    return proposal(AEinsatzVAbs, AEinsatzVPrz, x);
}

std::optional<double> TPriceTableEntry::NenngeldProposal(double x) const
{
    return proposal(ANenngeldVAbs, ANenngeldVPrz, x);
}

std::optional<double> TPriceTableEntry::StartgeldProposal(double x) const
{
    return proposal(AStartgeldVAbs, AStartgeldVPrz, x);
}

void TKOBUPriceTable::FillFrom(const TKOBUModelValueObject *aValue)
{
    fEntries.clear();
    // The count is lines minus 4, so a table of 3 lines gives -1, which would turn into a huge
    // size in the reserve below. A count of 0 passes and simply adds no entries.
    if (!aValue || aValue->LookupCount() < 0)
        return;
    const TPriceColumns columns(*aValue);
    const int rows = aValue->LookupCount();
    fEntries.reserve(size_t(rows));
    // A value object that is not of kind tvdtLookup finds no columns, so its data rows, if it has
    // them, become entries with default values.
    for (int row = 0; row < rows; ++row)
        fEntries.push_back(entryOf(columns, row));
}

TPriceTableEntry TKOBUPriceTable::GetEntry(int idx) const
{
    // Checked while idx is still signed, before the cast to size_t. The copy handed back stays
    // valid when FillFrom later rebuilds the table.
    if (idx < 0 || idx >= Count())
        throw EKOBUError(QStringLiteral("Argument außerhalb des gültigen Bereichs (%1)").arg(idx));
    return fEntries[size_t(idx)];
}
