/*
 * Turns a date-time value into German text by walking a pattern from left to right. FormatDateTime
 * splits the value once into Fields; format() then consumes one run of letters, one quoted section
 * or one other character per step and appends to the shared output string. Compound specifiers
 * call format() again with a fixed pattern and a level counter that bounds the nesting. Weekday
 * and month names come from constant tables, looked up by a number that counts from 1.
 */
#include "KOBUDateFormat.h"

#include "KOBUError.h"

#include <array>

namespace {

constexpr std::array<const char16_t *, 7> kShortDays = {u"So", u"Mo", u"Di", u"Mi",
                                                        u"Do", u"Fr", u"Sa"};
constexpr std::array<const char16_t *, 7> kLongDays = {
    u"Sonntag", u"Montag", u"Dienstag", u"Mittwoch", u"Donnerstag", u"Freitag", u"Samstag"};
constexpr std::array<const char16_t *, 12> kShortMonths = {u"Jan", u"Feb", u"M\u00e4r", u"Apr",
                                                           u"Mai", u"Jun", u"Jul",      u"Aug",
                                                           u"Sep", u"Okt", u"Nov",      u"Dez"};
constexpr std::array<const char16_t *, 12> kLongMonths = {
    u"Januar", u"Februar", u"M\u00e4rz", u"April",   u"Mai",      u"Juni",
    u"Juli",   u"August",  u"September", u"Oktober", u"November", u"Dezember"};

// Number 1 reads index 0. The range check comes first, so a number outside the table gives the
// empty text instead of reading past it.
template<std::size_t N> QString pick(const std::array<const char16_t *, N> &aTable, int aNumber)
{
    if (aNumber < 1 || aNumber > int(N))
        return {};
    return QString::fromUtf16(aTable[std::size_t(aNumber - 1)]);
}

struct Fields
{
    // The weekday counts 1 = Sunday, as the name tables expect.
    int year, month, day, weekday;
    int hour, minute, second, msec;
    // Decides whether "c" appends the time form.
    bool hasTime;
};

// aDigits is a minimum width: 5 with two digits gives "05", while 12 with one digit still gives
// "12".
void appendNumber(QString &aOut, int aValue, int aDigits)
{
    aOut += QStringLiteral("%1").arg(aValue, aDigits, 10, QLatin1Char('0'));
}

// Number of repeats of the character at aPos (exact character, as the pattern
// language counts runs).
int runLength(const QString &aFormat, qsizetype aPos)
{
    // A change of case ends a run, so "dD" is two runs of one and prints the day number twice.
    const QChar c = aFormat.at(aPos);
    qsizetype end = aPos;
    while (end < aFormat.size() && aFormat.at(end) == c)
        ++end;
    return int(end - aPos);
}

bool startsWithNoCase(const QString &aText, qsizetype aPos, QStringView aWhat)
{
    return QStringView(aText).mid(aPos).startsWith(aWhat, Qt::CaseInsensitive);
}

// Whether an am/pm marker follows aPos outside quotes: the hour then uses the 12-hour
// clock.
bool twelveHourClockAhead(const QString &aFormat, qsizetype aPos)
{
    // Holds the quote character that opened the current literal, null outside one. Only the same
    // character closes it, so a " inside '...' is plain text.
    QChar quote;
    for (qsizetype i = aPos; i < aFormat.size(); ++i) {
        const QChar c = aFormat.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            continue;
        }
        if (startsWithNoCase(aFormat, i, u"am/pm") || startsWithNoCase(aFormat, i, u"a/p"))
            return true;
    }
    return false;
}

