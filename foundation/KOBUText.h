#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Text primitives that every ported procedure of the program builds on.
//
// Positions count from 1, as in the original program's algorithms; QString's own
// functions count from 0 and treat negative counts as "to the end", which is why
// the algorithms are ported with these helpers and not with left()/mid().
//
// Numbers: the program never changes a process-wide locale. Floats are written the
// German way (decimal comma) by FloatToText and read back by TextToFloat, which
// takes "," or "." as the decimal mark. The decimal separator that the string
// procedures insert (NumberChars and friends) is kDecimalSeparator.
namespace KOBUText {

// --- Copy/Pos family (1-based) ---------------------------------------------------------

// The `count` characters of `s` from position `index`. "" when count <= 0 or index is
// past the end; an index below 1 reads from position 1 (the count is not reduced);
// a count reaching past the end stops at the end.
QString Copy(const QString &s, qsizetype index, qsizetype count);

// Everything of `s` from position `index` on (Copy with an unlimited count).
QString CopyFrom(const QString &s, qsizetype index);

// Position of the first `sub` in `s` that starts at or after position `from`;
// 0 when there is none, when `sub` or `s` is empty, or when `from` is below 1 or
// past the end.
qsizetype Pos(const QString &sub, const QString &s, qsizetype from = 1);
qsizetype Pos(QChar c, const QString &s, qsizetype from = 1);

// Position of the last `sub` in `s`; 0 when there is none or `sub` is empty.
qsizetype LastPos(const QString &sub, const QString &s);

// Removes `count` characters from position `index` (in place). Nothing happens when
// index < 1, index is past the end or count <= 0; a count past the end stops there.
void Delete(QString &s, qsizetype index, qsizetype count);

// Inserts `sub` into `s` before position `index` (in place). An index below 1
// inserts at the front, one past the end (or further) appends.
void Insert(const QString &sub, QString &s, qsizetype index);

// --- Case -----------------------------------------------------------------------------

// Upper- and lower-case conversion one UTF-16 unit at a time: the result always has
// the length of the argument ("ß" stays "ß"; QString::toUpper would write "SS").
QString Upper(const QString &s);
QString Lower(const QString &s);

// Whether the two texts are equal when both are lower-cased with Lower.
bool SameText(const QString &a, const QString &b);

// --- Numbers ----------------------------------------------------------------------------

// The decimal separator of the program's number texts.
inline constexpr QChar kDecimalSeparator = u',';

// A float as German text: decimal comma, no grouping, rounded to 15 significant
// digits with trailing zeros dropped; an exponent ("1,5E20", "1E-5") only for
// magnitudes from 1E15 up or below 0.0001. 12.5 -> "12,5", 40 -> "40",
// -0.0 -> "0"; NaN -> "NAN", infinities -> "INF" and "-INF".
QString FloatToText(double value);

// Reads a float: optional blanks, optional sign, digits with at most one decimal
// mark ("," or "."; no grouping), optional exponent (E or e, optional sign, digits),
// optional blanks. At least one digit before or after the mark. Nothing when the
// text is not such a number or its value is out of range.
std::optional<double> TextToFloat(const QString &text);
double TextToFloatDef(const QString &text, double fallback);

// Reads a decimal integer: optional sign, then ASCII digits only (no blanks, no hex).
// Nothing when the text is not one or the value does not fit.
std::optional<int> TextToInt(const QString &text);
std::optional<qint64> TextToInt64(const QString &text);
int TextToIntDef(const QString &text, int fallback);

// Rounds to the nearest integer, ties to the even neighbour (2.5 -> 2, 3.5 -> 4), as
// std::nearbyint does in the default rounding mode. NaN gives 0; values beyond the
// range of qint64 give its nearest limit.
qint64 RoundHalfEven(double value);

// The decimal digits of a float rounded to `decimals` places (0 .. 340), halves away
// from zero. The rounding works on the decimal form that FloatToText writes (15
// significant digits), so 12.345, stored as 12.34499..., rounds to 12.35 as it reads.
// `Integer` holds at least one digit and no leading zeros, `Fraction` exactly
// `decimals` digits; `Negative` is false when every digit is 0. NaN and infinities
// give 0. Money amounts and number patterns round with this one routine.
struct TDecimalDigits
{
    bool Negative = false;
    QString Integer;
    QString Fraction;
};
TDecimalDigits RoundDecimalDigits(double value, int decimals);

// --- Money ------------------------------------------------------------------------------

// An amount in whole cents: the decimal value the double stands for (15 significant
// digits, as FloatToText writes it) rounded to cents, halves away from zero. So 1.005
// gives 101 and 7.499999999999999 gives 750. NaN gives 0; beyond +-9.2E16 saturates.
qint64 MoneyCents(double value);
// The amount rounded to whole cents (MoneyCents / 100).
double RoundMoney(double value);
// Whether both amounts are the same in whole cents.
bool SameMoney(double a, double b);
// The amount in whole cents as "1234,50": two decimals, decimal comma, no grouping, never
// "-0,00".
QString MoneyText(double value);

// Where the number in a free text runs: from the first "+", "-" or digit (first, from 0)
// to the last digit after it (last). False when there is no such start or no digit after
// it.
bool NumberSpan(const QString &text, qsizetype &first, qsizetype &last);

// Reads an amount as the organiser types it; every money field of the program reads with
// it. The number runs from the first "+", "-" or digit to the last digit ("12,50 €" reads
// as 12.5), and holds only digits, "," and "." after its sign. "," is the decimal
// separator; a "." with at least one digit before it and exactly three digits after it,
// followed by the end, another "." or the ",", groups thousands ("1.234" = 1234,
// "1.234,5" = 1234.5); any other "." is a decimal point ("12.50" = 12.5, "1.5" = 1.5).
// Nothing when there is no digit, more than one decimal mark, any other character inside
// the number, or a value out of range.
std::optional<double> ReadMoney(const QString &text);

// --- Windows-1252, "the system's 8-bit code page" -------------------------------------

// The character of one byte. The five bytes that the code page leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) give the control character of the same code, as Windows does.
QChar Cp1252ToChar(uchar byte);

// The byte of one character, or nothing when the code page has none for it.
std::optional<uchar> CharToCp1252(QChar c);

// Whole texts. Characters without a byte become "?".
QByteArray ToCp1252(const QString &text);
QString FromCp1252(const QByteArray &bytes);

// --- UTF-8 ------------------------------------------------------------------------------

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing
// above U+10FFFF, no cut-off sequence).
bool IsValidUtf8(const QByteArray &bytes);

// The longest beginning of `text` whose UTF-8 form has at most `maxBytes` bytes; it
// never ends inside a character (a surrogate pair stays whole or goes whole).
QString LeftUtf8(const QString &text, qsizetype maxBytes);

} // namespace KOBUText
