/*
 * Pins down how free text about participants, horse ages and performance classes is turned into
 * ranges, sets and choice lists, and how prize money is split. The tests call plain functions, so
 * they share no state and can run in any order. A slot ending in _data fills a table, and Qt Test
 * runs the slot of the same name once per row; QFETCH finds the columns by name and type. Many
 * rows hold odd input on purpose: missing bounds, reversed ranges and numbers too large for an
 * int.
 */
#include "HvkUtilKobuDates.h"

#include <QTest>

class TestAgeClasses : public QObject
{
    Q_OBJECT

private slots:
    void participantNames()
    {
        QVERIFY(KobuParticipantNames(3).startsWith(QStringLiteral(";Alle Alterskl.;Children;")));
        QVERIFY(KobuParticipantNames(2).startsWith(QStringLiteral(";Alle Alterskl.;Junioren;")));
        QVERIFY(KobuParticipantNames(3).endsWith(QStringLiteral(";Voltigierer;Fahrer")));
        // The list starts with ";", so its first entry is empty: 14 separators make 15 entries.
        // Variant 2 lacks one entry compared with variant 3.
        QCOMPARE(KobuParticipantNames(3).count(u';'), 14);
        QCOMPARE(KobuParticipantNames(2).count(u';'), 13);
        QCOMPARE(KobuParticipantNames(0).count(u';'), 14);
        QVERIFY(KobuParticipantNames(7).contains(QStringLiteral(";Senioren;")));
    }

    void participants_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("variant");
        QTest::addColumn<bool>("isName");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");

