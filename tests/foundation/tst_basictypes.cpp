/*
 * Pins down small containers and value types: two integer lists, a three-valued logic type and a
 * table that maps old IDs to new ones. Many tests run a chain of calls on one object and compare
 * its content along the way, so a later check relies on the calls before it. Calls with an index
 * that is not allowed must raise EKOBUError, while lookups that find nothing answer with a value
 * such as -1.
 */
#include "HvkBasicTypes.h"
#include "HvkUtilidassign.h"
#include "KOBUError.h"

#include <QTest>

namespace {

QList<int> Ids(const TIdList &list)
{
    QList<int> ids;
    for (int i = 0; i < list.Count(); ++i)
        ids.append(list.GetID(i));
    return ids;
}

TIdList ListOf(std::initializer_list<int> ids)
{
    TIdList list(int(ids.size()));
    for (const int id : ids)
        list.add(id);
    return list;
}

} // namespace

class TestBasicTypes : public QObject
{
    Q_OBJECT

private slots:
    // A full list grows to its capacity plus a tenth plus one, in whole numbers: 10 becomes 10 + 1
    // + 1 = 12, 12 becomes 12 + 1 + 1 = 14, and 0 becomes 1. The final one is what lets an empty
    // list grow at all.
    void idListGrowsByATenthPlusOne()
    {
        TIdList list(10);
        for (int i = 0; i < 10; ++i)
            QCOMPARE(list.add(100 + i), i);
        QCOMPARE(list.Capacity(), 10);
        QCOMPARE(list.add(110), 10);
        QCOMPARE(list.Capacity(), 12);
        list.add(111);
        list.add(112);
        QCOMPARE(list.Capacity(), 14);
        QCOMPARE(list.Count(), 13);
        QCOMPARE(list.GetID(12), 112);

        TIdList empty(0);
        QCOMPARE(empty.add(7), 0);
        QCOMPARE(empty.Capacity(), 1);
        list.SetCapacity(5); // only grows
        QCOMPARE(list.Capacity(), 14);
    }

    // -1 is both the ID read outside the list and the index of an ID not found, so GetID alone
    // can't tell a stored -1 from a read outside.
    void idListReadsOutsideAsMinusOne()
    {
        const TIdList list = ListOf({4, 5});
        QCOMPARE(list.GetID(-1), -1);
        QCOMPARE(list.GetID(list.Count()), -1);
        QCOMPARE(list.GetID(1), 5);
        QCOMPARE(list.GetIncludes(5), 1);
        QCOMPARE(list.GetIncludes(9), -1);
    }

    void idListAddOrAndSetOperations()
    {
        TIdList list = ListOf({1, 2, 3});
        QCOMPARE(list.AddOr(2), -1);
        QCOMPARE(Ids(list), QList<int>({1, 2, 3}));
        QCOMPARE(list.AddOr(4), 3);

        list.OrList(ListOf({3, 5, 5}));
        QCOMPARE(Ids(list), QList<int>({1, 2, 3, 4, 5}));
        // AndList keeps this list's own order: {1,2,3,4,5} with {5,2,9} gives {2,5}, not {5,2}.
        list.AndList(ListOf({5, 2, 9}));
        QCOMPARE(Ids(list), QList<int>({2, 5}));
        // The list is its own argument here, so the number of entries to append must be fixed
        // before the first is added, or the end would keep moving away.
        list.AddList(list);
        QCOMPARE(Ids(list), QList<int>({2, 5, 2, 5}));
        list.remove(2);
        QCOMPARE(Ids(list), QList<int>({5, 5}));
    }

    void idListRemoveLooksOnlyAtUsedEntries()
    {
        TIdList list = ListOf({1, 2, 3});
        // Deleting may leave the old 3 standing in slot 2. If remove looked there, Count would
        // drop a second time and only {1} would be left.
        list.delete_(2); // slot 2 is free now
        list.remove(3);
        QCOMPARE(Ids(list), QList<int>({1, 2}));
        list.clear();
        QCOMPARE(list.Count(), 0);
        QCOMPARE(list.Capacity(), 1);
        QCOMPARE(list.GetIncludes(-1), -1);
    }

    void idListInsertAndExchange()
    {
        TIdList list(3);
        list.add(1);
        list.add(3);
        list.Insert(1, 2); // at most one free place left: grows first
        QCOMPARE(Ids(list), QList<int>({1, 2, 3}));
        QCOMPARE(list.Count(), 3);
        QVERIFY(list.Capacity() > 3);
        list.Insert(3, 4); // at the end
        list.Insert(0, 0);
        QCOMPARE(Ids(list), QList<int>({0, 1, 2, 3, 4}));
        list.Exchange(0, 4);
        QCOMPARE(Ids(list), QList<int>({4, 1, 2, 3, 0}));
        list.delete_(1);
        QCOMPARE(Ids(list), QList<int>({4, 2, 3, 0}));
    }

    // Insert takes 0 to Count, as Count means append; delete_ and Exchange stop at Count - 1.
    // SetID refuses a negative index but extends the list for a large one. A refused call must
    // leave the list unchanged, which the last line checks.
    void idListRejectsIndicesOutside()
    {
        TIdList list = ListOf({1, 2});
        QVERIFY_THROWS_EXCEPTION(EKOBUError, list.Insert(3, 9));
        QVERIFY_THROWS_EXCEPTION(EKOBUError, list.Insert(-1, 9));
        QVERIFY_THROWS_EXCEPTION(EKOBUError, list.delete_(2));
        QVERIFY_THROWS_EXCEPTION(EKOBUError, list.delete_(-1));
        QVERIFY_THROWS_EXCEPTION(EKOBUError, list.Exchange(0, 2));
        QVERIFY_THROWS_EXCEPTION(EKOBUError, list.SetID(-1, 9));
        QCOMPARE(Ids(list), QList<int>({1, 2}));
    }

