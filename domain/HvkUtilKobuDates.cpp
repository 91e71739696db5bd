/*
 * Turns free-form German texts about age groups, horse ages and performance classes into ranges,
 * sets and ready-made choice lists, using constant tables and small scanners. The participant
 * functions walk the rows that participants() picks for a variant. The horse-age and class
 * functions first normalise the text and then read its digits with readNumber, whose limit keeps
 * long numbers from overflowing. KobuLKChoices builds on KobuLKSet, while the prize look-up stands
 * alone. No call depends on an earlier one.
 */
#include "HvkUtilKobuDates.h"

#include "HvkBasicStringProcs.h"
#include "KOBUText.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <iterator>

namespace {

struct TParticipantRow
{
    // UTF-16 because of letters such as the "ä" in "Mädchen"; fromUtf16 is called without a length
    // and relies on the literal's terminating zero.
    const char16_t *name;
    int min;
    int max;
};

// kChildrenRow addresses "Children" here by index, so a row inserted, removed or moved above it
// needs that constant changed too.
constexpr TParticipantRow kVariant3[] = {
    {u"", 0, 99},
    {u"Alle Alterskl.", 0, 99},
    {u"Children", 0, 14},
    {u"Junioren", 0, 18},
    {u"Junge Reiter", 19, 21},
    {u"Junge Fahrer", 19, 21},
    {u"Reiter", 22, 99},
    {u"Jun./J.R.", 0, 21},
    {u"J.R./Rei", 19, 99},
    {u"Mädchen", 0, 18},
    {u"Jungen", 0, 18},
    {u"Alle Damen", 0, 99},
    {u"Alle Herren", 0, 99},
    {u"Voltigierer", 0, 99},
    {u"Fahrer", 22, 99},
};

constexpr TParticipantRow kGeneral[] = {
    {u"", 0, 99},
    {u"Alle Alterskl.", 0, 99},
    {u"Junioren", 0, 18},
    {u"Junge Reiter", 19, 21},
    {u"Reiter", 22, 39},
    {u"Senioren", 40, 99},
    {u"Jun./J.R.", 0, 21},
    {u"JR/Reiter", 19, 39},
    {u"Reiter/Senioren", 22, 99},
    {u"Jun/JR/Rei", 0, 39},
    {u"JR/Rei./Sen.", 19, 99},
    {u"Alle Damen", 0, 99},
    {u"Alle Herren", 0, 99},
    {u"Alle Fahrer", 0, 99},
    {u"Voltigierer", 0, 99},
};

// Variant 2 is variant 3 without this row.
constexpr int kChildrenRow = 2;

// The rows of the variant, in order.
QList<const TParticipantRow *> participants(int aVariant)
{
    QList<const TParticipantRow *> rows;
    if (aVariant == 2 || aVariant == 3) {
        for (size_t i = 0; i < std::size(kVariant3); ++i) {
            if (aVariant == 3 || i != kChildrenRow)
                rows.append(&kVariant3[i]);
        }
    } else {
        for (const TParticipantRow &row : kGeneral)
            rows.append(&row);
    }
    return rows;
}

// A text of blanks alone trims to "" and finds the first row. The returned pointer leads into a
// constant table, not into the temporary list, so it stays valid.
const TParticipantRow *participantRow(const QString &aText, int aVariant)
{
    const QString name = aText.trimmed();
    for (const TParticipantRow *row : participants(aVariant)) {
        if (KOBUText::SameText(QString::fromUtf16(row->name), name))
            return row;
    }
    return nullptr;
}

constexpr int kMaxAge = 99;
// The last age an open horse age ("5j.+ält.") offers.
constexpr int kLastOpenAge = 30;
// Must stay below the size of TKobuLKSet (256 bits), since the set and test calls of a bitset
// throw for a position outside it.
constexpr int kMaxClass = 255;

// ASCII digits only, unlike QChar::isDigit, because readNumber subtracts u'0' to get the value.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Reads the digits at aPos (moving it past them) as a number that saturates at aLimit;
// 0 when there are none.
int readNumber(const QString &aText, qsizetype &aPos, int aLimit)
{
    int value = 0;
    // The cap is applied after each digit, so the product stays small however long the number is:
    // "1234" with limit 99 goes 1, 12, 99, 99. Digits past the cap are still consumed, so aPos
    // ends behind the whole number.
    for (; aPos < aText.size() && isDigit(aText[aPos]); ++aPos)
        value = std::min(aLimit, value * 10 + (aText[aPos].unicode() - u'0'));
    return value;
}

void trimInPlace(QString &s)
{
    qsizetype end = s.size();
    while (end > 0 && s[end - 1].isSpace())
        --end;
    s.truncate(end);
    qsizetype start = 0;
    while (start < s.size() && s[start].isSpace())
        ++start;
    s.remove(0, start);
}

struct TPartitionRow
{
    double amount;
    const char *distribution;
};

// Matched by exact amount, so the row order has no effect; the distribution texts are handed out
// unparsed.
constexpr TPartitionRow kPartitions[] = {
    {100, "25,20,15,4x10"},
    {1000, "550,500,400,300,220,200,180,150"},
    {3000, "750,600,500,400,300,200,125,125"},
    {3500, "750,550,400,325,290,225,150,6x135"},
    {4000, "1000,800,650,500,400,300,175,175"},
    {5000, "1250,1000,850,700,500,350,200,150"},
    {7500, "1750,1500,1250,1000,750,500,250,200,2x150"},
};

} // namespace

