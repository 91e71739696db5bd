/*
 * Connects a competition with its show and its definition, and keeps the show's competitions in an
 * owned, ordered list. A part stores only its TemplateID: each lookup goes from the master to the
 * show, on to the catalogue and then to the definition, and ends in null as soon as one link is
 * missing. The list makes its show the master of a part it takes in, which is what makes that path
 * work. List order and Number are independent: moving parts leaves their numbers alone, and only
 * sorting brings the order back in line with them.
 */
#include "KOBUModelTournamentParts.h"

#include "HvkBasicStringProcs.h"
#include "KOBUDateFormat.h"
#include "KOBUError.h"
#include "KOBUModelSettings.h"
#include "KOBUModelTournament.h"

#include <QSet>

#include <algorithm>
#include <limits>

// ---- part -----------------------------------------------------------------------------

QString THvkKobuTournamentPartData::NotInScheduleText()
{
    // Also serves as a marker: SetTDayStr compares its input with exactly this text, so display
    // and input must both take it from here.
    return QStringLiteral("- nicht in vorl. ZE. eintragen -");
}

THvkKobuTournamentPartData::THvkKobuTournamentPartData(TKOBUModelBase *aMasterModel)
    : TKOBUModelBase(aMasterModel)
{}

THvkKobuTournamentPartData::~THvkKobuTournamentPartData() = default;

THvkKobuTournamentData *THvkKobuTournamentPartData::Tournament() const
{
    // A master of another class gives null, just like no master at all.
    return qobject_cast<THvkKobuTournamentData *>(MasterModel());
}

THvkKobuTournamentPartDefCatalog *THvkKobuTournamentPartData::Catalog() const
{
    const THvkKobuTournamentData *show = Tournament();
    return show ? show->Catalog() : nullptr;
}

THvkKobuTournamentPartDef *THvkKobuTournamentPartData::Template() const
{
    const THvkKobuTournamentPartDefCatalog *catalog = Catalog();
    return catalog ? catalog->ByTemplateID(TemplateID) : nullptr;
}

void THvkKobuTournamentPartData::SetNumber(int aValue)
{
    fNumber = aValue;
    THvkKobuTournamentData *show = Tournament();
    // With NextNumber at 5, number 7 moves it to 8 while number 3 leaves it. The largest int is
    // kept as it is, since adding 1 would overflow. Without a show only the number itself is
    // stored.
    if (show && aValue >= show->NextNumber)
        show->NextNumber = aValue == std::numeric_limits<int>::max() ? aValue : aValue + 1;
}

QString THvkKobuTournamentPartData::Aufgabe() const
{
    const THvkKobuTournamentPartDef *def = Template();
    return def && def->LPWB == TLPO2008Type::lpo2008LPO ? AufgabeLP : AufgabeWB;
}

void THvkKobuTournamentPartData::SetAufgabe(const QString &aValue)
{
    // Both are written because the kind may be unknown at this moment, for instance without a
    // show; the text then reads back the same for either kind.
    AufgabeLP = aValue;
    AufgabeWB = aValue;
}

QString THvkKobuTournamentPartData::LongText(const QString &aStored)
{
    // "<p>A</p><p>B</p>" is returned as "A<br>B<br>".
    return MultiReplace(aStored, {QStringLiteral("<p>"), QStringLiteral("</p>")},
                        {QString(), QStringLiteral("<br>")}, false);
}

TDateTime THvkKobuTournamentPartData::Time() const
{
    const THvkKobuTournamentData *show = Tournament();
    if (!show || TDay < 1 || TDay > THvkKobuTournamentdays::SlotCount)
        return 0;
    // TDay counts the slots from 1, GetDay from 0.
    return show->TournamentDays()->GetDay(TDay - 1);
}

QString THvkKobuTournamentPartData::TimeAsDayString() const
{
    const TDateTime time = Time();
    return time > 0 ? FormatDateTime(QStringLiteral("ddd dd.mm.yyyy"), time) : QString();
}

QString THvkKobuTournamentPartData::TimeAsDayStrings() const
{
    const THvkKobuTournamentData *show = Tournament();
    return show ? show->TournamentDays()->AsDaySelection() : QString();
}

QString THvkKobuTournamentPartData::TDayStr() const
{
    if (TDay == 0 || TDay == -1)
        return NotInScheduleText();
    // A TDay without a date still shows its number, followed by an empty day text.
    return QString::number(TDay) + QStringLiteral(". ") + TimeAsDayString();
}

void THvkKobuTournamentPartData::SetTDayStr(const QString &aValue)
{
    if (aValue.isEmpty())
        return;
    if (aValue == NotInScheduleText()) {
        TDay = 0;
        return;
    }
    // Reads the number that TDayStr puts in front, so "3. " and a date gives 3. isDigit() also
    // accepts digits of other scripts, which toInt() cannot read, hence the limit to ASCII.
    qsizetype digits = 0;
    while (digits < aValue.size() && aValue.at(digits).isDigit() &&
           aValue.at(digits).unicode() < 128)
        ++digits;
    // More digits than a day number can have leave the day as it is.
    bool ok = false;
    // Without leading digits the text is empty and the conversion fails, so TDay stays. The range
    // is not tested here; Time() answers 0 for a day outside the slots.
    const int day = aValue.left(digits).toInt(&ok);
    if (ok)
        TDay = day;
}

