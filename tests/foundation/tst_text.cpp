/*
 * Pins down, with Qt Test, how the KOBUText functions treat positions in text, decimal numbers,
 * money and byte encodings. Most checks are table-driven: a slot ending in _data declares typed
 * columns and adds named rows, then Qt Test runs the slot of the same name once per row, where the
 * values are fetched and compared. The remaining slots check fixed cases directly. No slot keeps
 * state for another, so rows and slots can be added or reordered freely. The rows concentrate on
 * limits, such as the first value that is refused, clamped or written differently.
 */
#include "KOBUText.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace KOBUText;

// Qt Test finds the private slots through the meta-object and pairs a table with its test by name,
// so renaming one of the two means renaming the other. The name and type in QFETCH must match
// those given to addColumn.
class TestText : public QObject
{
    Q_OBJECT

private slots:
    // Positions count from 1, so index 2 with count 3 takes "bcd" out of "abcdef".
    void copy_data()
    {
        QTest::addColumn<QString>("s");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("middle") << "abcdef" << 2 << 3 << "bcd";
        QTest::newRow("count past end stops there") << "abcdef" << 5 << 10 << "ef";
        QTest::newRow("count zero") << "abc" << 1 << 0 << "";
        QTest::newRow("negative count") << "abc" << 1 << -1 << "";
        QTest::newRow("index past end") << "abc" << 4 << 1 << "";
        // An index below 1 is raised to 1 and the count is left alone. Index 0 with count 2
        // therefore gives "ab"; if the count were used up from position 0, only "a" would remain.
        QTest::newRow("index zero reads from 1, count kept") << "abcdef" << 0 << 2 << "ab";
        QTest::newRow("negative index") << "abcdef" << -3 << 2 << "ab";
        QTest::newRow("empty text") << "" << 1 << 5 << "";
    }
    void copy()
    {
        QFETCH(QString, s);
        QFETCH(int, index);
        QFETCH(int, count);
        QFETCH(QString, expected);
        QCOMPARE(Copy(s, index, count), expected);
    }

    // The result is a position counted from the start of s, whatever from is, and 0 means not
    // found. Searching "abcb" for "b" from 3 gives 4, not the distance from the starting point.
    void pos_data()
    {
        QTest::addColumn<QString>("sub");
        QTest::addColumn<QString>("s");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("expected");
        QTest::newRow("first") << "b"
                               << "abcb" << 1 << 2;
        QTest::newRow("from after first") << "b"
                                          << "abcb" << 3 << 4;
        // The search includes the character at from itself.
        QTest::newRow("at from") << "b"
                                 << "abcb" << 4 << 4;
        QTest::newRow("none") << "x"
                              << "abc" << 1 << 0;
        // An empty search text is found nowhere. QString::indexOf differs here, since it reports a
        // match for an empty string.
        QTest::newRow("empty sub") << ""
                                   << "abc" << 1 << 0;
        QTest::newRow("empty text") << "a"
                                    << "" << 1 << 0;
        // Unlike the index of Copy, a from below 1 is not raised to 1: the result is 0 even though
        // "a" stands at position 1.
        QTest::newRow("from below 1") << "a"
                                      << "abc" << 0 << 0;
        QTest::newRow("from past end") << "a"
                                       << "abc" << 4 << 0;
    }
    void pos()
    {
        QFETCH(QString, sub);
        QFETCH(QString, s);
        QFETCH(int, from);
        QFETCH(int, expected);
        QCOMPARE(Pos(sub, s, from), expected);
        // Searching for a bare character has to agree with searching for a one-character string.
        // The size check also keeps sub[0] from being read in the row with the empty search text.
        if (sub.size() == 1)
            QCOMPARE(Pos(sub[0], s, from), expected);
    }

