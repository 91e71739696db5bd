/*
 * Checks BICs and IBANs as typed and answers with a German complaint, or an empty string when
 * nothing is wrong. Both checks first normalise the input, then test from coarse to fine and
 * return at the first failure, so later steps can rely on what earlier ones established. The
 * country table is the only shared state; it is built once and then only read.
 */
#include "KOBUBankCheck.h"

#include <QHash>
#include <QLocale>

namespace KOBUBankCheck {

namespace {

// Converts character by character, so the length changes only by the blanks dropped: "de44 5001"
// becomes "DE445001".
QString normalise(const QString &aText)
{
    QString out;
    for (const QChar c : aText) {
        if (!c.isSpace())
            out += c.toUpper();
    }
    return out;
}

// Capitals only, so the text must have gone through normalise first. QChar::isLetter would also
// accept umlauts and other scripts.
bool isAsciiLetter(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

bool isAsciiAlnum(QChar c)
{
    return isAsciiLetter(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

// IBAN lengths of the countries of the IBAN registry.
const QHash<QString, int> &ibanLengths()
{
    // Built on the first call; C++ guarantees that concurrent first calls initialise it once.
    static const QHash<QString, int> lengths = [] {
        const char *table =
            "AD24 AE23 AL28 AT20 AZ28 BA20 BE16 BG22 BH22 BI27 BR29 BY28 CH21 CR22 CY28 CZ24 DE22 "
            "DJ27 "
            "DK18 DO28 EE20 EG29 ES24 FI18 FK18 FO18 FR27 GB22 GE22 GI23 GL18 GR27 GT28 HN28 HR21 "
            "HU28 "
            "IE22 IL23 IQ23 IS26 IT27 JO30 KW30 KZ20 LB28 LC32 LI21 LT20 LU20 LV21 LY25 MC27 MD24 "
            "ME22 "
            "MK19 MN20 MR27 MT31 MU30 NI28 NL18 NO15 OM23 PK24 PL28 PS29 PT25 QA29 RO24 RS22 RU33 "
            "SA24 "
            "SC31 SD18 SE24 SI19 SK24 SM27 SO23 ST25 SV28 TL23 TN24 TR26 UA29 VA22 VG24 XK20";
        QHash<QString, int> out;
        // The string pieces are joined by their trailing blanks. Each entry is two letters and a
        // length, so "DE22" is stored as "DE" with 22.
        for (const QString &entry : QString::fromLatin1(table).split(QLatin1Char(' ')))
            out.insert(entry.left(2), entry.mid(2).toInt());
        return out;
    }();
    return lengths;
}

} // namespace

QString CheckBic(const QString &aBic, QString *aNormalised)
{
    const QString bic = normalise(aBic);
    // Written before the tests, so the caller gets the normalised text even along with a
    // complaint.
    if (aNormalised)
        *aNormalised = bic;
    if (bic.isEmpty())
        return QStringLiteral("Bitte geben Sie eine BIC ein.");
    if (bic.size() != 8 && bic.size() != 11)
        return QStringLiteral("Die BIC muss 8 oder 11 Zeichen lang sein.");
    // Indexes 0 to 5 must be letters, the rest may also be digits. The failing index picks the
    // message.
    for (qsizetype i = 0; i < bic.size(); ++i) {
        const bool ok = i < 6 ? isAsciiLetter(bic.at(i)) : isAsciiAlnum(bic.at(i));
        if (!ok)
            return i < 4 ? QStringLiteral("Die ersten vier Zeichen der BIC müssen Buchstaben sein.")
                   : i < 6 ? QStringLiteral(
                                 "Die Zeichen 5 und 6 der BIC müssen ein Länderkennzeichen sein.")
                           : QStringLiteral("Die BIC enthält ungültige Zeichen.");
    }
    // Letters alone are not enough: in "ABCDDEFF" the two from index 4, "DE", must also name a
    // territory Qt knows.
    if (QLocale::codeToTerritory(bic.mid(4, 2)) == QLocale::AnyTerritory)
        return QStringLiteral("Unbekanntes Land in der BIC: %1").arg(bic.mid(4, 2));
    return {};
}

QString CheckIban(const QString &aIban, QString *aNormalised)
{
    const QString iban = normalise(aIban);
    if (aNormalised)
        *aNormalised = iban;
    if (iban.isEmpty())
        return QStringLiteral("Bitte geben Sie eine IBAN ein.");
    // Must come before the remainder below, whose arithmetic holds only for 0-9 and A-Z.
    for (const QChar c : iban) {
        if (!isAsciiAlnum(c))
            return QStringLiteral("Die IBAN enthält ungültige Zeichen.");
    }
    // The size test stands first because at() needs an existing index.
    if (iban.size() < 4 || !isAsciiLetter(iban.at(0)) || !isAsciiLetter(iban.at(1)) ||
        !iban.at(2).isDigit() || !iban.at(3).isDigit())
        return QStringLiteral(
            "Die IBAN muss mit einem Länderkennzeichen und zwei Prüfziffern beginnen.");
    const QString country = iban.left(2);
    // 0 stands for a country without an entry.
    const int length = ibanLengths().value(country, 0);
    if (length == 0)
        return QStringLiteral("Für das Land %1 gibt es keine IBAN.").arg(country);
    if (iban.size() != length)
        return QStringLiteral("Eine IBAN aus %1 hat %2 Zeichen, nicht %3.")
            .arg(country)
            .arg(length)
            .arg(iban.size());
    // Mod 97 of the number with the first four characters moved to the end, letters as 10..35.
    const QString moved = iban.mid(4) + iban.left(4);
    // The whole number would overflow any integer type, so only its remainder is carried along. A
    // letter adds two decimal digits and shifts by 100, a digit shifts by 10: rest 5 followed by D
    // (13) gives 513 % 97 = 28.
    int rest = 0;
    for (const QChar c : moved) {
        const int v = c.isDigit() ? c.digitValue() : c.unicode() - 'A' + 10;
        rest = v >= 10 ? (rest * 100 + v) % 97 : (rest * 10 + v) % 97;
    }
    if (rest != 1)
        return QStringLiteral("Die Prüfziffern der IBAN stimmen nicht.");
    return {};
}

// Expects the normalised form, since blanks would shift the positions and small letters miss the
// prefix. Any other country gives a null string.
QString GermanBankCode(const QString &aNormalisedIban)
{
    return aNormalisedIban.startsWith(QStringLiteral("DE")) ? aNormalisedIban.mid(4, 8) : QString();
}

} // namespace KOBUBankCheck