        QTest::newRow("Junioren, variant 3") << "Junioren" << 3 << true << 0 << 18;
        QTest::newRow("lower case with blanks") << " junioren " << 3 << true << 0 << 18;
        QTest::newRow("Children only in 3") << "Children" << 3 << true << 0 << 14;
        // A name the variant does not know gets the widest range, 0 to 99, so the ages alone do
        // not show whether the name was found.
        QTest::newRow("no Children in 2") << "Children" << 2 << false << 0 << 99;
        QTest::newRow("Senioren, general") << "Senioren" << 1 << true << 40 << 99;
        QTest::newRow("no Senioren in 3") << "Senioren" << 3 << false << 0 << 99;
        // Variant 3 has no Senioren and leaves Reiter open up to 99. In variant 0 Reiter ends at
        // 39, just below the 40 at which Senioren begins in variant 1.
        QTest::newRow("Reiter, 3") << "Reiter" << 3 << true << 22 << 99;
        QTest::newRow("Reiter, general") << "Reiter" << 0 << true << 22 << 39;
        QTest::newRow("Mädchen") << "MÄDCHEN" << 3 << true << 0 << 18;
        // The empty text counts as a name because the list of names begins with an empty entry.
        QTest::newRow("empty is the first row") << "" << 3 << true << 0 << 99;
        QTest::newRow("unknown") << "Ponyreiter" << 3 << false << 0 << 99;
    }
    void participants()
    {
        QFETCH(QString, text);
        QFETCH(int, variant);
        QFETCH(bool, isName);
        QFETCH(int, min);
        QFETCH(int, max);
        QCOMPARE(KobuIsParticipantName(text, variant), isName);
        QCOMPARE(KobuParticipantMinAge(text, variant), min);
        QCOMPARE(KobuParticipantMaxAge(text, variant), max);
    }

    void parseHorseAge_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<bool>("found");

        QTest::newRow("empty") << "" << 0 << 99 << false;
        QTest::newRow("4j.") << "4j." << 4 << 4 << true;
        QTest::newRow("4-6j.") << "4-6j." << 4 << 6 << true;
        QTest::newRow("4+5j.") << "4+5j." << 4 << 5 << true;
        // "+ält." opens the range up to 99, whereas "4+5j." above joins two ages.
        QTest::newRow("5j.+ält.") << "5j.+ält." << 5 << 99 << true;
        QTest::newRow("4 und 5 j.") << "4 und 5 j." << 4 << 5 << true;
        QTest::newRow("4 jähr. gem.LPO") << "4 jähr. gem.LPO" << 4 << 4 << true;
        // The word "ab" does not open the range: the result is 4 to 4.
        QTest::newRow("ab 4") << "ab 4" << 4 << 4 << true;
        QTest::newRow("abc") << "abc" << 0 << 99 << false;
        QTest::newRow("only blanks") << "  " << 0 << 99 << false;
        // A dash at the very end is ignored, giving 4 to 4; a dash followed by something other
        // than a digit, as in the next row, opens the range to 99.
        QTest::newRow("4- (dash last)") << "4-" << 4 << 4 << true;
        QTest::newRow("4-x (no digits after the dash)") << "4-x" << 4 << 99 << true;
        // The number does not fit a 32-bit int; it must stop at 99 instead of wrapping round to
        // some other age.
        QTest::newRow("saturates") << "99999999999j." << 99 << 99 << true;
        QTest::newRow("range saturates") << "3-99999999999j." << 3 << 99 << true;
    }
    void parseHorseAge()
    {
        QFETCH(QString, text);
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(bool, found);
        const TKobuAgeRange r = KobuParseHorseAge(text);
        QCOMPARE(r.Min, min);
        QCOMPARE(r.Max, max);
        QCOMPARE(r.Found, found);
    }

    void horseAgeChoices_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("choices");

        // One entry for each start and end: neighbours are joined with "+", wider spans with "-".
        // Ages 4 to 6 give 4, 4+5, 4-6, 5, 5+6 and 6, followed by a closing entry of one blank.
        QTest::newRow("4-6j.") << "4-6j."
                               << "4 jähr.;4+5 jähr.;4-6 jähr.;5 jähr.;5+6 jähr.;6 jähr.; ";
        QTest::newRow("4j.") << "4j."
                             << "4 jähr.; ";
        QTest::newRow("4+5j.") << "4+5j."
                               << "4 jähr.;4+5 jähr.;5 jähr.; ";
        // The addition goes to the choices that reach age 5; age 4 alone stays "4 jähr.".
        QTest::newRow("gem.LPO") << "4-5j.gem.LPO"
                                 << "4 jähr.;4+5j.gem.LPO;5j.gem.LPO; ";
        QTest::newRow("rest text") << "3-4j. Stuten"
                                   << "3j. Stuten;3+4j. Stuten;4j. Stuten; ";
        QTest::newRow("maximum below minimum") << "6-4j."
                                               << "; ";
        // Open choices end at 30, so a start at 31 leaves just the blank entry.
        QTest::newRow("open beyond 30") << "31j.+ält."
                                        << "; ";
    }
    void horseAgeChoices()
    {
        QFETCH(QString, text);
        QFETCH(QString, choices);
        QCOMPARE(KobuHorseAgeChoices(text), choices);
    }

    void openHorseAgeChoices()
    {
        const QString choices = KobuHorseAgeChoices(QStringLiteral("5j.+ält."));
        QVERIFY(choices.startsWith(QStringLiteral("5j.+ält.;6j.+ält.;")));
        QVERIFY(choices.endsWith(QStringLiteral(";30j.+ält.; ")));
        // Ages 5 to 30 inclusive are 26 entries.
        QCOMPARE(choices.count(QStringLiteral("j.+ält.")), 26);
    }

    void horseAgeChoicesAreBounded()
    {
        // The maximum saturates at 99: 96 single ages and 4560 pairs.
        const QString choices = KobuHorseAgeChoices(QStringLiteral("4-9999j."));
        // Ages 4 to 99 are 96 values, and 96 * 95 / 2 = 4560 pairs. The blank entry at the end has
        // no ";" after it and does not count.
        QCOMPARE(choices.count(u';'), 96 + 4560);
        QVERIFY(choices.endsWith(QStringLiteral(";98+99 jähr.;99 jähr.; ")));
    }

    void lkSet_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("set");

        QTest::newRow("range") << "5-7"
                               << "567";
        QTest::newRow("plus and comma") << "1+3,5"
                                        << "135";
        QTest::newRow("ohne and blanks") << "5-7 ohne"
                                         << "567";
        QTest::newRow("descending range") << "7-5"
                                          << "";
        // A part that lacks a bound is dropped whole: neither 5 nor 6 gets into the set.
        QTest::newRow("missing bound") << "-5;6-"
                                       << "";
        // A malformed part does not spoil the others: "1-2-3" is dropped and 4 stays.
        QTest::newRow("two dashes") << "1-2-3;4"
                                    << "4";
        QTest::newRow("above 255") << "256;300-400;255"
                                   << "255";
        QTest::newRow("long number") << "99999999999999999999"
                                     << "";
        // The set text has no separators, so "1011" stands for the two members 10 and 11.
        QTest::newRow("two digits") << "10-11"
                                    << "1011";
    }
    void lkSet()
    {
        QFETCH(QString, text);
        QFETCH(QString, set);
        QCOMPARE(KobuLKSetText(KobuLKSet(text)), set);
    }

    void lkHugeRangeIsClamped()
    {
        // The upper bound is the largest 32-bit int. The range must be cut to 0 to 255 before it
        // is walked, or a counter of that type would overflow.
        const TKobuLKSet set = KobuLKSet(QStringLiteral("0-2147483647"));
        QCOMPARE(set.count(), size_t(256));
    }

    void lkChoices_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("choices");

        // A choice is a run of neighbouring members; three members give 3 * 4 / 2 = 6 runs.
        QTest::newRow("5-7") << "5-7"
                             << "5;5,6;5,6,7;6;6,7;7;";
        // What follows "!" removes whole choices, not members: "6" goes, while "5,6" and "6,7"
        // stay.
        QTest::newRow("5-7 without 6") << "5-7!6"
                                       << "5;5,6;5,6,7;6,7;7;";
        QTest::newRow("5-7 without 6 and 5,6") << "5-7!6;5,6"
                                               << "5;5,6,7;6,7;7;";
        // Neighbouring means next in the set, so "1,3" is a choice although 2 is missing.
        QTest::newRow("1+3,5") << "1+3,5"
                               << "1;1,3;1,3,5;3;3,5;5;";
        QTest::newRow("7-5") << "7-5"
                             << "";
        QTest::newRow("class 10 stays whole") << "10-11"
                                              << "10;10,11;11;";
        QTest::newRow("empty") << ""
                               << "";
    }
    void lkChoices()
    {
        QFETCH(QString, text);
        QFETCH(QString, choices);
        QCOMPARE(KobuLKChoices(text), choices);
    }

    void lkChoicesOfEveryClassAreBounded()
    {
        const QString choices = KobuLKChoices(QStringLiteral("0-2147483647"));
        // One choice per run of consecutive members: 256 * 257 / 2.
        QCOMPARE(choices.count(u';'), 256 * 257 / 2);
        QVERIFY(choices.startsWith(QStringLiteral("0;0,1;0,1,2;")));
    }

    void choicesWithOhne_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("choices");
        QTest::newRow("5;6;") << "5;6;"
                              << "5;5,ohne;6;6,ohne;";
        // The last entry counts without a closing ";", and the result gets one.
        QTest::newRow("no trailing ;") << "5,6;7"
                                       << "5,6;5,6,ohne;7;7,ohne;";
        QTest::newRow("empty") << ""
                               << "";
    }
    void choicesWithOhne()
    {
        QFETCH(QString, list);
        QFETCH(QString, choices);
        QCOMPARE(KobuChoicesWithOhne(list), choices);
    }

    void partition_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("distribution");
        // An amount needs an entry of its own: 4500 and 100.01 give an empty text and are not
        // moved to a nearby amount. Where there is an entry, its parts add up to the amount, as in
        // 25 + 20 + 15 + 4 * 10 = 100.
        QTest::newRow("4500") << 4500.0 << "";
        QTest::newRow("5000") << 5000.0 << "1250,1000,850,700,500,350,200,150";
        QTest::newRow("7500") << 7500.0 << "1750,1500,1250,1000,750,500,250,200,2x150";
        QTest::newRow("100") << 100.0 << "25,20,15,4x10";
        QTest::newRow("100.01") << 100.01 << "";
    }
    void partition()
    {
        QFETCH(double, amount);
        QFETCH(QString, distribution);
        QCOMPARE(KobuPartitionFor(amount), distribution);
    }
};

QTEST_GUILESS_MAIN(TestAgeClasses)
#include "tst_ageclasses.moc"