    // One string is edited in place and each result is the input of the next step, so the order of
    // the calls matters.
    void deleteAndInsert()
    {
        QString s = QStringLiteral("abcdef");
        Delete(s, 2, 2);
        QCOMPARE(s, QStringLiteral("adef"));
        // A count beyond the end removes what is left: from position 3 of "adef" that is "ef".
        Delete(s, 3, 100);
        QCOMPARE(s, QStringLiteral("ad"));
        // Three calls that must change nothing: an index below 1, an index just past the two
        // characters, and a count of zero. Index 0 is not raised to 1 as in Copy, or the "a" would
        // be lost.
        Delete(s, 0, 1);
        Delete(s, 3, 1);
        Delete(s, 1, 0);
        QCOMPARE(s, QStringLiteral("ad"));
        Insert(QStringLiteral("X"), s, 2);
        QCOMPARE(s, QStringLiteral("aXd"));
        // Insert, in contrast to Delete, clamps its position: -5 lands in front of the text and 99
        // behind it.
        Insert(QStringLiteral("<"), s, -5);
        Insert(QStringLiteral(">"), s, 99);
        QCOMPARE(s, QStringLiteral("<aXd>"));
        QCOMPARE(LastPos(QStringLiteral("ab"), QStringLiteral("abxab")), 4);
        QCOMPARE(CopyFrom(QStringLiteral("abcdef"), 4), QStringLiteral("def"));
    }

