/*
 * Reduces names to comparison keys of two strengths, one by spelling and one by sound. Both start
 * in plainLetters, which yields lower-case ASCII letters and digits. Fold returns that as it is,
 * while ColognePhonetic upper-cases it, turns the letters into digit codes by looking at their
 * neighbours, and then thins the digits out. No state is kept between calls.
 */
#include "SyncTextMatch.h"

#include <cstring>

namespace SyncTextMatch {

namespace {

// Letters A-Z of a name: umlauts as their base vowel, ß as S, accents dropped.
QString plainLetters(const QString &aName, bool aSpellUmlauts)
{
    QString out;
    out.reserve(aName.size() + 4);
    for (const QChar c : aName) {
        switch (c.unicode()) {
        case 0x00C4:
        case 0x00E4:
            out += aSpellUmlauts ? QStringLiteral("ae") : QStringLiteral("a");
            continue;
        case 0x00D6:
        case 0x00F6:
            out += aSpellUmlauts ? QStringLiteral("oe") : QStringLiteral("o");
            continue;
        case 0x00DC:
        case 0x00FC:
            out += aSpellUmlauts ? QStringLiteral("ue") : QStringLiteral("u");
            continue;
        case 0x00DF:
        case 0x1E9E:
            out += aSpellUmlauts ? QStringLiteral("ss") : QStringLiteral("s");
            continue;
        default:
            break;
        }
        // é -> e and the like: the first character of the canonical decomposition.
        const QString decomposed = QString(c).normalized(QString::NormalizationForm_D);
        const QChar base = decomposed.isEmpty() ? c : decomposed.at(0);
        // Tested after the decomposition, so "é" survives as "e", while spaces, hyphens and
        // Cyrillic letters vanish. "ø" has no canonical decomposition and is dropped too.
        if (base.unicode() < 0x80 && base.isLetterOrNumber())
            out += base.toLower();
    }
    return out;
}

} // namespace

QString Fold(const QString &aName)
{
    return plainLetters(aName, true);
}

QString ColognePhonetic(const QString &aName)
{
    const QString s = plainLetters(aName, false).toUpper();
    // Gives '\0' outside the string, so the first and last letters need no bounds checks for their
    // neighbours.
    const auto at = [&s](qsizetype i) {
        return i >= 0 && i < s.size() ? s.at(i).toLatin1() : '\0';
    };
    const auto in = [](char c, const char *set) {
        // strchr also finds the terminator of the set, so without the first test a missing
        // neighbour would belong to every set.
        return c != '\0' && std::strchr(set, c) != nullptr;
    };

    QString raw;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char c = at(i);
        const char prev = at(i - 1);
        const char next = at(i + 1);
        if (in(c, "AEIJOUY"))
            raw += QLatin1Char('0');
        else if (c == 'H' || (c >= '0' && c <= '9'))
            continue;
        else if (c == 'B')
            raw += QLatin1Char('1');
        else if (c == 'P')
            raw += next == 'H' ? QLatin1Char('3') : QLatin1Char('1');
        else if (c == 'D' || c == 'T')
            raw += in(next, "CSZ") ? QLatin1Char('8') : QLatin1Char('2');
        else if (in(c, "FVW"))
            raw += QLatin1Char('3');
        else if (in(c, "GKQ"))
            raw += QLatin1Char('4');
        else if (c == 'C') {
            // The C after S in "Schmidt" is soft: raw becomes "886022" and the result "862".
            const bool hard =
                i == 0 ? in(next, "AHKLOQRUX") : in(next, "AHKOQUX") && !in(prev, "SZ");
            raw += hard ? QLatin1Char('4') : QLatin1Char('8');
        } else if (c == 'X')
            raw += in(prev, "CKQ") ? QStringLiteral("8") : QStringLiteral("48");
        else if (c == 'L')
            raw += QLatin1Char('5');
        else if (c == 'M' || c == 'N')
            raw += QLatin1Char('6');
        else if (c == 'R')
            raw += QLatin1Char('7');
        else if (c == 'S' || c == 'Z')
            raw += QLatin1Char('8');
    }
    // Neighbouring equal codes count once; "0" stays only at the start.
    QString out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // Compares within raw, not out, so a vowel between equal codes keeps both: "Mama" gives
        // "6060", then "66".
        if (i > 0 && raw.at(i) == raw.at(i - 1))
            continue;
        if (raw.at(i) == QLatin1Char('0') && i > 0)
            continue;
        out += raw.at(i);
    }
    return out;
}

} // namespace SyncTextMatch