// ---- participants ---------------------------------------------------------------------

QString KobuParticipantNames(int aVariant)
{
    QString out;
    // A flag rather than a test for an empty out: the first name is empty, so out is still empty
    // at the second row and the leading ";" would be lost.
    bool first = true;
    for (const TParticipantRow *row : participants(aVariant)) {
        if (!first)
            out += u';';
        first = false;
        out += QString::fromUtf16(row->name);
    }
    return out;
}

bool KobuIsParticipantName(const QString &aText, int aVariant)
{
    return participantRow(aText, aVariant) != nullptr;
}

// An unknown name gives the same 0 to 99 as a row open to all ages; only KobuIsParticipantName
// tells the two apart.
int KobuParticipantMinAge(const QString &aText, int aVariant)
{
    const TParticipantRow *row = participantRow(aText, aVariant);
    return row ? row->min : 0;
}

int KobuParticipantMaxAge(const QString &aText, int aVariant)
{
    const TParticipantRow *row = participantRow(aText, aVariant);
    return row ? row->max : kMaxAge;
}

// ---- horse ages -----------------------------------------------------------------------

TKobuAgeRange KobuParseHorseAge(const QString &aText)
{
    TKobuAgeRange range;
    if (aText.isEmpty())
        return range;
    // Reduces the spellings to "a" or "a-b": "5j.+ält." becomes "5-99" and "4 und 5 j." becomes
    // "4-5".
    const QString t =
        MultiReplace(aText,
                     {QStringLiteral("j."), QStringLiteral("jähr."), QStringLiteral("+ält."),
                      QStringLiteral("+"), QStringLiteral("gem.LPO"), QStringLiteral(" "),
                      QStringLiteral("and"), QStringLiteral("und")},
                     {QString(), QString(), QStringLiteral("-99"), QStringLiteral("-"), QString(),
                      QString(), QStringLiteral("-"), QStringLiteral("-")},
                     true);
    if (t.isEmpty())
        return range;
    qsizetype pos = 0;
    // Skips leading words. Without any digit this runs to the end, both ages stay 0 and the range
    // counts as not found.
    while (pos < t.size() && !isDigit(t[pos]))
        ++pos;
    range.Min = readNumber(t, pos, kMaxAge);
    range.Max = range.Min;
    // A dash in last position starts no second age, so "5+", by now "5-", stays 5 to 5.
    if (pos < t.size() - 1 && t[pos] == u'-') {
        ++pos;
        range.Max = readNumber(t, pos, kMaxAge);
    }
    range.Found = range.Min > 0 || range.Max > 0;
    // A second age that can't be read, as in "5-x", is 0 at this point and opens the range to 5 to
    // 99.
    if (!range.Found || range.Max == 0)
        range.Max = kMaxAge;
    return range;
}