    // Case conversion works one character for one, so positions found in the converted text still
    // fit the original.
    void caseKeepsLength_data()
    {
        QTest::addColumn<QString>("s");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("lower");
        QTest::newRow("ascii") << "aBc"
                               << "ABC"
                               << "abc";
        QTest::newRow("umlauts") << "Müller"
                                 << "MÜLLER"
                                 << "müller";
        // Full Unicode upper-casing, as in QString::toUpper, turns "ß" into "SS" and would make
        // six characters seven. Here the letter stays as it is.
        QTest::newRow("sharp s stays") << "straße"
                                       << "STRAßE"
                                       << "straße";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void caseKeepsLength()
    {
        QFETCH(QString, s);
        QFETCH(QString, upper);
        QFETCH(QString, lower);
        QCOMPARE(Upper(s), upper);
        QCOMPARE(Lower(s), lower);
        QVERIFY(SameText(s, upper));
    }

    // The expected form has at most 15 significant digits, a decimal comma, no trailing zeros, and
    // an exponent without plus sign or padding.
    void floatToText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("twelve and a half") << 12.5 << "12,5";
        QTest::newRow("forty") << 40.0 << "40";
        QTest::newRow("half") << 0.5 << "0,5";
        QTest::newRow("negative") << -3.25 << "-3,25";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative zero") << -0.0 << "0";
        // The sum is stored as roughly 0.30000000000000004. Rounded to 15 digits it is
        // 0.300000000000000, and dropping the zeros leaves "0,3".
        QTest::newRow("15 digits rounding") << 0.1 + 0.2 << "0,3";
        QTest::newRow("third") << 1.0 / 3 << "0,333333333333333";
        // Fifteen integer digits are still written out; 1e15 would need sixteen and switches to
        // the exponent form. At the small end 0.0001 is the last power of ten written out, and
        // 0.00001 becomes "1E-5".
        QTest::newRow("15 integer digits") << 123456789012345.0 << "123456789012345";
        QTest::newRow("1E15") << 1e15 << "1E15";
        QTest::newRow("large") << 1.5e20 << "1,5E20";
        QTest::newRow("0.0001 still fixed") << 0.0001 << "0,0001";
        QTest::newRow("0.00001 with exponent") << 0.00001 << "1E-5";
        QTest::newRow("small negative") << -2.5e-7 << "-2,5E-7";
        QTest::newRow("money") << 1234.56 << "1234,56";
        QTest::newRow("nan") << std::nan("") << "NAN";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "INF";
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << "-INF";
    }
    void floatToText()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(FloatToText(value), expected);
    }

    // Fifteen digits are fewer than some doubles need, so the value read back is compared with v
    // rounded to 15 digits, not with v. For 1.0 / 7 that is 0.142857142857143.
    void floatTextRoundTrips()
    {
        for (double v : {12.5, 0.1, -1e-300, 98765.4321, 1.0 / 7, 6.02214076e23}) {
            const auto back = TextToFloat(FloatToText(v));
            QVERIFY(back.has_value());
            QCOMPARE(*back, QByteArray::number(v, 'g', 15).toDouble());
        }
    }

    // Either comma or point is accepted as the decimal mark, but only one mark in total. Grouped
    // numbers such as "1.234,5" are refused here, while ReadMoney reads that text as 1234.5.
    void textToFloat_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("expected");
        QTest::newRow("comma") << "12,5" << true << 12.5;
        QTest::newRow("point") << "12.5" << true << 12.5;
        QTest::newRow("integer") << "40" << true << 40.0;
        QTest::newRow("signs") << "-0,5" << true << -0.5;
        QTest::newRow("plus") << "+2" << true << 2.0;
        QTest::newRow("leading mark") << ",5" << true << 0.5;
        QTest::newRow("trailing mark") << "5." << true << 5.0;
        QTest::newRow("exponent") << "1,5E3" << true << 1500.0;
        QTest::newRow("small exponent") << "1e-5" << true << 0.00001;
        QTest::newRow("blanks around") << "  7,25 " << true << 7.25;
        // The two ends of the range differ: a number too small for a double reads as zero, one too
        // large is refused.
        QTest::newRow("underflow reads zero") << "1e-400" << true << 0.0;
        QTest::newRow("two marks") << "1.234,5" << false << 0.0;
        QTest::newRow("grouping") << "1.234.567" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("mark alone") << "," << false << 0.0;
        QTest::newRow("sign alone") << "-" << false << 0.0;
        QTest::newRow("letters") << "12a" << false << 0.0;
        QTest::newRow("exponent without digits") << "1e" << false << 0.0;
        QTest::newRow("overflow") << "1e400" << false << 0.0;
        QTest::newRow("inner blank") << "1 2" << false << 0.0;
        // U+0661 is a digit by its Unicode category, so a test with QChar::isDigit would let it
        // through.
        QTest::newRow("arabic digit") << "\u0661" << false << 0.0;
    }
    void textToFloat()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, expected);
        const std::optional<double> value = TextToFloat(text);
        QCOMPARE(value.has_value(), ok);
        if (ok)
            QCOMPARE(*value, expected);
        // The fallback -9 is not the expected value of any row, so a fallback cannot pass for a
        // parsed number. The 0.0 in refused rows is a filler.
        QCOMPARE(TextToFloatDef(text, -9), ok ? expected : -9.0);
    }

    void textToInt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        // The stream operator takes the column type from its argument, so each value needs the
        // qint64 wrapper; a plain int would not match the column.
        QTest::addColumn<qint64>("expected");
        QTest::newRow("plain") << "42" << true << qint64(42);
        QTest::newRow("negative") << "-17" << true << qint64(-17);
        QTest::newRow("plus") << "+3" << true << qint64(3);
        QTest::newRow("int max") << "2147483647" << true << qint64(2147483647);
        QTest::newRow("int min") << "-2147483648" << true << qint64(-2147483648LL);
        // One above the largest int: it must be refused, not wrapped to a negative number.
        QTest::newRow("too big for int") << "2147483648" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("sign alone") << "-" << false << qint64(0);
        // Blanks are not trimmed here, unlike in TextToFloat, which accepts "  7,25 ".
        QTest::newRow("blank") << " 1" << false << qint64(0);
        QTest::newRow("decimal") << "1,0" << false << qint64(0);
        QTest::newRow("hex") << "$FF" << false << qint64(0);
    }
    void textToInt()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, expected);
        const std::optional<int> value = TextToInt(text);
        QCOMPARE(value.has_value(), ok);
        if (ok)
            QCOMPARE(qint64(*value), expected);
        QCOMPARE(TextToIntDef(text, -1), ok ? int(expected) : -1);
    }

    // Both ends of the range must be read, and the first value outside each must be refused. The
    // lowest value has no positive counterpart, so building the digits as a positive qint64 and
    // negating afterwards would overflow.
    void textToInt64Limits()
    {
        QCOMPARE(TextToInt64(QStringLiteral("9223372036854775807")),
                 std::optional<qint64>(std::numeric_limits<qint64>::max()));
        QCOMPARE(TextToInt64(QStringLiteral("-9223372036854775808")),
                 std::optional<qint64>(std::numeric_limits<qint64>::min()));
        QVERIFY(!TextToInt64(QStringLiteral("9223372036854775808")));
        QVERIFY(!TextToInt64(QStringLiteral("-9223372036854775809")));
    }

    // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Other values go to the nearest
    // integer, so 2.6 gives 3.
    void roundHalfEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("0.5") << 0.5 << qint64(0);
        QTest::newRow("1.5") << 1.5 << qint64(2);
        QTest::newRow("2.5") << 2.5 << qint64(2);
        QTest::newRow("3.5") << 3.5 << qint64(4);
        QTest::newRow("-2.5") << -2.5 << qint64(-2);
        QTest::newRow("2.6") << 2.6 << qint64(3);
        QTest::newRow("-2.4") << -2.4 << qint64(-2);
        // NaN gives 0 and values out of range stop at the qint64 limits. A plain cast of such
        // doubles is undefined in C++, so they have to be caught before converting.
        QTest::newRow("nan") << std::nan("") << qint64(0);
        QTest::newRow("huge") << 1e30 << std::numeric_limits<qint64>::max();
        QTest::newRow("huge negative") << -1e30 << std::numeric_limits<qint64>::min();
    }
    void roundHalfEven()
    {
        QFETCH(double, value);
        QFETCH(qint64, expected);
        QCOMPARE(RoundHalfEven(value), expected);
    }

    // Money rounds half a cent away from zero and goes by the decimal reading of the value. 1.005
    // is stored slightly below that number, so a plain multiplication and rounding could give 100
    // cents; 101 is expected. The negative row mirrors it with -101.
    void money_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("text");
        QTest::newRow("1.005") << 1.005 << qint64(101) << "1,01";
        QTest::newRow("2.675") << 2.675 << qint64(268) << "2,68";
        QTest::newRow("-1.005") << -1.005 << qint64(-101) << "-1,01";
        QTest::newRow("7.499999999999999") << 7.499999999999999 << qint64(750) << "7,50";
        QTest::newRow("5 % of 1234.56") << 61.727999999999994 << qint64(6173) << "61,73";
        QTest::newRow("0.285") << 0.285 << qint64(29) << "0,29";
        // Rounding ties to even would give 0 cents here; money gives 1.
        QTest::newRow("0.005") << 0.005 << qint64(1) << "0,01";
        QTest::newRow("0.0049") << 0.0049 << qint64(0) << "0,00";
        // An amount that rounds to zero loses its sign, so the text is "0,00" and not "-0,00".
        QTest::newRow("-0.001") << -0.001 << qint64(0) << "0,00";
        QTest::newRow("-0.0") << -0.0 << qint64(0) << "0,00";
        QTest::newRow("1234.5") << 1234.5 << qint64(123450) << "1234,50";
        // Money text keeps plain digits at any of the sizes tested, where FloatToText already
        // writes "1E15".
        QTest::newRow("1e15") << 1e15 << qint64(100000000000000000) << "1000000000000000,00";
        QTest::newRow("nan") << std::nan("") << qint64(0) << "0,00";
    }
    void money()
    {
        QFETCH(double, value);
        QFETCH(qint64, cents);
        QFETCH(QString, text);
        QCOMPARE(MoneyCents(value), cents);
        QCOMPARE(MoneyText(value), text);
        QCOMPARE(RoundMoney(value), double(cents) / 100);
    }

    void sameMoney()
    {
        QVERIFY(SameMoney(7.499999999999999, 7.5));
        QVERIFY(!SameMoney(7.49, 7.5));
        // The subtraction leaves a binary remainder just below 7.5, which must not make two equal
        // amounts differ.
        QVERIFY(SameMoney(8.2 - 0.7, 7.5));
        // Half a cent below zero rounds to -1 cent, which is not the same as 0.
        QVERIFY(!SameMoney(-0.005, 0));
        QCOMPARE(MoneyCents(1e30), std::numeric_limits<qint64>::max());
        // The lower limit is the negated maximum, not the qint64 minimum that RoundHalfEven
        // reaches, so a clamped amount can still be negated without overflow.
        QCOMPARE(MoneyCents(-1e30), -std::numeric_limits<qint64>::max());
    }

    // Money as the organiser types it: a "." is a thousands separator only before a group
    // of three digits in the integer part, so "12.50" is not read as 1250 and "1.234" not
    // as 1,234.
    void readMoney_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<double>("value");
        QTest::newRow("point with two decimals") << "12.50" << true << 12.5;
        QTest::newRow("thousands point") << "1.234" << true << 1234.0;
        QTest::newRow("thousands point and comma") << "1.234,5" << true << 1234.5;
        QTest::newRow("point with one decimal") << "1.5" << true << 1.5;
        QTest::newRow("comma") << "12,5" << true << 12.5;
        QTest::newRow("two thousands points") << "1.234.567" << true << 1234567.0;
        // The first point stands before three digits and separates thousands; the second has only
        // one digit after it and becomes the decimal mark, giving 1234.5.
        QTest::newRow("groups then a decimal point") << "1.234.5" << true << 1234.5;
        QTest::newRow("four digits after the point") << "1.2345" << true << 1.2345;
        QTest::newRow("with the currency") << "12,50 €" << true << 12.5;
        // Text around the number is skipped, and the point of "ca." does not count as a mark.
        QTest::newRow("text around") << "ca. 7 Euro" << true << 7.0;
        QTest::newRow("negative") << "-3,5" << true << -3.5;
        QTest::newRow("plus sign") << "+3" << true << 3.0;
        QTest::newRow("comma without decimals") << "12," << true << 12.0;
        QTest::newRow("two commas") << "1,2,3" << false << 0.0;
        // After a comma the integer part is over, so a point can no longer separate thousands and
        // the text is refused.
        QTest::newRow("comma then a point") << "1,234.567" << false << 0.0;
        QTest::newRow("two decimal points") << "1.2.3" << false << 0.0;
        QTest::newRow("blank inside") << "1 234,5" << false << 0.0;
        QTest::newRow("two signs") << "+-5" << false << 0.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        QTest::newRow("sign only") << "-" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        // A one with 400 zeros exceeds the range of a double, which ends near 1.8e308, and is
        // refused instead of becoming infinity.
        QTest::newRow("too large") << "1" + QString(400, u'0') << false << 0.0;
    }
    void readMoney()
    {
        QFETCH(QString, text);
        QFETCH(bool, isNumber);
        QFETCH(double, value);
        const std::optional<double> read = ReadMoney(text);
        QCOMPARE(read.has_value(), isNumber);
        if (isNumber)
            QCOMPARE(*read, value);
    }

    // Windows-1252 equals Latin-1 except in 0x80 to 0x9F, so most rows probe that block. The
    // undefined bytes 0x81 and 0x9D map to the code of the same value, which keeps them
    // reversible.
    void cp1252_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("unicode");
        QTest::newRow("ascii") << 0x41 << 0x41;
        QTest::newRow("euro") << 0x80 << 0x20AC;
        QTest::newRow("low quote") << 0x82 << 0x201A;
        QTest::newRow("oe ligature") << 0x9C << 0x0153;
        QTest::newRow("Y diaeresis") << 0x9F << 0x0178;
        QTest::newRow("undefined 0x81") << 0x81 << 0x81;
        QTest::newRow("undefined 0x9D") << 0x9D << 0x9D;
        QTest::newRow("no-break space") << 0xA0 << 0xA0;
        QTest::newRow("u umlaut") << 0xFC << 0xFC;
    }
    void cp1252()
    {
        QFETCH(int, byte);
        QFETCH(int, unicode);
        QCOMPARE(Cp1252ToChar(uchar(byte)).unicode(), char16_t(unicode));
        QCOMPARE(CharToCp1252(QChar(unicode)), std::optional<uchar>(uchar(byte)));
    }

    void cp1252Texts()
    {
        QCOMPARE(ToCp1252(QStringLiteral("Mü€ x")), QByteArray("M\xFC\x80 x"));
        // A character without a byte in the code page becomes one "?", so the rest of the text
        // keeps its place.
        QCOMPARE(ToCp1252(QStringLiteral("a\u0100b")), QByteArray("a?b"));
        // Byte 0x85 stands for the ellipsis U+2026, so the control character U+0085 has no byte of
        // its own. Accepting it would bring back a different character.
        QVERIFY(!CharToCp1252(QChar(0x85)));
        QCOMPARE(FromCp1252(QByteArray("\x93Gr\xFC\xDF\x94")), QStringLiteral("“Grüß”"));
        // All 256 byte values must survive the way to text and back, including zero and the
        // undefined ones.
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        QCOMPARE(ToCp1252(FromCp1252(all)), all);
    }

    void utf8Validity_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ascii") << QByteArray("abc") << true;
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("u umlaut") << QByteArray("\xC3\xBC") << true;
        QTest::newRow("euro") << QByteArray("\xE2\x82\xAC") << true;
        QTest::newRow("emoji") << QByteArray("\xF0\x9F\x90\xB4") << true;
        QTest::newRow("latin-1 byte") << QByteArray("M\xFCller") << false;
        QTest::newRow("cut off") << QByteArray("\xE2\x82") << false;
        // These two bytes carry the bits of 0x2F, the slash, which fits in one byte. UTF-8 permits
        // only the shortest form, so this and the three-byte variant below are invalid.
        QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << false;
        QTest::newRow("overlong three bytes") << QByteArray("\xE0\x80\xAF") << false;
        // The bytes decode to U+D800, half of a UTF-16 pair, which UTF-8 may not encode. The next
        // row decodes to U+110000, one past the last code point.
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
        QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
        QTest::newRow("lone continuation") << QByteArray("\x80") << false;
    }
    void utf8Validity()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QCOMPARE(IsValidUtf8(bytes), valid);
    }

    // The limit counts UTF-8 bytes, but only whole characters are kept. In "aü" the letters take 1
    // and 2 bytes, so a limit of 2 leaves "a" and 3 keeps both.
    void leftUtf8_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxBytes");
        QTest::addColumn<QString>("expected");
        const QString horse = QStringLiteral("a\U0001F434b"); // a, 4-byte horse, b
        QTest::newRow("fits") << QStringLiteral("abc") << 3 << QStringLiteral("abc");
        QTest::newRow("ascii cut") << QStringLiteral("abcdef") << 4 << QStringLiteral("abcd");
        QTest::newRow("umlaut not split") << QStringLiteral("aü") << 2 << QStringLiteral("a");
        QTest::newRow("umlaut whole") << QStringLiteral("aü") << 3 << QStringLiteral("aü");
        QTest::newRow("pair not split") << horse << 4 << QStringLiteral("a");
        // QString::left counts UTF-16 units, and the horse takes two of them, so left(3) is the
        // "a" plus the complete pair. In UTF-8 that is 1 + 4 = 5 bytes.
        QTest::newRow("pair whole") << horse << 5 << horse.left(3);
        // A surrogate without its partner is counted as three bytes, so "a" and the surrogate use
        // up the limit of 4 and "b" is dropped.
        QTest::newRow("lone surrogate counts 3")
            << (QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b")) << 4
            << (QStringLiteral("a") + QChar(0xD800));
        QTest::newRow("zero") << QStringLiteral("abc") << 0 << QString();
    }
    void leftUtf8()
    {
        QFETCH(QString, text);
        QFETCH(int, maxBytes);
        QFETCH(QString, expected);
        QCOMPARE(LeftUtf8(text, maxBytes), expected);
        // Checks the promise to callers against the real encoding, independently of the expected
        // text in the row.
        QVERIFY(LeftUtf8(text, maxBytes).toUtf8().size() <= maxBytes);
    }
};

// Creates a main function with a QCoreApplication, so the tests run without a display. The moc
// output is included below because a Q_OBJECT class defined in a .cpp file needs its generated
// code in the same unit, after the class.
QTEST_GUILESS_MAIN(TestText)
#include "tst_text.moc"
