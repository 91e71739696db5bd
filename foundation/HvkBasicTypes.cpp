/*
 * Implements two integer lists and the text form of a three-valued flag. TIdList keeps its entries
 * in the first `filled` slots of `fids`, which may be longer; adding and setting enlarge it
 * through grow(), and deleting closes the gap by shifting. TInts works directly on a list without
 * spare slots. Positions count from 0, and a bad one raises EKOBUError except in TIdList::GetID,
 * which answers -1.
 */
#include "HvkBasicTypes.h"

#include "KOBUError.h"

#include <QStringList>

#include <algorithm>
#include <limits>

QString ListIndexErrorText(qsizetype aIndex)
{
    return QStringLiteral("Listenindex überschreitet das Maximum (%1)").arg(aIndex);
}

namespace {

// Valid positions are 0 to aLimit - 1. The Insert methods pass the count plus 1, so a position
// equal to the count appends.
void CheckIndex(qsizetype aIndex, qsizetype aLimit)
{
    if (aIndex < 0 || aIndex >= aLimit)
        throw EKOBUError(ListIndexErrorText(aIndex));
}

} // namespace

// ---------------------------------------------------------------------------------------
// TIdList
// ---------------------------------------------------------------------------------------

TIdList::TIdList(int initial)
{
    fids.resize(std::max(initial, 0));
}

void TIdList::SetCapacity(int aCapacity)
{
    if (aCapacity > Capacity())
        fids.resize(aCapacity, -1);
}

// Adds a tenth plus one slot, so 0 becomes 1 and 100 becomes 111. The limit is tested by
// subtraction because the sum itself could overflow int.
void TIdList::grow()
{
    const int capacity = Capacity();
    if (capacity >= std::numeric_limits<int>::max() - capacity / 10 - 1)
        throw EKOBUError(QStringLiteral("ID-Liste ist voll"));
    fids.resize(capacity + capacity / 10 + 1, -1);
}

int TIdList::add(int ID)
{
    if (filled >= Capacity())
        grow();
    fids[filled] = ID;
    return filled++;
}

int TIdList::AddOr(int ID)
{
    return GetBIncludes(ID) ? -1 : add(ID);
}

void TIdList::Insert(int Index, int ID)
{
    CheckIndex(Index, qsizetype(filled) + 1);
    // At least two free slots are required beforehand, so one is still free after the insertion.
    while (Capacity() - filled <= 1)
        grow();
    std::move_backward(fids.begin() + Index, fids.begin() + filled, fids.begin() + filled + 1);
    fids[Index] = ID;
    ++filled;
}

void TIdList::delete_(int Idx)
{
    CheckIndex(Idx, filled);
    std::move(fids.begin() + Idx + 1, fids.begin() + filled, fids.begin() + Idx);
    --filled;
    fids[filled] = -1;
}

void TIdList::remove(int ID)
{
    // Runs backwards because delete_ moves later entries down; a forward loop would skip the entry
    // after each hit.
    for (int i = filled - 1; i >= 0; --i) {
        if (fids[i] == ID)
            delete_(i);
    }
}

void TIdList::Exchange(int i, int j)
{
    CheckIndex(i, filled);
    CheckIndex(j, filled);
    std::swap(fids[i], fids[j]);
}

void TIdList::clear()
{
    fids = QList<qint32>{-1};
    filled = 0;
}

void TIdList::AddList(const TIdList &AList)
{
    const int n = AList.Count(); // AList may be this list
    for (int i = 0; i < n; ++i)
        add(AList.GetID(i));
}

void TIdList::OrList(const TIdList &AList)
{
    // Going through AddOr means an ID repeated in AList is added at most once.
    for (int i = 0; i < AList.Count(); ++i)
        AddOr(AList.GetID(i));
}

void TIdList::AndList(const TIdList &AList)
{
    for (int i = filled - 1; i >= 0; --i) {
        if (!AList.GetBIncludes(fids[i]))
            delete_(i);
    }
}

int TIdList::GetID(int idx) const
{
    return idx >= 0 && idx < filled ? fids[idx] : -1;
}

void TIdList::SetID(int idx, int Value)
{
    if (idx < 0)
        throw EKOBUError(ListIndexErrorText(idx));
    while (idx >= Capacity())
        grow();
    // Slots past the old end may hold 0 from the constructor, so the gap is set to -1. With two
    // entries, SetID(5, x) fills 2 to 4 and makes the count 6.
    for (int i = filled; i < idx; ++i)
        fids[i] = -1;
    fids[idx] = Value;
    filled = std::max(filled, idx + 1);
}

int TIdList::GetIncludes(int ID) const
{
    for (int i = 0; i < filled; ++i) {
        if (fids[i] == ID)
            return i;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------
// TInts
// ---------------------------------------------------------------------------------------

void TInts::Assign(const TInts *Ints)
{
    // Without this test, assigning a list to itself would clear it before the copy. A null source
    // leaves the list empty.
    if (Ints == this)
        return;
    FInts.clear();
    if (Ints)
        FInts = Ints->FInts;
}

void TInts::Insert(int Index, int Int)
{
    CheckIndex(Index, FInts.size() + 1);
    FInts.insert(Index, Int);
}

void TInts::Remove(int Int)
{
    // Takes out just the first match, unlike TIdList::remove, and does nothing when there is none.
    FInts.removeOne(Int);
}

void TInts::Delete(int Index)
{
    CheckIndex(Index, FInts.size());
    FInts.removeAt(Index);
}

int TInts::GetInts(int i) const
{
    CheckIndex(i, FInts.size());
    return FInts[i];
}

QString TInts::Joined(QChar sep) const
{
    QStringList parts;
    parts.reserve(FInts.size());
    for (const qint32 i : FInts)
        parts.append(QString::number(i));
    return parts.join(sep);
}

// ---------------------------------------------------------------------------------------
// TTriBool
// ---------------------------------------------------------------------------------------

QString TTriBool::ToText() const
{
    switch (Value) {
    case tbTrue:
        return QStringLiteral("True");
    case tbUnknown:
        return QStringLiteral("Unknown");
    case tbFalse:
        break;
    }
    return QStringLiteral("False");
}
