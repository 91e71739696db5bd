/*
 * Checks a list of tournament days that is loaded from one semicolon-separated string and read
 * back as a count, first and last day, date text, selection text, XML and the storage string
 * again. Loading fills numbered slots in field order; an empty or unreadable field leaves its slot
 * at 0.0, and the texts written from the list skip it. The table-driven tests take their rows from
 * the function of the same name ending in _data, which the test framework runs first.
 */
#include "HvkUtilDateCalc.h"
#include "KOBUDateTime.h"
#include "KOBUModelTournamentDays.h"

#include <QDate>
#include <QTest>

namespace {

TDateTime day(int aYear, int aMonth, int aDay)
{
    return QDateToDateTime(QDate(aYear, aMonth, aDay));
}

} // namespace

class TestTournamentDays : public QObject
{
    Q_OBJECT

private slots:
    void threeDaysOfMay()
    {
        THvkKobuTournamentdays days;
        QCOMPARE(days.MyDate, 0.0);
        days.SetAsStorageString(QStringLiteral("20190504;20190505;20190511"));
        QCOMPARE(days.Days(), 3);
        QCOMPARE(days.TheStart(), day(2019, 5, 4));
        QCOMPARE(days.TheEnd(), day(2019, 5, 11));
        // The 4th and 5th are consecutive and merge into one run, whose start drops month and year
        // because the end shares them; the 11th begins a new run after the comma.
        QCOMPARE(days.AsDates(), QStringLiteral("04.-05.05.2019,11.05.2019"));
        QCOMPARE(days.AsStorageString(), QStringLiteral("20190504;20190505;20190511"));
        QCOMPARE(days.GetDay(2), day(2019, 5, 11));
        // Slot 3 was not filled, while -1 and 21 lie outside the slots 0 to 20; all three give 0.0
        // instead of failing.
        QCOMPARE(days.GetDay(3), 0.0);
        QCOMPARE(days.GetDay(-1), 0.0);
        QCOMPARE(days.GetDay(21), 0.0);
        // Read by name, as views and texts do.
        QCOMPARE(days.property("Days").toInt(), 3);
        QCOMPARE(days.property("AsDates").toString(), days.AsDates());
        QVERIFY(days.setProperty("AsStorageString", QStringLiteral("20190601")));
        QCOMPARE(days.Days(), 1);
    }

    void compactDates_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("dates");

        QTest::newRow("none") << ""
                              << "";
        QTest::newRow("one day") << "20190514"
                                 << "14.05.2019";
        QTest::newRow("month change") << "20190530;20190531;20190601"
                                      << "30.05.-01.06.2019";
        QTest::newRow("year change") << "20191231;20200101"
                                     << "31.12.2019-01.01.2020";
        // Runs follow slot order without sorting: 5, 4, 6 has no step of plus one day, so three
        // single dates result.
        QTest::newRow("unsorted slots start new runs") << "20190505;20190504;20190506"
                                                       << "05.05.2019,04.05.2019,06.05.2019";
        QTest::newRow("empty slot between") << "20190504;;20190505"
                                            << "04.-05.05.2019";
        // From 13:07 on the 4th to midnight on the 5th is less than 24 hours, yet the days count
        // as consecutive.
        QTest::newRow("time of day compares whole days") << "20190504130700;20190505"
                                                         << "04.-05.05.2019";
    }
    void compactDates()
    {
        QFETCH(QString, stored);
        QFETCH(QString, dates);
        THvkKobuTournamentdays days;
        days.SetAsStorageString(stored);
        QCOMPARE(days.AsDates(), dates);
    }

    void storageString_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("written");
        QTest::addColumn<int>("count");

        QTest::newRow("time kept both ways") << "20190504130700"
                                             << "20190504130700" << 1;
        // Writing packs the filled slots together, so the gap is gone when the written string is
        // loaded again.
        QTest::newRow("empty field leaves its slot empty") << "20190504;;20190506"
                                                           << "20190504;20190506" << 2;
        QTest::newRow("a field that is no date") << "ab.05.2019;20190505"
                                                 << "20190505" << 1;
        QTest::newRow("garbage") << "x;20190505;yyyyyyyy"
                                 << "20190505" << 1;
        QTest::newRow("dotted form") << "04.05.2019"
                                     << "20190504" << 1;
        // arg() pads the day to two digits, so i = 7 gives 20190507. Fields 22 to 25 are dropped,
        // leaving 20190501 to 20190521.
        QString many;
        QString kept;
        for (int i = 1; i <= 25; ++i) {
            const QString item = QStringLiteral("201905%1").arg(i, 2, 10, QLatin1Char('0'));
            many += (i > 1 ? ";" : "") + item;
            if (i <= 21)
                kept += (i > 1 ? ";" : "") + item;
        }
        QTest::newRow("25 fields keep 21") << many << kept << 21;
    }
    void storageString()
    {
        QFETCH(QString, stored);
        QFETCH(QString, written);
        QFETCH(int, count);
        THvkKobuTournamentdays days;
        // Three other days go in first: a slot left over from them would raise the count, for
        // instance to 3 where one date is loaded.
        days.SetAsStorageString(QStringLiteral("20000101;20000102;20000103")); // emptied
        days.SetAsStorageString(stored);
        QCOMPARE(days.AsStorageString(), written);
        QCOMPARE(days.Days(), count);
    }

    void slotsAndTimeOfDay()
    {
        THvkKobuTournamentdays days;
        days.SetAsStorageString(QStringLiteral(";20190511;ab.05.2019;20190504130700"));
        QCOMPARE(days.GetDay(0), 0.0);
        QCOMPARE(days.GetDay(2), 0.0);
        // The earliest day stands in slot 3 and the latest in slot 1, so both are found by value
        // and not by position. 13:07 is 787 of 1440 minutes, added as a fraction of a day.
        QCOMPARE(days.TheStart(), day(2019, 5, 4) + (13 * 60 + 7) / 1440.0);
        QCOMPARE(days.TheEnd(), day(2019, 5, 11));
        // The numbers are slot index plus one, so gaps stay visible: slots 1 and 3 appear as 2.
        // and 4.
        QCOMPARE(days.AsDaySelection(), QStringLiteral("- nicht in vorl. ZE. eintragen -"
                                                       ";2. Sa 11.05.2019;4. Sa 04.05.2019"));
        QCOMPARE(days.AllDaysAsXML(),
                 QStringLiteral("<DaysOfT>\r\n"
                                "<DayOfT typ=\"datetime\" value=\"2019-05-11 00:00\"/>\r\n"
                                "<DayOfT typ=\"datetime\" value=\"2019-05-04 13:07\"/>\r\n"
                                "</DaysOfT>"));
    }

    void noDays()
    {
        THvkKobuTournamentdays days;
        QCOMPARE(days.Days(), 0);
        QCOMPARE(days.TheStart(), 0.0);
        QCOMPARE(days.TheEnd(), 0.0);
        QCOMPARE(days.AsStorageString(), QString());
        QCOMPARE(days.AsDaySelection(), QStringLiteral("- nicht in vorl. ZE. eintragen -"));
        QCOMPARE(days.AllDaysAsXML(), QStringLiteral("<DaysOfT>\r\n</DaysOfT>"));
    }
};

QTEST_GUILESS_MAIN(TestTournamentDays)
#include "tst_tournamentdays.moc"
