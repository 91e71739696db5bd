#pragma once

#include <QString>

#include <bitset>

// The text rules for who may start in a competition: the participants table (age groups
// of riders), horse ages and performance classes (LK), and the fixed prize distributions.
// Plain functions on texts; they keep no state.

// The participants table has three variants: 3 (tournament part and its view), 2 (as 3
// without "Children") and the general variant for any other number.

// The names of all rows of the variant, ";"-separated; the list begins with the empty
// name (";Alle Alterskl.;Children;..." for variant 3).
QString KobuParticipantNames(int aVariant);
// Whether the trimmed text is a row's name, ignoring case; "" names the first row.
bool KobuIsParticipantName(const QString &aText, int aVariant);
// The youngest and oldest age of the row named aText; 0 and 99 when no row matches.
int KobuParticipantMinAge(const QString &aText, int aVariant);
int KobuParticipantMaxAge(const QString &aText, int aVariant);

// The ages of a horse-age text such as "4-6j.", "4+5j.", "5j.+ält." or "4 und 5 j.".
struct TKobuAgeRange
{
    int Min = 0;
    int Max = 99; // 99: no upper limit
    bool Found = false;
};
// Ages read from the text saturate at 99. Without any age the range is 0 to 99, not found.
TKobuAgeRange KobuParseHorseAge(const QString &aText);

// The horse-age choices offered for a definition's horse age, each followed by ";" and
// the whole list by "; ": "4-6j." gives "4 jähr.;4+5 jähr.;4-6 jähr.;5 jähr.;5+6 jähr.;
// 6 jähr.; ". An open age ("5j.+ält.") offers 5j.+ält. to 30j.+ält.; "gem.LPO" and a
// rest text after the ages are carried into the choices. Ages saturate at 99.
QString KobuHorseAgeChoices(const QString &aText);

// The performance classes 0 to 255 named by a text such as "5-7", "1+3,5" or "5-7 ohne":
// "+" and "," separate like ";", other characters than digits and "-" are dropped; a
// field is a class n or a range a-b (ignored when a or b is missing, b is below a, or it
// holds a second "-"). Classes above 255 are left out, ranges clamped to 0..255.
using TKobuLKSet = std::bitset<256>;
TKobuLKSet KobuLKSet(const QString &aText);
// The members in ascending order as decimal numbers without separator ("567").
QString KobuLKSetText(const TKobuLKSet &aSet);

// The performance-class choices of a text: the text before the first "!" names the
// classes, the text after it choices to leave out (";"-separated). For each member m of
// the set: m alone, then the runs of m and the following members down to length 2;
// members joined by ","; without duplicates and excluded choices, sorted as texts
// ignoring case, each followed by ";". "5-7" gives "5;5,6;5,6,7;6;6,7;7;".
QString KobuLKChoices(const QString &aText);

// Every ";" field F of the list (trailing ";" removed) as "F;F,ohne;".
QString KobuChoicesWithOhne(const QString &aList);

// The prize distribution for exactly this prize money; "" when there is none.
QString KobuPartitionFor(double aAmount);
