// The rules of a competition: what it reads from its definition, the choice lists of the
// part view, ages, texts, and the fee recomputation with the catalogue's price table.

#include "HvkBasicStringProcs.h"
#include "HvkUtilDateCalc.h"
#include "HvkUtilKobuDates.h"
#include "KOBUModelSettings.h"
#include "KOBUModelTournament.h"
#include "KOBUModelTournamentParts.h"
#include "KOBUText.h"

#include <QStringList>

#include <algorithm>
#include <limits>

using KOBUText::MoneyCents;
using KOBUText::RoundMoney;

namespace {

// The participants table the competition offers.
constexpr int kParticipantVariant = 3;
// MaxAge for "no upper limit".
constexpr int kNoMaxAge = 99;
// The highest prize money of a definition that sets none.
constexpr double kUnlimitedGeld = 999999999;
// Amounts above it are large prize money: no base amount, a prize distribution.
constexpr qint64 kLargeGeldCents = 400000;
// In cents, like every amount compared here: 150000 is 1500.00. Above it, and up to
// kLargeGeldCents, CheckSockelBertrag limits the base amount to 5 whatever the type of
// competition.
constexpr qint64 kMediumGeldCents = 150000;

const QString kCRLF = QStringLiteral("\r\n");

// Years and ages are subtracted in 64 bits, because an extreme stored age would overflow int; the
// result is cut to the int range here instead of wrapping round.
int clampToInt(qint64 aValue)
{
    return int(std::clamp<qint64>(aValue, std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

// Field aIndex + 1 of a ";" list; "" for a negative index or one past the list.
QString fieldOf(const QString &aList, int aIndex)
{
    // Callers pass the ordinal of an enum value, which counts from 0, while SemiField counts from
    // 1. The range check turns an ordinal without a label into an empty text.
    return aIndex >= 0 && aIndex < SemiCount(aList) ? SemiField(aList, aIndex + 1) : QString();
}

// aList, and aValue appended when it is not among its fields.
QString withValue(const QString &aList, const QString &aValue)
{
    return FieldIndex(aList, aValue, false) >= 0 ? aList : aList + u';' + aValue;
}

// The last two digits of a year as two digits (also for years before 100 or negative).
QString twoDigitYear(int aYear)
{
    // The remainder of a negative year is negative in C++, so 100 is added and the remainder taken
    // again: -5 gives 95, 2009 gives "09".
    return QStringLiteral("%1").arg(((aYear % 100) + 100) % 100, 2, 10, QLatin1Char('0'));
}

// The number a price or count list offers for a stored count: the count above 0, else "".
QString countText(int aValue)
{
    return aValue > 0 ? QString::number(aValue) : QString();
}

// One entry of the configured judging procedures with a raised horse age: "353/L" is
// procedure 353 for the classes in "L"; without "/" the entry holds for every class.
struct TRaisedAgeEntry
{
    QString Procedure;
    QString Classes;
};

QList<TRaisedAgeEntry> raisedAgeEntries(const QString &aConfig)
{
    QList<TRaisedAgeEntry> entries;
    for (const QString &field : aConfig.split(u';')) {
        const QString item = field.trimmed();
        if (item.isEmpty())
            continue;
        // "353/L" is split at position 3 into "353" and "L", and "302" gets the classes "*". An
        // entry that ends in "/" keeps empty classes, which MinHorseAge also reads as every class.
        const qsizetype slash = item.indexOf(u'/');
        if (slash < 0)
            entries.append({item, QStringLiteral("*")});
        else
            entries.append({item.left(slash).trimmed(), item.mid(slash + 1).trimmed()});
    }
    return entries;
}

// Whether aProcedure is the entry's procedure number, alone or followed by a non-digit
// ("302.1" is 302, "3021" is not).
bool isProcedure(const QString &aProcedure, const QString &aEntry)
{
    // Every text starts with an empty one, so an entry such as "/L", whose procedure is empty,
    // would match every competition without the first test.
    if (aEntry.isEmpty() || !aProcedure.startsWith(aEntry))
        return false;
    // The size is compared first because at() may only be called when a character follows the
    // entry's number.
    return aProcedure.size() == aEntry.size() || !aProcedure.at(aEntry.size()).isDigit();
}

// aText with its age raised to aAge: the first number is replaced by aAge, a later
// whole number equal to aAge is dropped with what stands between ("4-6j." to 5 gives
// "5-6j.", "4+5 j." gives "5j.", "4-15j." gives "5-15j.").
QString raisedAgeText(const QString &aText, int aAge)
{
    // Skips to the first number and past it. What stands before that number is dropped too, since
    // the result starts with the new age; a text without digits becomes the age alone.
    qsizetype pos = 0;
    while (pos < aText.size() && !aText.at(pos).isDigit())
        ++pos;
    while (pos < aText.size() && aText.at(pos).isDigit())
        ++pos;
    QString rest = aText.mid(pos);
    const QString wanted = QString::number(aAge);
    for (qsizetype i = 0; i < rest.size();) {
        if (!rest.at(i).isDigit()) {
            ++i;
            continue;
        }
        qsizetype end = i;
        // The whole run of digits is compared, not single characters, so raising to 5 does not
        // take the 5 out of "15".
        while (end < rest.size() && rest.at(end).isDigit())
            ++end;
        if (rest.mid(i, end - i) == wanted) {
            // For "4+5 j." raised to 5, the rest "+5 j." is cut after its 5 to " j.", then loses
            // the blank, and the result is "5j.".
            rest = rest.mid(end);
            while (!rest.isEmpty() && rest.at(0).isSpace())
                rest.remove(0, 1);
            break;
        }
        i = end;
    }
    return wanted + rest;
}

// The configured day and month in aYear; 29 February becomes 28 February in a common
// year.
TDateTime dayInYear(TDateTime aDate, int aYear)
{
    const int month = MonthOf(aDate);
    // The day is limited to the length of the month in the target year, so that the date can be
    // encoded: 29 February in 2019 becomes min(29, 28) = 28.
    const int day = std::min(DayOf(aDate), DaysInMonth(aYear, month));
    TDateTime result = 0;
    TryEncodeDate(aYear, month, day, result);
    return result;
}

using TDef = THvkKobuTournamentPartDef;

// A value of the competition's definition; aNone without one.
template<class T> T fromDef(const TDef *aDef, T TDef::*aField, T aNone = T())
{
    // The competition stores only its TemplateID, so these values follow the catalogue. A
    // competition whose definition is not found answers aNone, by default an empty text or 0.
    return aDef ? aDef->*aField : aNone;
}

} // namespace

// ---- read from the definition ---------------------------------------------------------

QString THvkKobuTournamentPartData::Ausr() const
{
    return fromDef(Template(), &TDef::Ausruestung);
}

QString THvkKobuTournamentPartData::Klasse() const
{
    return fromDef(Template(), &TDef::Klasse);
}

QString THvkKobuTournamentPartData::Stars() const
{
    return fromDef(Template(), &TDef::Sterne);
}

QString THvkKobuTournamentPartData::GespannArt() const
{
    return fromDef(Template(), &TDef::GespannArt);
}

QString THvkKobuTournamentPartData::PrKey() const
{
    return fromDef(Template(), &TDef::Pruefungssschluessel);
}

QString THvkKobuTournamentPartData::PruefRichtlinienNr() const
{
    return fromDef(Template(), &TDef::Richtverfahren);
}

QString THvkKobuTournamentPartData::DIS() const
{
    // Unlike the other values, a missing definition shows as a visible text here, so callers
    // cannot test for an empty discipline to detect it.
    return fromDef(Template(), &TDef::Disziplin, QStringLiteral("no Template"));
}

int THvkKobuTournamentPartData::Hindernishoehe() const
{
    return fromDef(Template(), &TDef::Hindernishoehe);
}

QString THvkKobuTournamentPartData::LPWB() const
{
    const THvkKobuTournamentPartDef *def = Template();
    if (def && def->LPWB == TLPO2008Type::lpo2008LPO)
        return QStringLiteral("LP");
    if (def && def->LPWB == TLPO2008Type::lpo2008WBO)
        return QStringLiteral("WB");
    return {};
}

double THvkKobuTournamentPartData::MinGeld() const
{
    return fromDef(Template(), &TDef::MinGeld);
}

double THvkKobuTournamentPartData::MaxGeld() const
{
    const THvkKobuTournamentPartDef *def = Template();
    // A definition marks "no maximum" with 0. Replacing it by a huge amount lets callers compare
    // without a special case; UpdatePrices reads the definition's own field and tests it for 0
    // itself.
    return def && def->MaxGeld != 0 ? def->MaxGeld : kUnlimitedGeld;
}

double THvkKobuTournamentPartData::SurchargeFor(const THvkKobuTournamentPartDef *aTemplate) const
{
    // The definition is a parameter so that InitFromTemplate can ask with the one it has been
    // given, while AdditionalNennGeld asks with the competition's current one.
    const THvkKobuTournamentData *show = Tournament();
    if (!show)
        return 0;
    // A show without surcharge for WB competitions: their fees are entered without it, and
    // the late-entry doubling must not take it out either.
    if (show->NoLKforWB && aTemplate && aTemplate->LPWB == TLPO2008Type::lpo2008WBO)
        return 0;
    return show->AdditionalNenngeld;
}

double THvkKobuTournamentPartData::AdditionalNennGeld() const
{
    return SurchargeFor(Template());
}

QString THvkKobuTournamentPartData::Aufgaben() const
{
    const THvkKobuTournamentPartDef *def = Template();
    if (!def)
        return {};
    const QString sep = QStringLiteral(",");
    QString result;
    // Each part before a "/" is offered as a choice of its own, ahead of the first test that has
    // it: "A/1,A/2,B" becomes "A;A/1;A/2;B".
    const int count = PlainFieldCount(def->Aufgaben, sep);
    for (int i = 1; i <= count; ++i) {
        const QString item = PlainField(def->Aufgaben, i, sep, QString());
        const qsizetype slash = item.indexOf(u'/');
        if (slash >= 0) {
            const QString head = item.left(slash).trimmed() + u';';
            if (!result.contains(head))
                result += head;
        }
        result += item.trimmed() + u';';
    }
    return RemoveTrailingSeparator(result);
}

QString THvkKobuTournamentPartData::LKL() const
{
    const THvkKobuTournamentPartDef *def = Template();
    if (!def)
        return {};
    QString choices;
    // WB competitions get choices worked out from the definition's classes, with the definition's
    // own text put in front when it is not among them. All others get a fixed list that ends with
    // the definition's text.
    if (def->LPWB == TLPO2008Type::lpo2008WBO) {
        choices = KobuLKChoices(def->Leistungsklassen);
        if (FieldIndex(choices, def->Leistungsklassen, false) < 0)
            choices = def->Leistungsklassen + u';' + choices;
    } else {
        choices = QStringLiteral("0;6,0;7,0;6,7,0;6;6,7;7;") + def->Leistungsklassen;
    }
    return def->WithOutLicenceAllowed() ? KobuChoicesWithOhne(choices) : choices;
}

QString THvkKobuTournamentPartData::PferdeAlterL() const
{
    const THvkKobuTournamentPartDef *def = Template();
    if (!def)
        return {};
    // The definition's own age must be selectable in any case. It is compared without outer blanks
    // and put in front of the choices only when none of them equals it.
    const QString choices = KobuHorseAgeChoices(def->PferdeAlter);
    const QString own = def->PferdeAlter.trimmed();
    for (const QString &choice : SemiFields(choices)) {
        if (choice.trimmed() == own)
            return choices;
    }
    return def->PferdeAlter + u';' + choices;
}

QString THvkKobuTournamentPartData::TeilnehmerkreisL() const
{
    // A stored text that is not in the participants table is appended, so the view can still show
    // and keep it.
    return withValue(KobuParticipantNames(kParticipantVariant), Teilnehmerkreis);
}

QString THvkKobuTournamentPartData::MinHorseAge() const
{
    // Without a definition or a show there is nothing to compare with, and the stored text is
    // answered. Otherwise the result is the definition's text, or the stored text with its age
    // raised by one year when the configured procedure, the class and the date all call for it.
    const THvkKobuTournamentPartDef *def = Template();
    const THvkKobuTournamentData *show = Tournament();
    if (!def || !show)
        return PferdeAlter;
    const TKobuAgeRange own = KobuParseHorseAge(PferdeAlter);
    const TKobuAgeRange defined = KobuParseHorseAge(def->PferdeAlter);

    const TKOBUModelValueObject *rv =
        show->Settings()->Configs()->TryByName(KOBUConfigName::MinHorseAgeRV);
    // The built-in list applies only when the configuration has no such value. A value that is
    // present but empty yields no entries and so switches the raising off.
    const QString procedures = rv ? rv->Value : QStringLiteral("302;305;353/L;363/L;520/EAL");

    for (const TRaisedAgeEntry &entry : raisedAgeEntries(procedures)) {
        if (!isProcedure(def->Richtverfahren, entry.Procedure))
            continue;
        const bool before = BeforeMinHorseAgeCutOff();
        // The classes are written without separators and searched as text, so "EAL" holds for E, A
        // and L.
        const bool forClass = entry.Classes.isEmpty() || entry.Classes == QStringLiteral("*") ||
                              entry.Classes.contains(Klasse());
        // The age is raised only while the competition still has the definition's minimum. With a
        // minimum of 4 on both sides, "4-6j." becomes "5-6j."; a competition with another minimum
        // gets the definition's text.
        if (before && forClass && own.Min == defined.Min)
            return raisedAgeText(PferdeAlter, defined.Min + 1);
        // The first entry with the right procedure decides, even when its classes do not fit;
        // later entries for the same procedure are not looked at.
        break;
    }
    return def->PferdeAlter;
}

TDateTime THvkKobuTournamentPartData::MinHorseAgeCutOff() const
{
    const THvkKobuTournamentData *show = Tournament();
    if (!show)
        return 0;
    const TKOBUModelValueObject *date =
        show->Settings()->Configs()->TryByName(KOBUConfigName::MinHorseAgeDate);
    TDateTime defaultDate = 0;
    // Only the day and month of this default count, 1 May; dayInYear replaces the year.
    TryEncodeDate(1900, 5, 1, defaultDate);
    const TDateTime configured = ReadDateText(date ? date->Value : QString(), defaultDate);
    // The cut-off lies in the year of the show's last day, so a show that runs over New Year is
    // measured against the later year.
    return dayInYear(configured, YearOf(show->EndOfT()));
}

bool THvkKobuTournamentPartData::BeforeMinHorseAgeCutOff() const
{
    const THvkKobuTournamentData *show = Tournament();
    if (!show)
        return false;
    const TDateTime cutOff = MinHorseAgeCutOff();
    const TDateTime day = Time();
    // Whole days are compared: a competition at 8:00 on the cut-off day itself is no longer before
    // it. Without a day of its own, the competition counts as held on the show's first day.
    return day > 0 ? DateOf(day) < cutOff : DateOf(show->StartOfT()) < cutOff;
}

// ---- ages -----------------------------------------------------------------------------

int THvkKobuTournamentPartData::ReferenceYear() const
{
    // The competition's own day goes first, then the show's first day, then today, so the ages of
    // an undated show shift with the calendar.
    if (const TDateTime day = Time(); day > 0)
        return YearOf(day);
    if (const THvkKobuTournamentData *show = Tournament()) {
        if (const TDateTime start = show->StartOfT(); start != 0)
            return YearOf(start);
    }
    return YearOf(DateToday());
}

int THvkKobuTournamentPartData::MinYear() const
{
    // MinYear belongs to the youngest riders and is therefore the later year: in 2019, ages 14 to
    // 18 give 2005 here and 2001 in MaxYear.
    return clampToInt(qint64(ReferenceYear()) - MinAge);
}

int THvkKobuTournamentPartData::MaxYear() const
{
    return clampToInt(qint64(ReferenceYear()) - MaxAge);
}

void THvkKobuTournamentPartData::SetMinYear(int aValue)
{
    // A birth year after the reference year would give a negative age, so the minimum stops at 0,
    // which means no lower limit.
    MinAge = clampToInt(std::max<qint64>(0, qint64(ReferenceYear()) - aValue));
}

void THvkKobuTournamentPartData::SetMaxYear(int aValue)
{
    const qint64 age = qint64(ReferenceYear()) - aValue;
    // A year equal to or after the reference year stands for "no upper limit" and is stored as 99.
    // In 2019 the year 2001 gives 18, while 2019 itself gives 99.
    MaxAge = age <= 0 ? kNoMaxAge : clampToInt(age);
}

void THvkKobuTournamentPartData::DeriveAges(const THvkKobuTournamentPartDef &aTemplate)
{
    // Teilnehmerkreis must be set before this call, because the ages come from its entry in the
    // participants table. A text the table does not know leaves both ages as they were.
    if (KobuIsParticipantName(Teilnehmerkreis, kParticipantVariant)) {
        MinAge = KobuParticipantMinAge(Teilnehmerkreis, kParticipantVariant);
        const int max = KobuParticipantMaxAge(Teilnehmerkreis, kParticipantVariant);
        MaxAge = max <= 0 ? kNoMaxAge : max;
    }
    // The definition's minimum age for riders can only raise the limit from the table, never lower
    // it.
    if (aTemplate.MinAgeReiter > MinAge)
        MinAge = aTemplate.MinAgeReiter;
}

QString THvkKobuTournamentPartData::AgeClasses() const
{
    // With the reference year 2019, ages 14 to 18 give "05-01", 14 without an upper limit
    // "05+ält.", and 0 to 18 "01+jün.". No limit on either side gives an empty text.
    if (MinAge == 0 && MaxAge == kNoMaxAge)
        return {};
    QString text = MinAge != 0 ? twoDigitYear(MinYear()) : QString();
    if (MaxAge > kNoMaxAge - 1)
        text += QStringLiteral("+ält.");
    else if (MinAge != 0)
        text += u'-' + twoDigitYear(MaxYear());
    else
        text = twoDigitYear(MaxYear()) + QStringLiteral("+jün.");
    return text;
}

// ---- texts and choices ----------------------------------------------------------------

QString THvkKobuTournamentPartData::Einsatz() const
{
    using KOBUText::MoneyText;
    if (MoneyCents(Startgeld) == 0)
        return QStringLiteral("Einsatz: ") + MoneyText(NennGeld);
    const QString stars = Stars();
    // Classes whose stars begin with a digit from 2 to 9 get the short labels; one star, no stars
    // or another first character gets the long ones.
    if (!stars.isEmpty() && stars.at(0) > u'1' && stars.at(0) <= u'9')
        return QStringLiteral("Nenng.: ") + MoneyText(NennGeld) + QStringLiteral(" Startg.: ") +
               MoneyText(Startgeld);
    return QStringLiteral("Nenngeld: ") + MoneyText(NennGeld) + QStringLiteral(" Startgeld: ") +
           MoneyText(Startgeld);
}

void THvkKobuTournamentPartData::SetHasLateEntryForm(bool aValue)
{
    HasLateEntry = aValue;
    // The late-entry fee is a copy of the entry fee at this moment. UpdatePrices changes NennGeld
    // without touching it.
    LateEntry = aValue ? NennGeld : 0;
}

QString THvkKobuTournamentPartData::HorseTypes()
{
    // 9 keeps its label; 10 (horses and big ponies) gets the same one.
    return QStringLiteral("unbekannt;Pferde;Ponys;Pferde/Ponys;Großpferde;Gespann;"
                          "Pferde/M- und G-Ponys;M- und G-Ponys;Pferde, Ponys ausgeschl.;"
                          "Pferde/G-Ponys;Pferde/G-Ponys");
}

QString THvkKobuTournamentPartData::HorseTypAsString() const
{
    // The labels are found by position, so their order must follow the numbers of the enum values;
    // the same holds for the start order and the time of day.
    return fieldOf(HorseTypes(), int(HorseTyp));
}

QString THvkKobuTournamentPartData::SFL()
{
    return QStringLiteral("Keine;umgekehrt;ausgelost;generelle Startfolge;speziell;50% versetzt;"
                          "niedrig beginnt;Reitername;");
}

QString THvkKobuTournamentPartData::SFAsString() const
{
    return fieldOf(SFL(), int(SF));
}

QString THvkKobuTournamentPartData::Startfolge() const
{
    const THvkKobuTournamentData *show = Tournament();
    if (SF != TVStartSeqType::sqtnormal || !show || Number() < 1)
        return {};
    // There are 24 letters, without Y and Z. As each week moves the row by two, the same row comes
    // back after 12 weeks.
    static const QString letters = QStringLiteral("RDNXJTAKUGQCMWISEOFPBLVH");
    // The Saturday of the week (Monday to Sunday) of the show's first day.
    const TDateTime saturday = NextDayOfWeek(1, DateOf(show->StartOfT())) - 1;
    TDateTime origin = 0;
    TryEncodeDate(2001, 1, 6, origin);
    // For Saturday 4 May 2019 this is 6692 / 7 = 956 weeks. The shift is 1912 % 24 = 16, so
    // competition 1 starts with E and competition 2 with O. Weeks before the origin are not
    // shifted.
    const qint64 weeks = (qint64(saturday) - qint64(origin)) / 7;
    // Each week moves the first two letters to the end.
    const qint64 shift = weeks > 0 ? (2 * weeks) % letters.size() : 0;
    // Competition numbers count from 1 and start over after 24, so number 25 has the letter of
    // number 1.
    const qint64 position = (qint64(Number()) - 1) % letters.size();
    return QString(letters.at((shift + position) % letters.size()));
}

QString THvkKobuTournamentPartData::TimeOfDayStrings()
{
    return QStringLiteral(" ;vormittags;nachmittags;abends;mittags");
}

QString THvkKobuTournamentPartData::TimeOfDayAsString() const
{
    return fieldOf(TimeOfDayStrings(), int(TimeOfDay));
}

QString THvkKobuTournamentPartData::WhoPaysAsString() const
{
    switch (EiNotForm) {
    case TVTCWHoPays::wpPair:
        return QStringLiteral("Paar");
    case TVTCWHoPays::wpQuad:
        return QStringLiteral("Quadrille");
    case TVTCWHoPays::wpGroup:
        return QStringLiteral("Gruppe");
    case TVTCWHoPays::wpTeam:
        return QStringLiteral("Mannschaft");
    case TVTCWHoPays::wpStaffette:
        return QStringLiteral("Stafette");
    default:
        return {};
    }
}

QString THvkKobuTournamentPartData::MaxHorsesList() const
{
    // The leading empty field is the choice for "no number". A stored 5 is appended and gives
    // ";1;2;3;5".
    return withValue(QStringLiteral(";1;2;3"), MaxHorsesAsString());
}

QString THvkKobuTournamentPartData::MaxRidersList() const
{
    return withValue(QStringLiteral(";1;2;3"), MaxRidersAsString());
}

QString THvkKobuTournamentPartData::MaxHorsesAsString() const
{
    return countText(MaxHorses);
}

QString THvkKobuTournamentPartData::MaxRidersAsString() const
{
    return countText(MaxRiders);
}

void THvkKobuTournamentPartData::SetMaxHorsesAsString(const QString &aValue)
{
    // Empty text, like text that is no number, falls back to 0, which MaxHorsesAsString shows as
    // empty again.
    MaxHorses = KOBUText::TextToIntDef(aValue.trimmed(), 0);
}

void THvkKobuTournamentPartData::SetMaxRidersAsString(const QString &aValue)
{
    MaxRiders = KOBUText::TextToIntDef(aValue.trimmed(), 0);
}

// ---- rules ----------------------------------------------------------------------------

void THvkKobuTournamentPartData::InitFromTemplate(const THvkKobuTournamentPartDef &aTemplate)
{
    TemplateID = aTemplate.TemplateID;
    // GetNextNumber looks at the highest number in the show, so this competition must not be
    // counted on to keep a number it had before. Outside a show the number stays unchanged.
    if (THvkKobuTournamentData *show = Tournament())
        SetNumber(show->GetNextNumber());
    Bezeichnung1 = aTemplate.Bezeichnung1;
    Bezeichnung2 = aTemplate.Bezeichnung2;
    Geld = RoundMoney(aTemplate.MinGeld);
    AddPricesE = aTemplate.Ehrenpreis;
    AddPricesZP = aTemplate.Zuechterpraemie;
    HorseTyp = aTemplate.HorseTyp;
    PferdeAlter = aTemplate.PferdeAlter;
    Teilnehmerkreis = aTemplate.Teilnehmerkreis;
    Leistungsklassen = aTemplate.Leistungsklassen;
    VN = 15;
    SetTDayStr(NotInScheduleText());
    TimeOfDay = TVTournamentPartDayTime::tpdtNone;
    // The stored entry fee includes the surcharge, and UpdatePrices takes it off again before it
    // asks the price table; both must use the same rule for it.
    NennGeld = RoundMoney(aTemplate.NennGeld + SurchargeFor(&aTemplate));
    Startgeld = RoundMoney(aTemplate.StartGeld);
    SF = aTemplate.Startfolge;
    EiNotForm = aTemplate.EinsatzPro;
    // Must follow the assignment of Teilnehmerkreis above, from which the ages are derived.
    DeriveAges(aTemplate);
}

void THvkKobuTournamentPartData::ChangeTemplate(const THvkKobuTournamentPartDef &aTemplate)
{
    // The number, prize money, fees, day and time of day stay as entered; only what describes the
    // competition follows the new definition. The second name line is kept when the definition has
    // none.
    TemplateID = aTemplate.TemplateID;
    Bezeichnung1 = aTemplate.Bezeichnung1;
    if (!aTemplate.Bezeichnung2.isEmpty())
        Bezeichnung2 = aTemplate.Bezeichnung2;
    AddPricesE = aTemplate.Ehrenpreis;
    AddPricesZP = aTemplate.Zuechterpraemie;
    HorseTyp = aTemplate.HorseTyp;
    PferdeAlter = aTemplate.PferdeAlter;
    Teilnehmerkreis = aTemplate.Teilnehmerkreis;
    Leistungsklassen = aTemplate.Leistungsklassen;
    SF = aTemplate.Startfolge;
    EiNotForm = aTemplate.EinsatzPro;
    DeriveAges(aTemplate);
}

double THvkKobuTournamentPartData::CheckSockelBertrag(double aSockelBetrag, double aGeld) const
{
    const THvkKobuTournamentPartDef *def = Template();
    const TLPO2008TPTyp typ = def ? def->TPTyp : TLPO2008TPTyp::lpo2008ptUnknown;
    // The prize money is tested before the type: at 5000 nothing is allowed, at 2000 at most 5,
    // and only up to 1500 does the type decide. Types without a limit of their own keep the
    // amount, apart from a negative one.
    const qint64 geld = MoneyCents(aGeld);
    // A negative base amount is never allowed: it would lower the entry fee.
    const double sockel = std::max(0.0, aSockelBetrag);
    double allowed = sockel;
    if (geld > kLargeGeldCents) {
        allowed = 0;
    } else if (geld > kMediumGeldCents || typ == TLPO2008TPTyp::lpo2008ptNormal) {
        allowed = std::min(sockel, 5.0);
    } else if (typ == TLPO2008TPTyp::lpo2008ptVielseitigkeit ||
               typ == TLPO2008TPTyp::lpo2008ptFahren) {
        allowed = std::min(sockel, 20.0);
    } else if (typ == TLPO2008TPTyp::lpo2008ptVoltigieren) {
        // The limit grows with the number of people who share one fee: 5 for wpTN, 7.5 for a pair,
        // 15 for groups and teams. Other values set no limit here.
        switch (EiNotForm) {
        case TVTCWHoPays::wpTN:
            allowed = std::min(sockel, 5.0);
            break;
        case TVTCWHoPays::wpPair:
            allowed = std::min(sockel, 7.5);
            break;
        case TVTCWHoPays::wpQuad:
        case TVTCWHoPays::wpGroup:
        case TVTCWHoPays::wpTeam:
        case TVTCWHoPays::wpStaffette:
            allowed = std::min(sockel, 15.0);
            break;
        default:
            break;
        }
    }
    return RoundMoney(allowed);
}

QString THvkKobuTournamentPartData::UpdatePrices(double aGeld, double aSockel, bool aOnlyEinsatz,
                                                 bool aNichtAusgezahlt, bool aLateEntry)
{
    // Kept for the comparisons at the end, because both fees are overwritten on the way and only a
    // real change may be reported.
    const double nennGeldBefore = NennGeld;
    const double startgeldBefore = Startgeld;
    // Stored before the early returns, so prize money and base amount are taken over even when the
    // fees are not computed. The limits of CheckSockelBertrag are not applied to aSockel here.
    Geld = RoundMoney(aGeld);
    Sockelbetrag = aSockel;

    const THvkKobuTournamentPartDef *def = Template();
    if (!def)
        return QStringLiteral("Prüfungsdefinition nicht gefunden.");
    // Fees of WB and old-rule competitions are entered by hand.
    if (def->LPWB != TLPO2008Type::lpo2008LPO)
        return {};

    const QString geldLine = QStringLiteral("Preisgeld zurückgesetzt") + kCRLF;
    // These lines are provisional: they are dropped further down when the final prize money equals
    // the amount passed in.
    QString geldLines;
    if (def->MaxGeld > 0 && MoneyCents(Geld) > MoneyCents(def->MaxGeld)) {
        Geld = RoundMoney(def->MaxGeld);
        geldLines += geldLine;
    }
    if (MoneyCents(Geld) < MoneyCents(def->MinGeld)) {
        Geld = RoundMoney(def->MinGeld);
        geldLines += geldLine;
    }

    const double a = AdditionalNennGeld();
    const double z = Zusatzgebuehr;
    QStringList feeLines;
    // Texts of the price table that are no correction: they stay whatever changed.
    QString notice;
    if (def->TPTyp == TLPO2008TPTyp::lpo2008ptVoltigieren) {
        // The fee depends on who pays and not on the price table; a value without a fixed amount
        // below keeps the definition's entry fee.
        double base = def->NennGeld;
        switch (EiNotForm) {
        case TVTCWHoPays::wpTN:
            base = 10;
            break;
        case TVTCWHoPays::wpPair:
            base = 15;
            break;
        case TVTCWHoPays::wpQuad:
        case TVTCWHoPays::wpGroup:
        case TVTCWHoPays::wpTeam:
            base = 30;
            break;
        default:
            break;
        }
        // A late entry doubles the base but neither surcharge, and leaves out the base amount
        // aSockel. With a = 1, base 10, aSockel 5 and z = 0 the fee is 16, or 21 when late.
        NennGeld = RoundMoney(aLateEntry ? a + 2 * base + z : a + base + aSockel + z);
        if (MoneyCents(NennGeld) != MoneyCents(nennGeldBefore))
            feeLines << QStringLiteral("Einsatz korrigiert");
        Startgeld = aNichtAusgezahlt ? 0 : 8;
        if (MoneyCents(Startgeld) != MoneyCents(startgeldBefore))
            feeLines << QStringLiteral("Startgeld korrigiert");
    } else {
        // The fee without surcharges, not rounded: adding them back must give the stored
        // fee exactly when the table proposes what is stored.
        double fee = aLateEntry ? (NennGeld - a - z) / 2 : NennGeld - a - z - aSockel;
        double startShare = 0;
        // Geld, fee and Startgeld go in as the current values and may come back changed. A stored
        // fee of 16 with a = 1, z = 0 and aSockel = 5 is looked up as 10.
        const QString text = Catalog()->RecalcStartNenngeld(
            def->LPWB, Klasse() + Stars(), def->TPTyp, def->EinzelMannschaft, Geld, aOnlyEinsatz,
            fee, Startgeld, startShare);
        // The surcharges taken off above are put back. When a single late fee contains a start
        // share, only the rest is doubled: fee 18, share 8, a = 1 and z = 0 give 1 + 8 + 2 * 10 =
        // 29.
        if (!aLateEntry)
            NennGeld = a + fee + aSockel + z;
        else if (aOnlyEinsatz)
            NennGeld = a + startShare + 2 * (fee - startShare) + z;
        else
            NennGeld = a + 2 * fee + z;
        NennGeld = RoundMoney(NennGeld);
        Startgeld = RoundMoney(Startgeld);

        // Compared with the fees on entry rather than judged by the catalogue's text, because that
        // text may report a change that the surcharges and rounding cancel out.
        const bool feesChanged = MoneyCents(NennGeld) != MoneyCents(nennGeldBefore) ||
                                 MoneyCents(Startgeld) != MoneyCents(startgeldBefore);
        // Must match the catalogue's text letter for letter. A missing row is reported even when
        // no fee has changed, which is why it is kept apart from the corrections.
        if (text == QStringLiteral("Keinen Eintrag gefunden"))
            notice = text;
        else if (feesChanged)
            feeLines << (text.isEmpty() ? QStringLiteral("Nenngeld/Startgeld korrigiert") : text);
    }

    // Report exactly what moved: a line for prize money a price row proposed, none for
    // a correction that left the fee as it was.
    if (MoneyCents(Geld) == MoneyCents(aGeld))
        geldLines.clear();
    else if (geldLines.isEmpty())
        geldLines = geldLine;
    if (!notice.isEmpty())
        feeLines.prepend(notice);

    // Uses the final prize money, after the limits and the price table. An existing distribution
    // is never overwritten, and exactly 4000.00 does not yet get one.
    if (MoneyCents(Geld) > kLargeGeldCents && Partition.isEmpty())
        Partition = KobuPartitionFor(Geld);
    // The prize money lines bring their own line ends, while the fee lines are only joined by
    // them; the result is empty when there is nothing to report.
    return geldLines + feeLines.join(kCRLF);
}