QString KobuHorseAgeChoices(const QString &aText)
{
    // Here "+ält." becomes "-0", not "-99" as in KobuParseHorseAge: a maximum of 0 marks the open
    // age further down. Blanks and words are kept because they may belong to the rest text.
    QString t =
        MultiReplace(aText,
                     {QStringLiteral("j."), QStringLiteral("jähr."), QStringLiteral("+ält."),
                      QStringLiteral("+")},
                     {QString(), QString(), QStringLiteral("-0"), QStringLiteral("-")}, true);
    // Written exactly so; any other spelling stays in the rest text.
    const QString gemLPO = QStringLiteral("gem.LPO");
    const bool withLPO = t.contains(gemLPO);
    if (withLPO)
        t.remove(gemLPO);

    qsizetype pos = 0;
    // No leading characters are skipped here: for "ab 5" both ages are 0 and the whole text
    // becomes the rest.
    const int min = readNumber(t, pos, kMaxAge);
    int max = min;
    if (pos < t.size() && t[pos] == u'-') {
        ++pos;
        max = readNumber(t, pos, kMaxAge);
    }
    const QString rest = t.mid(pos).trimmed();

    QString out;
    bool first = true;
    const auto add = [&](const QString &aChoice) {
        if (!first)
            out += u';';
        first = false;
        out += aChoice;
        // Separates the rest text from the choice; when the rest is empty, the trim below takes
        // this blank off again.
        out += u' ';
        out += rest;
        trimInPlace(out);
    };
    // The unit after single ages and pairs; "gem.LPO" follows a choice that ends at the
    // maximum.
    const auto unit = [&](int aLast) {
        // For "4-6j.gem.LPO" the choices ending at 6 read "4-6j.gem.LPO", "5+6j.gem.LPO" and
        // "6j.gem.LPO", while the others keep the long unit, as in "4+5 jähr.".
        const bool atMax = aLast == max;
        QString u =
            !rest.isEmpty() || (atMax && withLPO) ? QStringLiteral("j.") : QStringLiteral(" jähr.");
        if (withLPO && atMax)
            u += gemLPO;
        return u;
    };

    // Also taken when no age was read, then counting from 0. A minimum above 30 offers nothing
    // here, nor does a reversed range such as "6-4" below; the result is then just "; ".
    if (max < 1) {
        for (int a = min; a <= kLastOpenAge; ++a)
            add(QString::number(a) + QStringLiteral("j.+ält."));
    } else if (max >= min) {
        for (int a = min; a <= max; ++a) {
            add(QString::number(a) + unit(a));
            // Pairs each start age with every later end, so n ages give n(n+1)/2 choices, 6 for
            // the ages 4 to 6.
            for (int b = a + 1; b <= max; ++b) {
                const QChar joint = b == a + 1 ? u'+' : u'-';
                add(QString::number(a) + joint + QString::number(b) + unit(b));
            }
        }
    }
    out += QStringLiteral("; ");
    return out;
}

// ---- performance classes --------------------------------------------------------------

