#pragma once

#include <QList>
#include <QString>

#include <cstdint>

// Small value types shared by the value lists and the information engine: a growable
// list of integer IDs, a plain list of integers and a Boolean with a third state.
//
// Every index that comes from a caller is checked: reading outside a list answers a
// neutral value where the operation documents one, every other out-of-range index
// raises EKOBUError. Nothing is ever read or written outside the storage.

// A growable list of integer IDs with an explicit capacity. The storage grows by a
// tenth plus one slot at a time (10 -> 12 -> 14 -> 16 ...), so the growth does not
// depend on the container's own policy.
class TIdList
{
public:
    explicit TIdList(int initial = 10);

    int Count() const { return filled; }
    int Capacity() const { return int(fids.size()); }
    // Grows the storage to at least aCapacity; a smaller value is ignored.
    void SetCapacity(int aCapacity);

    // Appends the ID, growing the storage when it is full; returns its index.
    int add(int ID);
    // -1 when the ID is already in the list, else add(ID).
    int AddOr(int ID);
    // Puts the ID at Index (0 .. Count) and moves the later entries up; Count rises by
    // one. Raises for any other index.
    void Insert(int Index, int ID);
    // Removes the entry at Idx; the later entries move down. Raises for an index
    // outside 0 .. Count - 1.
    void delete_(int Idx);
    // Removes every occurrence of the ID among the used entries.
    void remove(int ID);
    // Swaps two entries; raises when either index is outside 0 .. Count - 1.
    void Exchange(int i, int j);
    // Capacity 1, the one slot -1, Count 0.
    void clear();

    void AddList(const TIdList &AList);
    void OrList(const TIdList &AList);
    // Keeps only the entries that AList includes.
    void AndList(const TIdList &AList);

    // The ID at idx; -1 outside 0 .. Count - 1.
    int GetID(int idx) const;
    // Stores the value at idx (idx >= 0; raises below), growing the storage as needed;
    // Count becomes at least idx + 1 and the slots passed over hold -1.
    void SetID(int idx, int Value);

    // The index of the first occurrence among the used entries, or -1.
    int GetIncludes(int ID) const;
    bool GetBIncludes(int ID) const { return GetIncludes(ID) >= 0; }

private:
    void grow();

    QList<qint32> fids; // its size is the capacity; slots from `filled` on are free
    int filled = 0;
};

// A plain list of integers.
class TInts
{
public:
    TInts() = default;

    int Count() const { return int(FInts.size()); }
    // Clear, then copy the integers of Ints (nothing for a null pointer).
    void Assign(const TInts *Ints);
    void Clear() { FInts.clear(); }
    void Add(int Int) { FInts.append(Int); }
    // Index 0 .. Count; raises for any other.
    void Insert(int Index, int Int);
    // Removes the first occurrence.
    void Remove(int Int);
    // Raises for an index outside 0 .. Count - 1.
    void Delete(int Index);
    int IndexOf(int Int) const { return int(FInts.indexOf(Int)); }
    // Raises for an index outside 0 .. Count - 1.
    int GetInts(int i) const;

    // The integers joined by `sep` ("1;2;3").
    QString Joined(QChar sep) const;

    friend bool operator==(const TInts &a, const TInts &b) { return a.FInts == b.FInts; }

private:
    QList<qint32> FInts;
};

enum TTriBoolEnum : std::uint8_t { tbFalse, tbTrue, tbUnknown };

// A Boolean with a third state, "unknown".
struct TTriBool
{
    TTriBoolEnum Value = tbFalse;

    static TTriBool FromBool(bool b) { return TTriBool{b ? tbTrue : tbFalse}; }
    // "False", "True" or "Unknown".
    QString ToText() const;

    friend bool operator==(TTriBool a, TTriBool b) { return a.Value == b.Value; }
    // tbTrue when either is true; else tbUnknown when either is unknown; else tbFalse.
    friend TTriBool operator||(TTriBool a, TTriBool b)
    {
        if (a.Value == tbTrue || b.Value == tbTrue)
            return TTriBool{tbTrue};
        if (a.Value == tbUnknown || b.Value == tbUnknown)
            return TTriBool{tbUnknown};
        return TTriBool{tbFalse};
    }
};

// The error text of an index outside a list.
QString ListIndexErrorText(qsizetype aIndex);
