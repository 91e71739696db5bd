/*
 * Converts between text, numbers, money amounts and 8-bit encodings, and edits strings by
 * positions counted from 1, where 0 means not found. Decimal output and money rounding go through
 * Decimal15, so they are decided on 15 decimal digits and not on the binary remainder of a double.
 * MoneyCents builds on it and is the common basis of RoundMoney, SameMoney and MoneyText. In the
 * other direction ReadMoney finds the number with NumberSpan, normalizes its separators and hands
 * it to TextToFloat. A text that cannot be parsed gives an empty optional, or the caller's
 * fallback in the Def variants.
 */
#include "KOBUText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace KOBUText {

// An index below 1 is moved to 1 without shortening count, so Copy("abc", -2, 2) gives "ab". A
// count beyond the end is cut: Copy("abcde", 4, 10) takes min(10, 2) characters and gives "de".
QString Copy(const QString &s, qsizetype index, qsizetype count)
{
    if (count <= 0)
        return {};
    if (index < 1)
        index = 1;
    if (index > s.size())
        return {};
    return s.mid(index - 1, qMin(count, s.size() - index + 1));
}

QString CopyFrom(const QString &s, qsizetype index)
{
    return Copy(s, index, s.size());
}

qsizetype Pos(const QString &sub, const QString &s, qsizetype from)
{
    if (sub.isEmpty() || from < 1 || from > s.size())
        return 0;
    // indexOf answers -1 for no match, so adding 1 turns an index into a position and a miss into
    // 0.
    return s.indexOf(sub, from - 1) + 1;
}

qsizetype Pos(QChar c, const QString &s, qsizetype from)
{
    if (from < 1 || from > s.size())
        return 0;
    return s.indexOf(c, from - 1) + 1;
}

qsizetype LastPos(const QString &sub, const QString &s)
{
    if (sub.isEmpty())
        return 0;
    return s.lastIndexOf(sub) + 1;
}

// Unlike in Copy, an index below 1 is not moved: nothing is deleted. A count beyond the end
// deletes up to the end.
void Delete(QString &s, qsizetype index, qsizetype count)
{
    if (index < 1 || index > s.size() || count <= 0)
        return;
    s.remove(index - 1, qMin(count, s.size() - index + 1));
}

void Insert(const QString &sub, QString &s, qsizetype index)
{
    // Out-of-range positions are clamped: 1 or less inserts at the front, anything past the end
    // appends.
    s.insert(qBound<qsizetype>(0, index - 1, s.size()), sub);
}

// Maps each UTF-16 unit by itself, so the length cannot change and the buffer can be sized
// beforehand. A sharp s therefore stays as it is, where QString::toUpper would write two letters,
// and surrogate pairs pass through unchanged.
QString Upper(const QString &s)
{
    QString result(s.size(), Qt::Uninitialized);
    QChar *out = result.data();
    for (QChar c : s)
        *out++ = c.toUpper();
    return result;
}

QString Lower(const QString &s)
{
    QString result(s.size(), Qt::Uninitialized);
    QChar *out = result.data();
    for (QChar c : s)
        *out++ = c.toLower();
    return result;
}

bool SameText(const QString &a, const QString &b)
{
    // Different sizes settle the answer, because the mapping below compares unit by unit and never
    // lengthens a text.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].toLower() != b[i].toLower())
            return false;
    }
    return true;
}

namespace {

// A finite, non-zero double as the decimal number of 15 significant digits it stands for,
// correctly rounded: value = d.ddd * 10^exponent, trailing zeros of the digits dropped.
struct TDecimal15
{
    bool negative;
    std::string digits;
    int exponent;
};

// value must be finite and non-zero; the callers deal with the other cases first. Fifteen digits
// drop the binary noise: 0.1 + 0.2 gives the digits "3" with exponent -1.
TDecimal15 Decimal15(double value)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.14e", value); // d.dddddddddddddde[+-]x
    const std::string text(buffer);
    TDecimal15 d{text[0] == '-', {}, 0};
    const std::size_t ePos = text.find('e');
    for (std::size_t i = d.negative ? 1 : 0; i < ePos; ++i) {
        if (text[i] != '.')
            d.digits += text[i];
    }
    // Taken from the printed text because rounding can carry into it: 9.999999999999999 prints as
    // 1.00000000000000e+01, so the exponent is 1 and not 0.
    d.exponent = std::stoi(text.substr(ePos + 1));
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

} // namespace