TKobuLKSet KobuLKSet(const QString &aText)
{
    QString list;
    list.reserve(aText.size());
    // Blanks are dropped, not taken as separators: "5 7" reads as class 57, while "5-7 ohne"
    // shrinks to "5-7".
    for (const QChar c : aText) {
        if (c == u'+' || c == u',' || c == u';')
            list += u';';
        else if (c == u'-' || isDigit(c))
            list += c;
    }
    // Above every class, so that a long number never overflows and never counts.
    constexpr int limit = kMaxClass + 1;
    TKobuLKSet set;
    for (const QString &field : list.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype dashes = field.count(u'-');
        qsizetype pos = 0;
        if (dashes == 0) {
            const int n = readNumber(field, pos, limit);
            if (n <= kMaxClass)
                set.set(size_t(n));
        } else if (dashes == 1) {
            const qsizetype dash = field.indexOf(u'-');
            if (dash == 0 || dash == field.size() - 1)
                continue;
            const int a = readNumber(field, pos, limit);
            pos = dash + 1;
            const int b = readNumber(field, pos, limit);
            // Numbers above 255 arrive as 256, so "250-300" sets 250 to 255 and "300-400" sets
            // nothing, its start being past the end already.
            for (int n = a; n <= std::min(b, kMaxClass); ++n)
                set.set(size_t(n));
        }
    }
    return set;
}

QString KobuLKSetText(const TKobuLKSet &aSet)
{
    QString out;
    // The result can't be read back into a set: {1, 2} and {12} both give "12".
    for (int n = 0; n <= kMaxClass; ++n) {
        if (aSet.test(size_t(n)))
            out += QString::number(n);
    }
    return out;
}

QString KobuLKChoices(const QString &aText)
{
    const qsizetype bang = aText.indexOf(u'!');
    const TKobuLKSet set = KobuLKSet(bang < 0 ? aText : aText.left(bang));
    QSet<QString> excluded;
    if (bang >= 0) {
        // Exclusions must be spelled like the generated choice: "5-7!5,6" drops "5,6", but
        // "5-7!6,5" drops nothing.
        for (const QString &field : SemiFields(aText.mid(bang + 1)))
            excluded.insert(field);
    }

    QList<int> members;
    for (int n = 0; n <= kMaxClass; ++n) {
        if (set.test(size_t(n)))
            members.append(n);
    }
    QSet<QString> seen;
    QStringList choices;
    const auto add = [&](const QString &aChoice) {
        if (!excluded.contains(aChoice) && !seen.contains(aChoice)) {
            seen.insert(aChoice);
            choices.append(aChoice);
        }
    };
    for (qsizetype i = 0; i < members.size(); ++i) {
        // The run from member i to the end; every shorter run is one of its prefixes.
        QString run;
        // Holds the length of the run after each member: for 5, 6, 7 the lengths 1, 3 and 5 cut
        // out "5", "5,6" and "5,6,7". Neighbours in the set need not be consecutive numbers, so 5
        // and 7 alone give "5,7".
        QList<qsizetype> ends;
        for (qsizetype k = i; k < members.size(); ++k) {
            if (k > i)
                run += u',';
            run += QString::number(members[k]);
            ends.append(run.size());
        }
        for (auto it = ends.crbegin(); it != ends.crend(); ++it)
            add(run.left(*it));
    }
    // The order is that of texts, not numbers, so "10" comes before "5".
    std::stable_sort(choices.begin(), choices.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    QString out;
    for (const QString &choice : std::as_const(choices)) {
        out += choice;
        out += u';';
    }
    return out;
}

QString KobuChoicesWithOhne(const QString &aList)
{
    QString list = aList;
    // Keeps the closing ";" from counting as one more, empty field: "5;6;" gives
    // "5;5,ohne;6;6,ohne;".
    StripTrailingChar(list, u';');
    QString out;
    for (const QString &field : SemiFields(list)) {
        out += field;
        out += u';';
        out += field;
        out += QStringLiteral(",ohne;");
    }
    return out;
}

// ---- prize distribution ---------------------------------------------------------------

QString KobuPartitionFor(double aAmount)
{
    // Exact comparison works for whole amounts such as 3000, which a double holds exactly. There
    // is no nearest match: 2000 gives "".
    const auto row = std::find_if(std::begin(kPartitions), std::end(kPartitions),
                                  [&](const TPartitionRow &r) { return r.amount == aAmount; });
    return row == std::end(kPartitions) ? QString() : QString::fromLatin1(row->distribution);
}