    void idListSetIdFillsGapsWithMinusOne()
    {
        TIdList list(1);
        list.add(7);
        list.SetID(4, 9);
        QCOMPARE(Ids(list), QList<int>({7, -1, -1, -1, 9}));
        list.SetID(0, 8); // inside: Count unchanged
        QCOMPARE(list.Count(), 5);
        QCOMPARE(list.GetID(0), 8);

        // A slot freed by delete must not come back as a stale ID in a gap.
        TIdList reused = ListOf({1, 2, 3});
        reused.delete_(2);
        reused.delete_(1);
        reused.SetID(2, 5);
        QCOMPARE(Ids(reused), QList<int>({1, -1, 5}));
    }

    void ints()
    {
        TInts ints;
        ints.Add(3);
        ints.Add(5);
        ints.Insert(0, 1);
        ints.Insert(3, 5);
        QCOMPARE(ints.Joined(u';'), QStringLiteral("1;3;5;5"));
        // Takes out one of the two fives, unlike TIdList::remove, which takes out each occurrence.
        ints.Remove(5);
        QCOMPARE(ints.Joined(u';'), QStringLiteral("1;3;5"));
        QCOMPARE(ints.IndexOf(5), 2);
        QCOMPARE(ints.IndexOf(9), -1);
        ints.Delete(0);
        QCOMPARE(ints.GetInts(0), 3);
        QVERIFY_THROWS_EXCEPTION(EKOBUError, ints.GetInts(2));
        QVERIFY_THROWS_EXCEPTION(EKOBUError, ints.GetInts(-1));
        QVERIFY_THROWS_EXCEPTION(EKOBUError, ints.Delete(2));
        QVERIFY_THROWS_EXCEPTION(EKOBUError, ints.Insert(3, 0));

        TInts copy;
        copy.Add(9);
        copy.Assign(&ints);
        QCOMPARE(copy, ints);
        // A null source counts as an empty list and clears the target.
        copy.Assign(nullptr);
        QCOMPARE(copy.Count(), 0);
    }

    void triBoolOr_data()
    {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("expected");
        QTest::newRow("false or false") << int(tbFalse) << int(tbFalse) << int(tbFalse);
        QTest::newRow("false or unknown") << int(tbFalse) << int(tbUnknown) << int(tbUnknown);
        QTest::newRow("unknown or true") << int(tbUnknown) << int(tbTrue) << int(tbTrue);
        QTest::newRow("true or false") << int(tbTrue) << int(tbFalse) << int(tbTrue);
        QTest::newRow("unknown or unknown") << int(tbUnknown) << int(tbUnknown) << int(tbUnknown);
    }
    void triBoolOr()
    {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(int, expected);
        // The overloaded operator evaluates both sides, unlike the built-in one. The strongest
        // value wins, in the order true, unknown, false.
        const TTriBool result = TTriBool{TTriBoolEnum(a)} || TTriBool{TTriBoolEnum(b)};
        QCOMPARE(int(result.Value), expected);
    }

    void triBoolTextAndEquality()
    {
        QCOMPARE(TTriBool::FromBool(true).ToText(), QStringLiteral("True"));
        QCOMPARE(TTriBool::FromBool(false).ToText(), QStringLiteral("False"));
        QCOMPARE(TTriBool{tbUnknown}.ToText(), QStringLiteral("Unknown"));
        QVERIFY(TTriBool::FromBool(true) == TTriBool{tbTrue});
        QVERIFY(!(TTriBool{tbUnknown} == TTriBool{tbFalse}));
    }

    void transformationTable()
    {
        TIDTransformationTable table;
        // An ID the table doesn't know maps to itself, while GetOld answers -1. Once 5 is added
        // without a new ID it maps to -1, so "not yet mapped" differs from "unknown".
        QCOMPARE(table.GetNew(42), 42);
        QCOMPARE(table.GetOld(42), -1);
        table.Add(5);
        QCOMPARE(table.GetNew(5), -1);
        table.SetNew(0, 9);
        QCOMPARE(table.GetNew(5), 9);
        QCOMPARE(table.GetOld(9), 5);

        // The last entry for an ID counts.
        table.Add(5);
        table.SetNew(1, 11);
        QCOMPARE(table.GetNew(5), 11);
        // Works by old ID, not by position, and changes both entries for 5; SetNew above touches a
        // single position.
        table.ReSetNew(5, 12);
        QCOMPARE(table.GetNewbi(0), 12);
        QCOMPARE(table.GetNewbi(1), 12);
        QCOMPARE(table.GetOld(12), 5);
        table.SetOld(1, 6);
        QCOMPARE(table.GetOldbi(1), 6);

        QVERIFY_THROWS_EXCEPTION(EKOBUError, table.GetNewbi(2));
        QVERIFY_THROWS_EXCEPTION(EKOBUError, table.SetNew(-1, 0));
        table.Clear();
        QCOMPARE(table.Count(), 0);
        QCOMPARE(table.GetNew(5), 5);
    }
};

QTEST_GUILESS_MAIN(TestBasicTypes)
#include "tst_basictypes.moc"