QString FloatToText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Also catches negative zero, which is written without a sign, and keeps zero away from
    // Decimal15.
    if (value == 0)
        return QStringLiteral("0");

    const auto [negative, digits, exponent] = Decimal15(value);
    std::string out = negative ? "-" : "";
    // Plain notation is used from 0.0001 up to, but not including, 10^15. Outside that range 10^15
    // becomes "1E15" and 0.000015 becomes "1,5E-5".
    if (exponent >= 15 || exponent < -4) {
        out += digits[0];
        if (digits.size() > 1) {
            out += ',';
            out += digits.substr(1);
        }
        out += 'E';
        out += std::to_string(exponent);
    } else if (exponent < 0) {
        out += "0,";
        // 0.00012 has the digits "12" and exponent -4, so three zeros follow the comma: "0,00012".
        out += std::string(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
    } else {
        // 1234.5 has the digits "12345" and exponent 3, so the comma goes after four of them. 1500
        // has only "15", because trailing zeros were dropped, and is padded back to four digits.
        const std::size_t intDigits = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= intDigits) {
            out += digits;
            out += std::string(intDigits - digits.size(), '0');
        } else {
            out += digits.substr(0, intDigits);
            out += ',';
            out += digits.substr(intDigits);
        }
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

namespace {

// The decimal exponent of the first significant digit of a plain number text
// ("-123.4e5" -> 7, "0.001" -> -3); the exponent part saturates.
long DecimalMagnitude(const std::string &number)
{
    long magnitude = 0;
    bool seenPoint = false;
    bool significant = false;
    long intDigits = 0;
    long leadingFractionZeros = 0;
    std::size_t i = 0;
    for (; i < number.size() && number[i] != 'e'; ++i) {
        const char c = number[i];
        if (c == '.') {
            seenPoint = true;
        } else if (c >= '0' && c <= '9') {
            if (c != '0')
                significant = true;
            // Zeros in front of the first significant digit are not integer digits; behind the
            // point they are counted, because each one lowers the magnitude by one.
            if (!seenPoint && significant)
                ++intDigits;
            else if (seenPoint && !significant && intDigits == 0)
                ++leadingFractionZeros;
        }
    }
    magnitude = intDigits > 0 ? intDigits - 1 : -(leadingFractionZeros + 1);
    if (i < number.size()) {
        long exponent = 0;
        bool negative = false;
        // Digits are ignored once exponent reaches 1000000, so it stays below 10000000 and a very
        // long exponent cannot overflow.
        for (++i; i < number.size(); ++i) {
            if (number[i] == '-')
                negative = true;
            else if (number[i] >= '0' && number[i] <= '9' && exponent < 1000000)
                exponent = exponent * 10 + (number[i] - '0');
        }
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude;
}

} // namespace

// Accepts blanks on both sides and either a comma or a point as the decimal mark, but no thousands
// separators: in "1.234,5" the comma is left over and the text is refused. The number is rebuilt
// in the form std::from_chars reads.
std::optional<double> TextToFloat(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    std::string number;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        // A plus sign is dropped, because from_chars does not accept one in front of the number.
        if (text[i] == u'-')
            number += '-';
        ++i;
    }
    auto isDigit = [&](qsizetype k) {
        return k < n && text[k] >= u'0' && text[k] <= u'9';
    };
    // Counts digits on both sides of the decimal mark, so ",5" and "5," are numbers and a lone ","
    // is not.
    int mantissaDigits = 0;
    while (isDigit(i)) {
        number += char(text[i++].unicode());
        ++mantissaDigits;
    }
    if (i < n && (text[i] == u',' || text[i] == u'.')) {
        number += '.';
        ++i;
        while (isDigit(i)) {
            number += char(text[i++].unicode());
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        number += 'e';
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            number += char(text[i++].unicode());
        if (!isDigit(i))
            return std::nullopt;
        while (isDigit(i))
            number += char(text[i++].unicode());
    }
    while (i < n && text[i] == u' ')
        ++i;
    if (i != n)
        return std::nullopt;

    double value = 0;
    const char *first = number.data();
    const char *last = first + number.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (end != last)
        return std::nullopt;
    // from_chars reports too large and too small with the same error and leaves value untouched,
    // so the text itself must tell them apart: "1e400" has magnitude 400, "1e-400" has -400.
    if (error == std::errc::result_out_of_range) {
        // Too small for a double reads as zero; too large is no number.
        if (DecimalMagnitude(number) >= 0)
            return std::nullopt;
        return number[0] == '-' ? -0.0 : 0.0;
    }
    if (error != std::errc())
        return std::nullopt;
    return value;
}

double TextToFloatDef(const QString &text, double fallback)
{
    return TextToFloat(text).value_or(fallback);
}

// Stricter than TextToFloat: blanks are refused, and a sign needs at least one digit after it.
std::optional<qint64> TextToInt64(const QString &text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    // Accumulate negatively so that the minimum value fits.
    qint64 value = 0;
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        // Checked before multiplying, because signed overflow is undefined. At value
        // -922337203685477580 the digit 8 still passes and gives exactly the minimum, while 9 is
        // refused.
        if (value < (lowest + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart, so 9223372036854775808 without a minus does not
        // fit.
        if (value == lowest)
            return std::nullopt;
        value = -value;
    }
    return value;
}

std::optional<int> TextToInt(const QString &text)
{
    const std::optional<qint64> value = TextToInt64(text);
    if (!value || *value < std::numeric_limits<int>::min() ||
        *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*value);
}

int TextToIntDef(const QString &text, int fallback)
{
    return TextToInt(text).value_or(fallback);
}

// Rounds halves away from zero and returns the integer and fraction digits separately, the
// fraction always with exactly the clamped number of decimals. NaN and infinities come out as
// zero.
TDecimalDigits RoundDecimalDigits(double value, int decimals)
{
    decimals = qBound(0, decimals, 340);
    TDecimalDigits result;
    if (!std::isfinite(value) || value == 0) {
        result.Integer = QStringLiteral("0");
        result.Fraction = QString(decimals, u'0');
        return result;
    }
    const auto [negative, digits, exponent] = Decimal15(value);

    // All digits in one string with the decimal point after `intDigits` of them.
    std::string number;
    long intDigits = exponent + 1;
    // 0.05 has exponent -2, so intDigits is -1 and one zero goes in front: number is "05", all of
    // it behind the decimal point.
    if (intDigits <= 0) {
        if (-intDigits > decimals) // every digit lies beyond the rounding position
            number.clear();
        else
            number = std::string(std::size_t(-intDigits), '0') + digits;
        intDigits = 0;
    } else {
        number = digits;
        if (number.size() < std::size_t(intDigits))
            number += std::string(std::size_t(intDigits) - number.size(), '0');
    }
    const std::size_t keep = std::size_t(intDigits) + std::size_t(decimals);
    // 9.995 with 2 decimals has number "9995" and keep 3, and the next digit, 5, rounds up. All
    // three nines turn to zero and roundUp is still set after the loop, so a 1 goes in front of
    // the integer part: "10" and "00".
    bool roundUp = number.size() > keep && number[keep] >= '5';
    number.resize(keep, '0');
    for (std::size_t i = keep; roundUp && i > 0; --i) {
        if (number[i - 1] == '9') {
            number[i - 1] = '0';
        } else {
            ++number[i - 1];
            roundUp = false;
        }
    }
    std::string integer = number.substr(0, std::size_t(intDigits));
    if (roundUp)
        integer.insert(integer.begin(), '1');
    const std::size_t firstNonZero = integer.find_first_not_of('0');
    integer = firstNonZero == std::string::npos ? "0" : integer.substr(firstNonZero);
    const std::string fraction = number.substr(std::size_t(intDigits));
    result.Integer = QString::fromLatin1(integer.data(), qsizetype(integer.size()));
    result.Fraction = QString::fromLatin1(fraction.data(), qsizetype(fraction.size()));
    // The sign is decided after rounding, so -0.001 with 2 decimals is not negative.
    result.Negative =
        negative && (integer != "0" || fraction.find_first_not_of('0') != std::string::npos);
    return result;
}

qint64 RoundHalfEven(double value)
{
    if (std::isnan(value))
        return 0;
    // Follows the current floating-point rounding mode, which by default takes halves to the even
    // neighbour: 2.5 gives 2, 3.5 gives 4.
    const double rounded = std::nearbyint(value);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (rounded >= 9223372036854775808.0)
        return std::numeric_limits<qint64>::max();
    // Strictly less, because -2^63 itself fits.
    if (rounded < -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(rounded);
}

// NaN counts as 0. Amounts that are too large saturate at plus or minus limit, never at the qint64
// minimum, so MoneyText can negate any result.
qint64 MoneyCents(double value)
{
    if (std::isnan(value) || value == 0)
        return 0;
    constexpr qint64 limit = std::numeric_limits<qint64>::max();
    if (std::isinf(value))
        return value > 0 ? limit : -limit;
    const auto [negative, digits, exponent] = Decimal15(value);
    // The cents are the digits up to position exponent + 2 (from 0); the next digit
    // decides the rounding, halves away from zero.
    const int whole = exponent + 3;
    // At most 18 digits are gathered below, which leaves room in a qint64 for the final increment.
    if (whole > 18)
        return negative ? -limit : limit;
    qint64 cents = 0;
    for (int i = 0; i < whole; ++i)
        cents = cents * 10 + (i < int(digits.size()) ? digits[size_t(i)] - '0' : 0);
    // The double nearest 1.005 lies slightly below it, but its digits are "1005": the first three
    // make 100 and the 5 rounds up to 101 cents. For 0.005 whole is 0 and the first digit alone
    // decides, giving 1 cent; a negative whole means less than a tenth of a cent, which stays 0.
    if (whole >= 0 && whole < int(digits.size()) && digits[size_t(whole)] >= '5')
        ++cents;
    return negative ? -cents : cents;
}

double RoundMoney(double value)
{
    return double(MoneyCents(value)) / 100;
}

// Equal means the same number of cents after rounding, so 0.1 + 0.2 and 0.3 are the same amount.
bool SameMoney(double a, double b)
{
    return MoneyCents(a) == MoneyCents(b);
}

QString MoneyText(double value)
{
    const qint64 cents = MoneyCents(value);
    const quint64 magnitude = cents < 0 ? quint64(-cents) : quint64(cents);
    // The sign comes from the rounded cents, so -0.004 is written without a minus.
    QString out = cents < 0 ? QStringLiteral("-") : QString();
    out += QString::number(magnitude / 100);
    out += kDecimalSeparator;
    out += QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    return out;
}

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

// Sets first and last to the zero-based, inclusive bounds from the first sign or digit to the last
// digit: "EUR 1.234,50 net" gives 4 and 11. Both are written even when the result is false, but
// then they mark no number.
bool NumberSpan(const QString &text, qsizetype &first, qsizetype &last)
{
    first = 0;
    while (first < text.size() && text[first] != u'+' && text[first] != u'-' &&
           !isAsciiDigit(text[first]))
        ++first;
    last = text.size() - 1;
    while (last >= first && !isAsciiDigit(text[last]))
        --last;
    return first < text.size() && last >= first;
}

std::optional<double> ReadMoney(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = 0;
    if (!NumberSpan(text, first, last))
        return std::nullopt;

    std::string number;
    qsizetype i = first;
    if (text[i] == u'+' || text[i] == u'-') {
        if (text[i] == u'-')
            number += '-';
        ++i;
    }
    int decimalMarks = 0;
    bool digitBefore = false;
    for (; i <= last; ++i) {
        const QChar c = text[i];
        if (isAsciiDigit(c)) {
            number += char(c.unicode());
            digitBefore = true;
        } else if (c == u',') {
            ++decimalMarks;
            number += '.';
        } else if (c == u'.') {
            // A thousands group: three digits, then the end, the next group or the comma,
            // and only in the integer part.
            const bool group = digitBefore && decimalMarks == 0 && i + 3 <= last &&
                               isAsciiDigit(text[i + 1]) && isAsciiDigit(text[i + 2]) &&
                               isAsciiDigit(text[i + 3]) &&
                               (i + 3 == last || text[i + 4] == u'.' || text[i + 4] == u',');
            // The point of a group is dropped: "1.234,50" becomes "1234.50". In "1.23" only two
            // digits follow, so the point is taken as the decimal mark.
            if (!group) {
                ++decimalMarks;
                number += '.';
            }
        } else {
            return std::nullopt;
        }
    }
    // "1,234.5" ends up here: after the comma the point can no longer start a group and counts as
    // a second mark.
    if (decimalMarks > 1)
        return std::nullopt;
    return TextToFloat(QString::fromLatin1(number.data(), qsizetype(number.size())));
}

namespace {

// Windows-1252 bytes 0x80..0x9F; 0 marks the five undefined bytes.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

} // namespace

// The undefined bytes become the control character with the same code, and CharToCp1252 reverses
// that, so each byte survives a round trip.
QChar Cp1252ToChar(uchar byte)
{
    if (byte >= 0x80 && byte <= 0x9F && kCp1252High[byte - 0x80] != 0)
        return QChar(kCp1252High[byte - 0x80]);
    return QChar(byte);
}

std::optional<uchar> CharToCp1252(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return uchar(u);
    for (int i = 0; i < 32; ++i) {
        const char16_t mapped = kCp1252High[i];
        if (mapped == u || (mapped == 0 && u == 0x80 + i))
            return uchar(0x80 + i);
    }
    return std::nullopt;
}

QByteArray ToCp1252(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text)
        bytes.append(char(CharToCp1252(c).value_or('?')));
    return bytes;
}

QString FromCp1252(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (char b : bytes)
        text.append(Cp1252ToChar(uchar(b)));
    return text;
}

bool IsValidUtf8(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const uchar b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        uchar low = 0x80, high = 0xBF; // allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            if (b == 0xE0)
                low = 0xA0; // no overlong forms
            if (b == 0xED)
                high = 0x9F; // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            if (b == 0xF0)
                low = 0x90;
            if (b == 0xF4)
                high = 0x8F; // nothing above U+10FFFF
        } else {
            // A continuation byte, C0 and C1 (which could only start overlong forms) and anything
            // above F4 cannot begin a character.
            return false;
        }
        // Refuses a character cut off by the end of the data, and must come before the reads of
        // p[i + 1] and beyond.
        if (i + extra >= n)
            return false;
        if (p[i + 1] < low || p[i + 1] > high)
            return false;
        for (int k = 2; k <= extra; ++k) {
            if (p[i + k] < 0x80 || p[i + k] > 0xBF)
                return false;
        }
        i += extra + 1;
    }
    return true;
}

// Cuts between characters only, so a surrogate pair is kept or dropped as a whole. With a limit of
// 5, characters of 1, 2 and 3 bytes keep the first two, since 3 + 3 exceeds it. A limit of 0 or
// less gives an empty text.
QString LeftUtf8(const QString &text, qsizetype maxBytes)
{
    qsizetype bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t c = text.at(i).unicode();
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                          QChar::isLowSurrogate(text.at(i + 1).unicode());
        // A lone surrogate is written as U+FFFD (3 bytes).
        const qsizetype size = pair ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        i += pair ? 2 : 1;
    }
    return text.left(i);
}

} // namespace KOBUText
