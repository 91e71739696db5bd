/*
 * Turns the stored text of a show's days into a fixed array of slots and renders that array as
 * text again: storage form, compact ranges, a selection list or XML. The methods share this one
 * array, in which 0 marks an empty slot that the output skips. Slots are neither sorted nor
 * checked for duplicates, so lists follow slot order, while first and last day are found by
 * comparing values.
 */
#include "KOBUModelTournamentDays.h"

#include "HvkBasicStringProcs.h"
#include "HvkUtilDateCalc.h"
#include "KOBUDateFormat.h"

THvkKobuTournamentdays::THvkKobuTournamentdays(QObject *aParent)
    : QObject(aParent)
{}

QString THvkKobuTournamentdays::AsStorageString() const
{
    // Gaps are not written: days in slots 0 and 2 come out as two adjacent fields and are read
    // back into slots 0 and 1.
    QStringList items;
    for (const TDateTime day : fDays) {
        if (day != 0)
            items.append(DateToStorage(day));
    }
    return items.join(u';');
}

void THvkKobuTournamentdays::SetAsStorageString(const QString &aText)
{
    // Clears first, so a shorter text leaves no days of the former one behind.
    fDays.fill(0);
    const QStringList fields = SemiFields(aText);
    const int count = std::min<int>(fields.size(), SlotCount);
    for (int i = 0; i < count; ++i) {
        // A field that is no date (also "ab.05.2019", whose day is no number) stays empty:
        // one bad field must not make the whole show unreadable.
        fDays[i] = TryParseDateText(fields.at(i)).value_or(0);
    }
}

int THvkKobuTournamentdays::Days() const
{
    return int(std::count_if(fDays.begin(), fDays.end(), [](TDateTime d) { return d != 0; }));
}

double THvkKobuTournamentdays::GetDay(int aIndex) const
{
    return aIndex >= 0 && aIndex < SlotCount ? fDays[aIndex] : 0;
}

void THvkKobuTournamentdays::SetDay(int aIndex, TDateTime aValue)
{
    if (aIndex >= 0 && aIndex < SlotCount)
        fDays[aIndex] = aValue;
}

TDateTime THvkKobuTournamentdays::TheStart() const
{
    // Starts from a far-off date as the mark for "no day found", which becomes 0 on return.
    const TDateTime none = EternityDate();
    TDateTime result = none;
    for (const TDateTime day : fDays) {
        if (day != 0 && day < result)
            result = day;
    }
    return result == none ? 0 : result;
}

TDateTime THvkKobuTournamentdays::TheEnd() const
{
    TDateTime result = 0;
    for (const TDateTime day : fDays) {
        if (day != 0 && (result == 0 || day > result))
            result = day;
    }
    return result;
}

QString THvkKobuTournamentdays::AsDates() const
{
    QStringList runs;
    TDateTime runStart = 0;
    TDateTime runEnd = 0;
    for (const TDateTime day : fDays) {
        if (day == 0)
            continue;
        // Whole days are compared, so differing times do not break a run, nor does an empty slot.
        // A repeated date starts a new run.
        if (runStart != 0 && DateOf(day) == DateOf(runEnd) + 1) {
            runEnd = day;
            continue;
        }
        if (runStart != 0)
            runs.append(DateRangeText(runStart, runEnd));
        runStart = runEnd = day;
    }
    // The loop stores a run only when the next one begins; the last is still open here.
    if (runStart != 0)
        runs.append(DateRangeText(runStart, runEnd));
    return runs.join(u',');
}

QString THvkKobuTournamentdays::AsDaySelection() const
{
    QString result = QStringLiteral("- nicht in vorl. ZE. eintragen -");
    for (int i = 0; i < SlotCount; ++i) {
        // The number shown is the slot position, so filled slots 0 and 2 appear as 1 and 3.
        if (fDays[i] != 0)
            result += u';' + QString::number(i + 1) + QStringLiteral(". ") +
                      FormatDateTime(QStringLiteral("ddd dd.mm.yyyy"), fDays[i]);
    }
    return result;
}

QString THvkKobuTournamentdays::AllDaysAsXML() const
{
    QString result = QStringLiteral("<DaysOfT>\r\n");
    for (const TDateTime day : fDays) {
        if (day != 0)
            result += QStringLiteral("<DayOfT typ=\"datetime\" value=\"") +
                      FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), day) +
                      QStringLiteral("\"/>\r\n");
    }
    return result + QStringLiteral("</DaysOfT>");
}