void format(QString &aOut, const QString &aFormat, const Fields &aF, int aLevel)
{
    // The compound patterns contain no compound specifiers themselves, so they get no deeper than
    // level 1. The limit keeps the recursion finite should one of them ever refer to another.
    if (aLevel > 2)
        return;
    QChar lastToken = u' ';
    qsizetype i = 0;
    while (i < aFormat.size()) {
        const QChar starter = aFormat.at(i);
        QChar token = starter;
        if (token >= u'a' && token <= u'z')
            token = QChar(token.unicode() - 32);
        if (token >= u'A' && token <= u'Z') {
            // Only letters change lastToken, so separators and quoted text between hour and minute
            // do not matter. The "m" is then remembered as N: in "hh:mm mm" the first pair is the
            // minute and the second the month.
            if (token == u'M' && lastToken == u'H')
                token = u'N';
            lastToken = token;
        }
        switch (token.unicode()) {
        case u'Y': {
            const int count = runLength(aFormat, i);
            // 2024 gives "24" for "y" and "yy"; three or more letters give all four digits.
            if (count <= 2)
                appendNumber(aOut, aF.year % 100, 2);
            else
                appendNumber(aOut, aF.year, 4);
            i += count;
            break;
        }
        case u'M': {
            const int count = runLength(aFormat, i);
            if (count == 1)
                appendNumber(aOut, aF.month, 1);
            else if (count == 2)
                appendNumber(aOut, aF.month, 2);
            else if (count == 3)
                aOut += GermanShortMonthName(aF.month);
            else
                aOut += GermanLongMonthName(aF.month);
            i += count;
            break;
        }
        case u'D': {
            const int count = runLength(aFormat, i);
            switch (count) {
            case 1:
                appendNumber(aOut, aF.day, 1);
                break;
            case 2:
                appendNumber(aOut, aF.day, 2);
                break;
            case 3:
                aOut += GermanShortDayName(aF.weekday);
                break;
            case 4:
                aOut += GermanLongDayName(aF.weekday);
                break;
            case 5:
                format(aOut, QString::fromUtf16(KOBUShortDateFormat), aF, aLevel + 1);
                break;
            default:
                format(aOut, QString::fromUtf16(KOBULongDateFormat), aF, aLevel + 1);
                break;
            }
            i += count;
            break;
        }
        case u'H': {
            const int count = runLength(aFormat, i);
            int hour = aF.hour;
            // The search starts behind this run and covers the whole rest of the pattern, so a
            // marker that stands before the hour has no effect on it.
            if (twelveHourClockAhead(aFormat, i + count)) {
                // Hour 0 and hour 12 both become 12, and 15 becomes 3.
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            appendNumber(aOut, hour, count == 1 ? 1 : 2);
            i += count;
            break;
        }
        case u'N': {
            const int count = runLength(aFormat, i);
            appendNumber(aOut, aF.minute, count == 1 ? 1 : 2);
            i += count;
            break;
        }
        case u'S': {
            const int count = runLength(aFormat, i);
            appendNumber(aOut, aF.second, count == 1 ? 1 : 2);
            i += count;
            break;
        }
        case u'Z': {
            const int count = runLength(aFormat, i);
            appendNumber(aOut, aF.msec, count == 1 ? 1 : 3);
            i += count;
            break;
        }
        case u'T': {
            const int count = runLength(aFormat, i);
            format(aOut, QString::fromUtf16(count == 1 ? KOBUShortTimeFormat : KOBULongTimeFormat),
                   aF, aLevel + 1);
            i += count;
            break;
        }
        case u'C': {
            const int count = runLength(aFormat, i);
            format(aOut, QString::fromUtf16(KOBUShortDateFormat), aF, aLevel + 1);
            if (aF.hasTime) {
                aOut += u' ';
                format(aOut, QString::fromUtf16(KOBULongTimeFormat), aF, aLevel + 1);
            }
            i += count;
            break;
        }
        case u'A':
            if (startsWithNoCase(aFormat, i, u"am/pm")) {
                // The marker is copied from the pattern and so keeps its case: with "AM/PM" at
                // 15:00 the two characters from offset 3 give "PM".
                aOut += aFormat.mid(aF.hour >= 12 ? i + 3 : i, 2);
                i += 5;
            } else if (startsWithNoCase(aFormat, i, u"a/p")) {
                aOut += aFormat.at(aF.hour >= 12 ? i + 2 : i);
                i += 3;
            } else {
                // An "a" that starts no marker is ordinary text.
                aOut += starter;
                ++i;
            }
            break;
        case u'/':
            aOut += u'.';
            ++i;
            break;
        case u':':
            aOut += u':';
            ++i;
            break;
        case u'\'':
        case u'"': {
            const qsizetype close = aFormat.indexOf(starter, i + 1);
            // A quote that is never closed takes the rest of the pattern as literal text. The
            // quote characters themselves are not copied, so an empty pair prints nothing.
            const qsizetype end = close < 0 ? aFormat.size() : close;
            aOut += QStringView(aFormat).mid(i + 1, end - i - 1);
            i = close < 0 ? aFormat.size() : close + 1;
            break;
        }
        default:
            aOut += starter;
            ++i;
            break;
        }
    }
}

} // namespace

QString GermanShortDayName(int aWeekday)
{
    return pick(kShortDays, aWeekday);
}

QString GermanLongDayName(int aWeekday)
{
    return pick(kLongDays, aWeekday);
}

QString GermanShortMonthName(int aMonth)
{
    return pick(kShortMonths, aMonth);
}

QString GermanLongMonthName(int aMonth)
{
    return pick(kLongMonths, aMonth);
}

QString FormatDateTime(const QString &aFormat, TDateTime aValue)
{
    const QDate date = DateTimeToQDate(aValue);
    const QTime time = DateTimeToQTime(aValue);
    if (!date.isValid() || !time.isValid())
        throw EKOBUError(QStringLiteral("Ung\u00fcltiger Datumswert: %1").arg(aValue, 0, 'g', 17));
    // Qt counts Monday = 1 to Sunday = 7; the remainder plus 1 turns Sunday into 7 % 7 + 1 = 1 and
    // Monday into 2. The last field is false exactly at midnight, after rounding to the
    // millisecond.
    const Fields f{
        date.year(),   date.month(),  date.day(),  date.dayOfWeek() % 7 + 1,        time.hour(),
        time.minute(), time.second(), time.msec(), time.msecsSinceStartOfDay() != 0};
    QString out;
    format(out, aFormat.isEmpty() ? QStringLiteral("c") : aFormat, f, 0);
    return out;
}
