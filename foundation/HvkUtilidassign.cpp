/*
 * Keeps pairs of old and new IDs in insertion order and finds them by a linear scan from the back,
 * so a later entry hides an earlier one with the same ID, while access by position goes through
 * the bounds check in at().
 */
#include "HvkUtilidassign.h"

#include "HvkBasicTypes.h"
#include "KOBUError.h"

void TIDTransformationTable::Add(int AoldID)
{
    fItems.push_back(std::make_unique<Tite>(AoldID));
}

// An entry that exists but has no new ID yet answers -1, not `old`.
int TIDTransformationTable::GetNew(int old) const
{
    for (auto it = fItems.rbegin(); it != fItems.rend(); ++it) {
        if ((*it)->org == old)
            return (*it)->new_;
    }
    return old;
}

int TIDTransformationTable::GetOld(int aNew) const
{
    for (auto it = fItems.rbegin(); it != fItems.rend(); ++it) {
        if ((*it)->new_ == aNew)
            return (*it)->org;
    }
    return -1;
}

Tite &TIDTransformationTable::at(int idx) const
{
    if (idx < 0 || idx >= Count())
        throw EKOBUError(ListIndexErrorText(idx));
    return *fItems[size_t(idx)];
}

int TIDTransformationTable::GetNewbi(int idx) const
{
    return at(idx).new_;
}

int TIDTransformationTable::GetOldbi(int idx) const
{
    return at(idx).org;
}

void TIDTransformationTable::SetNew(int idx, int Value)
{
    at(idx).new_ = Value;
}

void TIDTransformationTable::SetOld(int idx, int Value)
{
    at(idx).org = Value;
}

void TIDTransformationTable::ReSetNew(int old, int Value)
{
    for (const auto &item : fItems) {
        if (item->org == old)
            item->new_ = Value;
    }
}