std::optional<QList<TKOBUModelBase *>>
THvkKobuTournamentPartData::GetBuildingBlocks(const QString &aPropertyName)
{
    if (const THvkKobuTournamentData *show = Tournament())
        return show->TextBlocks(QStringLiteral("CTOUP"), aPropertyName);
    return QList<TKOBUModelBase *>();
}

QObject *THvkKobuTournamentPartData::TournamentObject() const
{
    return Tournament();
}

QObject *THvkKobuTournamentPartData::TemplateObject() const
{
    return Template();
}

QObject *THvkKobuTournamentPartData::CatalogObject() const
{
    return Catalog();
}

// ---- parts list -----------------------------------------------------------------------

THvkKobuTournamentPartsData::THvkKobuTournamentPartsData(THvkKobuTournamentData *aTournament,
                                                         QObject *aParent)
    : THvkJSONList<THvkKobuTournamentPartData>(aParent)
    , fTournament(aTournament)
    , fTemplatesTP(new TKOBUModelList<THvkKobuTournamentPartData>(this))
{}

THvkKobuTournamentPartsData::~THvkKobuTournamentPartsData() = default;

THvkKobuTournamentData *THvkKobuTournamentPartsData::Tournament() const
{
    // The stored pointer is a QPointer, which turns null by itself when the show is destroyed.
    return qobject_cast<THvkKobuTournamentData *>(fTournament.data());
}

void THvkKobuTournamentPartsData::SetTournament(THvkKobuTournamentData *aValue)
{
    // Parts already in the list keep the master they have; the new show is given only to parts
    // added from now on.
    fTournament = aValue;
}

int THvkKobuTournamentPartsData::Add(THvkJSONData *aPart)
{
    if (!aPart)
        return -1;
    // The class is checked before anything is changed, so a refused object keeps its master and
    // its owner.
    auto *part = qobject_cast<THvkKobuTournamentPartData *>(aPart);
    if (!part)
        WrongItemClass(aPart);
    // Has to come before the unique_ptr is made: wrapping a part the list already owns would give
    // it two owners and free it twice.
    const int known = IndexOf(part);
    if (known >= 0)
        return known;
    part->SetMasterModel(Tournament());
    return AddItem(std::unique_ptr<THvkKobuTournamentPartData>(part));
}

int THvkKobuTournamentPartsData::Remove(const QObject *aPart)
{
    const int index = IndexOf(qobject_cast<const THvkKobuTournamentPartData *>(aPart));
    // The extracted pointer is not kept, so the part is destroyed at the end of this statement and
    // aPart must not be used afterwards.
    if (index >= 0)
        Extract(index);
    return index;
}

std::unique_ptr<THvkKobuTournamentPartData>
THvkKobuTournamentPartsData::Take(const THvkKobuTournamentPartData *aPart)
{
    const int index = IndexOf(aPart);
    if (index < 0)
        return nullptr;
    return Extract(index);
}

void THvkKobuTournamentPartsData::Reorder(const QList<THvkKobuTournamentPartData *> &aOrder)
{
    QSet<const THvkKobuTournamentPartData *> seen;
    // Equal size, every part known and none repeated together prove that aOrder holds exactly the
    // list's parts. All of this is checked before anything moves, so an error leaves the list
    // intact.
    bool same = aOrder.size() == Count();
    for (const THvkKobuTournamentPartData *part : aOrder) {
        if (!same)
            break;
        same = IndexOf(part) >= 0 && !seen.contains(part);
        seen.insert(part);
    }
    if (!same)
        throw EKOBUError(QStringLiteral("Die neue Reihenfolge enthält nicht genau die "
                                        "Prüfungen der Liste"));
    std::vector<std::unique_ptr<THvkKobuTournamentPartData>> reordered;
    reordered.reserve(size_t(Count()));
    // Moving a part out leaves an empty slot and shifts nothing, so the remaining parts are still
    // found at their places. A repeated part would fetch such an empty slot, which the check above
    // rules out.
    for (const THvkKobuTournamentPartData *part : aOrder)
        reordered.push_back(std::move(Items()[size_t(IndexOf(part))]));
    Items() = std::move(reordered);
}

int THvkKobuTournamentPartsData::Up(const THvkKobuTournamentPartData *aPart)
{
    const int index = IndexOf(aPart);
    // For the first part the error names the index it would have moved to, -1.
    if (index < 1)
        RangeError(index < 0 ? index : index - 1);
    Move(index, index - 1);
    return index - 1;
}

int THvkKobuTournamentPartsData::Down(const THvkKobuTournamentPartData *aPart)
{
    const int index = IndexOf(aPart);
    if (index < 0 || index + 1 >= Count())
        RangeError(index < 0 ? index : index + 1);
    Move(index, index + 1);
    return index + 1;
}

void THvkKobuTournamentPartsData::Sort()
{
    // The comparison reads the numbers through the owning pointers, and sorting moves these
    // pointers only, so addresses of parts held elsewhere stay valid.
    std::stable_sort(Items().begin(), Items().end(),
                     [](const auto &a, const auto &b) { return a->Number() < b->Number(); });
}

int THvkKobuTournamentPartsData::NextFreeNumer() const
{
    int value = 0;
    for (int i = 0; i < Count(); ++i) {
        // Numbers 1, 2, 7 lead through 2 and 3 to 8. As 1 is added for every part, the result
        // depends on the order: 1, 5 gives 6, but 5, 1 gives 7.
        const int larger = std::max(value, Item(i)->Number());
        // The largest number has no successor; the value stays there.
        value = larger == std::numeric_limits<int>::max() ? larger : larger + 1;
    }
    return value;
}
