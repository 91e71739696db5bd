#pragma once

#include <memory>
#include <vector>

// One entry of an ID transformation table: an old ID and the new ID it was given
// (-1 until set).
class Tite
{
public:
    explicit Tite(int AOrg)
        : org(AOrg)
    {}

    int org;
    int new_ = -1;
};

// Maps the IDs of data read from another source (old IDs) to the IDs they get here
// (new IDs). Positions count from 0; a position outside the table raises EKOBUError.
class TIDTransformationTable
{
public:
    TIDTransformationTable() = default;
    TIDTransformationTable(const TIDTransformationTable &) = delete;
    TIDTransformationTable &operator=(const TIDTransformationTable &) = delete;

    int Count() const { return int(fItems.size()); }

    // Appends an entry for AoldID with no new ID yet (-1).
    void Add(int AoldID);
    // The new ID of the last entry for `old`; `old` itself when there is none.
    int GetNew(int old) const;
    // The old ID of the last entry whose new ID is `aNew`; -1 when there is none.
    int GetOld(int aNew) const;

    int GetNewbi(int idx) const;
    int GetOldbi(int idx) const;
    void SetNew(int idx, int Value);
    void SetOld(int idx, int Value);
    // Sets the new ID of every entry for `old`.
    void ReSetNew(int old, int Value);
    void Clear() { fItems.clear(); }

private:
    Tite &at(int idx) const;

    std::vector<std::unique_ptr<Tite>> fItems;
};
