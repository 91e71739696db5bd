/*
 * Keeps the data of one show, including its days, parts, contacts, texts, officials and fees, and
 * a catalogue of part definitions with key lookup, search and fee proposals. The show reaches the
 * catalogue and its own key through its master model when that is a project version; without one
 * it has neither. DatesAsString is the stored form of the days, and parts refer to a day by its
 * slot number, so both have to change together. Contacts and fees are owned by the show through Qt
 * parenthood and change hands as unique_ptr. The catalogue keeps a list that owns the definitions
 * and a hash that points into it; reading and adding update the two together.
 */
#include "KOBUModelTournament.h"

#include "HvkBasicInformationEvaluation.h"
#include "HvkBasicStringProcs.h"
#include "HvkJSONObjects.h"
#include "KOBUDateFormat.h"
#include "KOBUError.h"
#include "KOBUModelFeesOfficials.h"
#include "KOBUModelProjectVersions.h"
#include "KOBUModelSettings.h"
#include "KOBUModelText.h"
#include "KOBUModelTournamentParts.h"
#include "KOBUText.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>

#include <algorithm>
#include <limits>

THvkKobuTournamentData::THvkKobuTournamentData(TKOBUModelBase *aMaster)
    : TKOBUModelBase(aMaster)
    , fDays(new THvkKobuTournamentdays(this))
    , fParts(new THvkKobuTournamentPartsData(this, this))
    , fNeOnKonto(new THvkJSONAccountData(this))
    , fVeranstaltungsort(new THvkJSONAddressData(this))
    , fBesBestimmungen(new TKOBUModelText(this))
    , fTeilnehmerkreis(new TKOBUModelText(this))
    , fBeschaffenheitPlatz(new TKOBUModelText(this))
    , fOfficials(new THvkKobuOfficials(this))
    , fQualiLookup(new TKOBUOfficialsLookup(this))
    , fSettings(new TKOBUModelTournamentSettings(this))
    , fFees(new THvkKobuTournamentFees(this))
{
    // Parenthood hands these objects to Qt, which deletes them with the show; being their master
    // model is a separate relation.
    for (QObject *child : std::initializer_list<QObject *>{fBesBestimmungen, fTeilnehmerkreis,
                                                           fBeschaffenheitPlatz, fSettings, fFees})
        child->setParent(this);
}

THvkKobuTournamentData::~THvkKobuTournamentData() = default;

namespace {

// The JSON keys of the contacts whose kind the show's JSON decides.
const char *const kContactKeys[] = {"Nenn", "Bill", "Online"};

} // namespace

// Reads through the generic reader, but first clears each contact place whose "MTyp" in the JSON
// differs from the held contact's Typ(). A contact without "MTyp", or one that is absent from the
// JSON, leaves the held object in place.
void THvkKobuTournamentData::SetAsJSON(const QJsonValue &Value)
{
    // A contact of another kind than the JSON's is set aside; the generic reader then
    // creates the right one. It comes back when the read fails.
    QPointer<TKOBUModelWithContexts> *places[] = {&fNennung, &fRechnung, &fNeOnAP};
    // Owns the contacts taken out until the read has ended: on success they are deleted here at
    // return, on failure they go back.
    std::unique_ptr<TKOBUModelWithContexts> dropped[std::size(places)];
    // A value that is no object becomes an empty one here, so no contact is set aside for it.
    const QJsonObject json = Value.toObject();
    // The index pairs places with kContactKeys, so both must list the contacts in the same order.
    for (size_t i = 0; i < std::size(places); ++i) {
        QPointer<TKOBUModelWithContexts> &place = *places[i];
        const QJsonObject contact = json.value(QLatin1String(kContactKeys[i])).toObject();
        const auto typ = contact.constFind(QStringLiteral("MTyp"));
        if (place && typ != contact.constEnd() && typ->toString() != place->Typ())
            dropped[i] = ExchangeContact(place, nullptr);
    }
    try {
        TKOBUModelBase::SetAsJSON(Value);
    } catch (...) {
        // ExchangeContact returns whatever the failed read had put in the place; that result is
        // not kept, so the object is deleted while the former contact moves back.
        for (size_t i = 0; i < std::size(places); ++i) {
            if (dropped[i])
                ExchangeContact(*places[i], std::move(dropped[i]));
        }
        throw;
    }
}

// Puts aValue, which may be null, into aPlace and returns the former contact. Ownership inside the
// show rests on the QObject parent, outside on the unique_ptr, so the parent and the master model
// are switched at each handover.
std::unique_ptr<TKOBUModelWithContexts>
THvkKobuTournamentData::ExchangeContact(QPointer<TKOBUModelWithContexts> &aPlace,
                                        std::unique_ptr<TKOBUModelWithContexts> aValue)
{
    std::unique_ptr<TKOBUModelWithContexts> former(aPlace.data());
    if (former) {
        // Without this the show would still delete the contact as its child although the returned
        // unique_ptr owns it too.
        former->setParent(nullptr);
        former->SetMasterModel(nullptr);
    }
    aPlace = aValue.release();
    if (aPlace) {
        aPlace->setParent(this);
        aPlace->SetMasterModel(this);
    }
    return former;
}

// The caller receives the former contact, detached from the show; ignoring the result deletes it.
std::unique_ptr<TKOBUModelWithContexts>
THvkKobuTournamentData::SetNennung(std::unique_ptr<TKOBUModelWithContexts> aValue)
{
    return ExchangeContact(fNennung, std::move(aValue));
}

std::unique_ptr<TKOBUModelWithContexts>
THvkKobuTournamentData::SetRechnung(std::unique_ptr<TKOBUModelWithContexts> aValue)
{
    return ExchangeContact(fRechnung, std::move(aValue));
}

THvkJSONPerson *THvkKobuTournamentData::NeOnAP() const
{
    return qobject_cast<THvkJSONPerson *>(fNeOnAP.data());
}

std::unique_ptr<THvkJSONPerson>
THvkKobuTournamentData::SetNeOnAP(std::unique_ptr<THvkJSONPerson> aValue)
{
    // Only persons are ever held here.
    return std::unique_ptr<THvkJSONPerson>(
        static_cast<THvkJSONPerson *>(ExchangeContact(fNeOnAP, std::move(aValue)).release()));
}

namespace {

// aValue as a contact; anything else is refused.
template<class T> std::unique_ptr<T> contactOrError(QObject *aValue)
{
    // qobject_cast also yields null for a null aValue, so null is refused like a foreign type.
    // Ownership passes only on success: after the error the object still belongs to the caller.
    auto *typed = qobject_cast<T *>(aValue);
    if (!typed)
        throw EKOBUError(QStringLiteral("falscher Typ"));
    return std::unique_ptr<T>(typed);
}

} // namespace

QObject *THvkKobuTournamentData::NennungObject() const
{
    return fNennung;
}

void THvkKobuTournamentData::SetNennungObject(QObject *aValue)
{
    // The held contact must not be wrapped in a second owner, so assigning it again does nothing;
    // the same holds for null on an empty place. In other cases the former contact, returned by
    // SetNennung and not kept, is deleted.
    if (aValue != fNennung)
        SetNennung(contactOrError<TKOBUModelWithContexts>(aValue));
}

QObject *THvkKobuTournamentData::RechnungObject() const
{
    return fRechnung;
}

void THvkKobuTournamentData::SetRechnungObject(QObject *aValue)
{
    if (aValue != fRechnung)
        SetRechnung(contactOrError<TKOBUModelWithContexts>(aValue));
}

QObject *THvkKobuTournamentData::NeOnAPObject() const
{
    return fNeOnAP;
}

void THvkKobuTournamentData::SetNeOnAPObject(QObject *aValue)
{
    // Stricter than the other two contacts: only a THvkJSONPerson is accepted here, which the cast
    // in SetNeOnAP relies on.
    if (aValue != fNeOnAP)
        SetNeOnAP(contactOrError<THvkJSONPerson>(aValue));
}

QObject *THvkKobuTournamentData::NeOnKontoObject() const
{
    return fNeOnKonto;
}

QObject *THvkKobuTournamentData::VeranstaltungsortObject() const
{
    return fVeranstaltungsort;
}

QObject *THvkKobuTournamentData::BesBestimmungenObject() const
{
    return fBesBestimmungen;
}

QObject *THvkKobuTournamentData::TeilnehmerkreisObject() const
{
    return fTeilnehmerkreis;
}

QObject *THvkKobuTournamentData::BeschaffenheitPlatzObject() const
{
    return fBeschaffenheitPlatz;
}

// Returns a copy of the group's cached list, so the list itself outlasts a change of the group.
// The blocks in it still belong to the group and vanish when its content is read anew.
QList<TKOBUModelBase *> THvkKobuTournamentData::TextBlocks(const QString &aGroup,
                                                           const QString &aPath) const
{
    if (TKOBUTextBlocks *group = fSettings->TextAdmin()->Group(aGroup))
        return group->ByPath(aPath);
    return {};
}

std::optional<QList<TKOBUModelBase *>>
THvkKobuTournamentData::GetBuildingBlocks(const QString &aPropertyName)
{
    // The result holds a value in every case; an unknown group or path shows up as an empty list,
    // not as an empty optional.
    return TextBlocks(QStringLiteral("CTOU"), aPropertyName);
}

// Copies aModel by way of its JSON, which overwrites this show's fields too. What has to stay with
// this show is therefore saved before the read and written back after it; a further field to be
// kept needs a line in both blocks.
void THvkKobuTournamentData::AssignFromTemplate(const TKOBUModelBase &aModel)
{
    const QString veranstalter = Veranstalter;
    const QString vaNummer = VANummer;
    const QString addText = AddText;
    const QString association = Association;
    const QString location = Location;
    const QString dates = DatesAsString;
    const TDateTime nennschluss = Nennschluss;
    // This show's own identity and its exchange with the regional body.
    const int hvID = HvID;
    const QString comment = Comment;
    const QString commentHistory = CommentHistory;

    SetAsJSON(aModel.GetAsJSON());

    Veranstalter = veranstalter;
    VANummer = vaNummer;
    AddText = addText;
    Association = association;
    Location = location;
    DatesAsString = dates;
    Nennschluss = nennschluss;
    HvID = hvID;
    Comment = comment;
    CommentHistory = commentHistory;
    // The parts were just read from the template and may carry its HvIDs, which do not belong to
    // this show.
    for (int i = 0; i < fParts->Count(); ++i)
        fParts->GetItems(i)->HvID = 0;
}

// Moves the parts to the slots their dates have in the new day list and returns how many lost
// their day. Example: the days A, B become B, C. A part with TDay 2 (B) gets TDay 1, a part with
// TDay 1 (A) gets 0, and the result is 1.
int THvkKobuTournamentData::ChangeDays(const QString &aStorageString)
{
    THvkKobuTournamentdays before;
    before.SetAsStorageString(DatesAsString);
    THvkKobuTournamentdays after;
    after.SetAsStorageString(aStorageString);
    // Compares calendar days without the time and returns a slot number from 1, as TDay counts,
    // while GetDay counts from 0. 0 means the date is not among the new days.
    const auto slotOf = [&after](TDateTime aDate) {
        for (int i = 0; i < THvkKobuTournamentdays::SlotCount; ++i) {
            const TDateTime day = after.GetDay(i);
            if (day != 0 && DateOf(day) == DateOf(aDate))
                return i + 1;
        }
        return 0;
    };
    int lost = 0;
    for (int i = 0; i < fParts->Count(); ++i) {
        THvkKobuTournamentPartData *part = fParts->GetItems(i);
        // Parts that had no valid slot before stay as they are and are not counted as lost.
        if (part->TDay < 1 || part->TDay > THvkKobuTournamentdays::SlotCount)
            continue;
        const TDateTime date = before.GetDay(part->TDay - 1);
        // An unused slot in the old list has no date to look for, so the part ends without a day
        // and is counted.
        part->TDay = date != 0 ? slotOf(date) : 0;
        if (part->TDay == 0)
            ++lost;
    }
    DatesAsString = aStorageString;
    return lost;
}

namespace {

// A part's day text as one plain line: tags from "<" to the next ">" removed (a "<"
// without ">" stays, with the rest), entities decoded, line breaks removed.
QString plainDayText(const QString &aText)
{
    QString text;
    qsizetype pos = 0;
    while (pos < aText.size()) {
        const qsizetype open = aText.indexOf(u'<', pos);
        const qsizetype close = open < 0 ? -1 : aText.indexOf(u'>', open);
        // Covers both a missing "<" and a "<" that is never closed: the rest is taken over as it
        // is.
        if (close < 0) {
            text += aText.mid(pos);
            break;
        }
        text += aText.mid(pos, open - pos);
        pos = close + 1;
    }
    // Decoding comes after the tags are gone; otherwise an "&lt;" in the text would turn into "<"
    // and be cut out as a tag.
    text = DecodeHTMLEntities(text);
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

// The word of a time of day in the time schedule.
QString timeOfDayWord(const QString &aOrdinal)
{
    // The position is the number of the part's TimeOfDay, so the words must follow the order of
    // that type's values. Value 0 has no word.
    static const QStringList words = {QString(), QStringLiteral("vorm."), QStringLiteral("nachm."),
                                      QStringLiteral("abend"), QStringLiteral("mittags")};
    bool ok = false;
    const int ordinal = aOrdinal.toInt(&ok);
    return ok && ordinal >= 0 && ordinal < words.size() ? words.at(ordinal) : QString();
}

} // namespace

// Builds one line per day, each ended by CR LF. Parts 3 and 12 with time of day 1 and part 4 with
// time of day 2 give "<day> vorm.: 3,12; nachm.: 4". Sorting is left to the map: the keys start
// with date and time of day, so one pass over them can group the parts by comparing each with its
// predecessor.
QString THvkKobuTournamentData::PartsPerDay() const
{
    // Sort keys "yyyymmdd ddd.;<time of day>;<number 000><day text>", without duplicates.
    QMap<QString, QString> keys; // lower-cased key -> key: sorted without regard to case
    for (int i = 0; i < fParts->Count(); ++i) {
        const THvkKobuTournamentPartData *part = fParts->GetItems(i);
        const TDateTime time = part->TDay > 0 ? part->Time() : 0;
        // A part without a day or without a time does not appear in the schedule.
        if (time == 0)
            continue;
        // Padding the number to three digits makes text order equal number order: "003" sorts
        // before "012", whereas "12" would sort before "3".
        const QString key = FormatDateTime(QStringLiteral("yyyymmdd ddd."), time) + u';' +
                            QString::number(int(part->TimeOfDay)) + u';' +
                            QStringLiteral("%1").arg(part->Number(), 3, 10, QLatin1Char('0')) +
                            plainDayText(part->TDayStrText);
        // Keys that differ only in case share one entry, and the last part read supplies the text
        // shown.
        keys.insert(KOBUText::Lower(key), key);
    }
    if (keys.isEmpty())
        return {};

    struct Fields
    {
        QString date;
        QString timeOfDay;
        QString rest;
    };
    // Split at the first two ";" only: the day text may hold more.
    const auto split = [](const QString &aKey) {
        const qsizetype first = aKey.indexOf(u';');
        const qsizetype second = aKey.indexOf(u';', first + 1);
        return Fields{aKey.left(first), aKey.mid(first + 1, second - first - 1),
                      aKey.mid(second + 1)};
    };
    const auto lineStart = [](const Fields &aFields) {
        // Skips "yyyymmdd " (eight digits and a blank), which serves only the sorting, and leaves
        // the day name.
        return aFields.date.mid(9) + u' ' + timeOfDayWord(aFields.timeOfDay) + QStringLiteral(": ");
    };

    QString result;
    // The line starts with the first key's day and time of day, so the loop's first round finds
    // both equal and just appends its number.
    Fields current = split(keys.first());
    QString line = lineStart(current);
    for (const QString &key : std::as_const(keys)) {
        const Fields fields = split(key);
        QString number = fields.rest;
        // Takes off the padding but leaves at least one character: "003" becomes "3" and "000"
        // becomes "0".
        while (number.size() >= 2 && number.startsWith(u'0'))
            number.remove(0, 1);
        if (fields.date != current.date) {
            if (!line.isEmpty()) {
                // Each entry was appended with a comma; the last one gives way to the line end.
                line.chop(1);
                line += QStringLiteral("\r\n");
            }
            result += line;
            line = lineStart(fields) + number + u',';
        } else if (fields.timeOfDay == current.timeOfDay) {
            line += number + u',';
        } else {
            line.chop(1);
            line += QStringLiteral("; ") + timeOfDayWord(fields.timeOfDay) + QStringLiteral(": ") +
                    number + u',';
        }
        current = fields;
    }
    // The loop writes a line out only when the date changes, so the last day is still pending
    // here.
    if (!line.isEmpty()) {
        line.chop(1);
        line += QStringLiteral("\r\n");
        result += line;
    }
    return result;
}

QString THvkKobuTournamentData::PartsPerDayHTML() const
{
    // The day texts have lost their own line breaks in plainDayText, so each <br> ends a day; the
    // last line has one too.
    return PartsPerDay().replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
}

// Answers token 8201 with the names of the officials whose Func equals the first parameter, joined
// by the second; other tokens go to the base class. Entries without a person are left out, and no
// match gives an empty text.
void THvkKobuTournamentData::Evaluate(TBasicInformationEvaluation *Evaluation)
{
    if (Evaluation->Token() != 8201) {
        THTMLInformationSource::Evaluate(Evaluation);
        return;
    }
    const QString function = Evaluation->GetParam(1)->GetAsString();
    const QString separator = Evaluation->GetParam(2)->GetAsString();
    QString names;
    bool first = true;
    for (int i = 0; i < fOfficials->Count(); ++i) {
        const THvkKobuOfficialsEntry *entry = fOfficials->GetItems(i);
        const THvkJSONPerson *person = entry->Person();
        if (!person || entry->Func != function)
            continue;
        // Depends on a flag and not on the index, because skipped entries must not leave a
        // separator behind.
        if (!first)
            names += separator;
        // The result is set as HTML, so characters such as "&" and "<" in a name have to be
        // escaped.
        names += EscapeHTMLText(person->GetName());
        first = false;
    }
    Evaluation->Value()->SetAsHTML(names);
}

TMergableHTML *THvkKobuTournamentData::GetHTMLTemplate(const QString &)
{
    // The form is parsed on first use and kept, so the HTML from the settings is not read again
    // while fPartForm is set. Filling a local object first means that an exception from loading
    // leaves no half-built form behind.
    if (!fPartForm) {
        auto form = std::make_unique<TMergableHTML>(&HTMLInformationFactory());
        form->LoadFromString(fSettings->FormPart()->HTML);
        fPartForm = std::move(form);
    }
    return fPartForm.get();
}

// Returns one more than the highest part number and stores it in NextNumber. Gaps are not filled:
// 1, 2 and 5 give 6, and no parts give 1.
int THvkKobuTournamentData::GetNextNumber()
{
    NextNumber = 1;
    for (int i = 0; i < fParts->Count(); ++i) {
        const int number = fParts->GetItems(i)->Number();
        // At the largest int the number stays put, since adding 1 would overflow.
        if (number >= NextNumber)
            NextNumber = number == std::numeric_limits<int>::max() ? number : number + 1;
    }
    return NextNumber;
}

QObject *THvkKobuTournamentData::TournamentPartsObject() const
{
    return fParts;
}

// Replaces and deletes the former fees, so pointers to them end here. A null value changes
// nothing: the show is never left without fees.
void THvkKobuTournamentData::SetTournamentFees(std::unique_ptr<THvkKobuTournamentFees> aValue)
{
    if (!aValue || aValue.get() == fFees)
        return;
    delete fFees;
    fFees = aValue.release();
    fFees->setParent(this);
    fFees->SetTournament(this);
}

// The configured limit, never below 0: a missing entry gives 0, and a value of -5 is raised to 0.
double THvkKobuTournamentData::MaxZusatzgebuehr() const
{
    const TKOBUModelValueObject *value =
        fSettings->Configs()->TryByName(KOBUConfigName::Zusatzgebuehr);
    if (!value)
        return 0;
    return std::max(0.0, KOBUText::TextToFloatDef(value->Value, 0));
}

QObject *THvkKobuTournamentData::OfficialsObject() const
{
    return fOfficials;
}

QObject *THvkKobuTournamentData::TournamentFeesObject() const
{
    return fFees;
}

void THvkKobuTournamentData::SetTournamentFeesObject(QObject *aValue)
{
    auto *fees = qobject_cast<THvkKobuTournamentFees *>(aValue);
    if (!fees)
        throw EKOBUError(QStringLiteral("falscher Typ"));
    // The cast comes first, so null raises the error too. The fees already held must not get a
    // second owner, hence the comparison before the unique_ptr is made.
    if (fees != fFees)
        SetTournamentFees(std::unique_ptr<THvkKobuTournamentFees>(fees));
}

QObject *THvkKobuTournamentData::SettingsObject() const
{
    return fSettings;
}

QObject *THvkKobuTournamentData::QualiLookupObject() const
{
    return fQualiLookup;
}

QString THvkKobuTournamentData::GetKey() const
{
    if (const auto *version = qobject_cast<const TKOBUModelProjectVersion *>(MasterModel()))
        return version->GetKey();
    // Placeholder for a show whose master is no project version.
    return QStringLiteral("????");
}

// ---- definition -----------------------------------------------------------------------

bool THvkKobuTournamentPartDef::WithOutLicenceAllowed() const
{
    return Leistungsklassen.contains(QStringLiteral("ohne"));
}

// ---- catalogue ------------------------------------------------------------------------

namespace {

// Marked as not returning, so callers may go on as if the key were new.
[[noreturn]] void duplicateError(const QString &aTemplateID)
{
    throw EKOBUError(QStringLiteral("Duplicates not allowed: ") + aTemplateID);
}

// A proposed amount in whole cents.
std::optional<double> roundedProposal(std::optional<double> aAmount)
{
    // An absent proposal stays absent; it must not become 0, which would count as a proposed fee.
    if (aAmount)
        return KOBUText::RoundMoney(*aAmount);
    return std::nullopt;
}

} // namespace

THvkKobuTournamentPartDefCatalog::THvkKobuTournamentPartDefCatalog(TKOBUModelBase *aMasterModel)
    : TKOBUModelBase(aMasterModel)
    , fDefs(new THvkKobuTournamentPartDefList(this, this))
{}

THvkKobuTournamentPartDefCatalog::~THvkKobuTournamentPartDefCatalog() = default;

// Stamps the project version that holds the show with the current time; a show without a version
// has nothing to stamp.
void THvkKobuTournamentData::BeforeLocalSave()
{
    if (auto *version = qobject_cast<TKOBUModelProjectVersion *>(MasterModel()))
        version->Time = DateTimeNow();
}

// Refills one shared object from DatesAsString on every call, so callers all see the same days
// object. Changes made to it are not written back to DatesAsString here.
THvkKobuTournamentdays *THvkKobuTournamentData::TournamentDays() const
{
    fDays->SetAsStorageString(DatesAsString);
    return fDays;
}

TDateTime THvkKobuTournamentData::CatalogDate() const
{
    const TDateTime start = StartOfT();
    // A show without a start date falls back to today.
    return start != 0 ? DateOf(start) : DateToday();
}

THvkKobuTournamentPartDefCatalog *THvkKobuTournamentData::Catalog() const
{
    if (auto *version = qobject_cast<TKOBUModelProjectVersion *>(MasterModel()))
        return version->Catalog();
    return nullptr;
}

QString THvkKobuTournamentPartDefCatalog::GetKey() const
{
    // A ValidFrom of 1 January 2024 gives "CAT2024-01-01".
    return QStringLiteral("CAT") + FormatDateTime(QStringLiteral("yyyy-mm-dd"), ValidFrom);
}

void THvkKobuTournamentPartDefCatalog::SetAsJSON(const QJsonValue &Value)
{
    const QJsonValue defs = Value.toObject().value(QStringLiteral("defs"));
    if (!Value.isObject() || !defs.isArray())
        throw EKOBUError(QStringLiteral("Keine Daten für Prüfungskatalog vorhanden!"));

    // Everything is read aside and taken over last, so a failing read keeps the catalogue
    // as it was; the catalogue's own values go through a stand-in.
    THvkKobuTournamentPartDefCatalog values;
    // The qualified call goes to the generic reader directly; a plain SetAsJSON would enter this
    // override again.
    values.TKOBUModelBase::SetAsJSON(Value);
    auto list = std::make_unique<THvkKobuTournamentPartDefList>(this);
    QHash<QString, THvkKobuTournamentPartDef *> byTemplateID;
    for (const QJsonValue &element : defs.toArray()) {
        auto def = std::make_unique<THvkKobuTournamentPartDef>();
        def->SetAsJSON(JSONAsObject(element));
        // An empty TemplateID counts as a key as well, so two definitions without one are refused.
        if (byTemplateID.contains(def->TemplateID))
            duplicateError(def->TemplateID);
        // The pointer stays valid after the move below, which passes on ownership but does not
        // relocate the definition.
        byTemplateID.insert(def->TemplateID, def.get());
        list->AddItem(std::move(def));
    }

    Name = values.Name;
    ValidFrom = values.ValidFrom;
    Version = values.Version;
    PriceTableID = values.PriceTableID;
    // Unlike the other values, an empty ErrorState does not overwrite the present one.
    if (!values.ErrorState.isEmpty())
        ErrorState = values.ErrorState;
    // Frees the old definitions with their list. Pointers from DefByKey or Select become invalid,
    // and so do the old hash entries until the last line replaces them.
    delete fDefs;
    list->setParent(this);
    fDefs = list.release();
    fByTemplateID = std::move(byTemplateID);
}

void THvkKobuTournamentPartDefCatalog::WriteMoreJSON(TJSONTextWriter &aWriter) const
{
    aWriter.Key(QStringLiteral("defs"));
    fDefs->WriteJSON(aWriter);
}

// Takes over aPart, which must not be null, and returns its index in the list. The hash keeps the
// TemplateID as it is at this moment; a later change of it would not be found by DefByKey.
int THvkKobuTournamentPartDefCatalog::Add(std::unique_ptr<THvkKobuTournamentPartDef> aPart)
{
    if (fByTemplateID.contains(aPart->TemplateID))
        duplicateError(aPart->TemplateID);
    // aPart is empty after the move, so the hash entry needs the pointer taken beforehand.
    THvkKobuTournamentPartDef *part = aPart.get();
    const int index = fDefs->AddItem(std::move(aPart));
    fByTemplateID.insert(part->TemplateID, part);
    return index;
}

// Looks for aPrKey as TemplateID first. Only then does it count as a Pruefungssschluessel, and
// only among WBO definitions, where the first in list order wins. Returns null when neither fits.
THvkKobuTournamentPartDef *THvkKobuTournamentPartDefCatalog::DefByKey(const QString &aPrKey) const
{
    if (THvkKobuTournamentPartDef *def = fByTemplateID.value(aPrKey))
        return def;
    for (int i = 0; i < fDefs->Count(); ++i) {
        THvkKobuTournamentPartDef *def = fDefs->Item(i);
        if (def->LPWB == TLPO2008Type::lpo2008WBO && def->Pruefungssschluessel == aPrKey)
            return def;
    }
    return nullptr;
}

// Fills aDefList, cleared first, with the definitions that pass every filter, in catalogue order.
// An empty text, lpo2008Old as type and lpo2008ptUnknown as aTyp each switch their filter off. The
// catalogue keeps ownership of the results.
void THvkKobuTournamentPartDefCatalog::Select(QList<THvkKobuTournamentPartDef *> &aDefList,
                                              TLPO2008Type aLPWBType, const QString &aDIS,
                                              const QString &aKlasse, const QString &aText,
                                              TLPO2008TPTyp aTyp) const
{
    aDefList.clear();
    // Doubled and trailing blanks make no words: a view filtering on every key would
    // otherwise lose every definition at "dressur ".
    QStringList words;
    for (const QString &word : aText.split(u' ', Qt::SkipEmptyParts))
        words.append(KOBUText::Lower(word));
    for (int i = 0; i < fDefs->Count(); ++i) {
        THvkKobuTournamentPartDef *def = fDefs->Item(i);
        if (aLPWBType != TLPO2008Type::lpo2008Old && def->LPWB != aLPWBType)
            continue;
        if (!aDIS.isEmpty() && def->Disziplin != aDIS)
            continue;
        if (!aKlasse.isEmpty() && def->Klasse != aKlasse)
            continue;
        if (aTyp != TLPO2008TPTyp::lpo2008ptUnknown && def->TPTyp != aTyp)
            continue;
        if (!words.isEmpty()) {
            // The blanks keep a word from matching across two fields. Each word may match anywhere
            // and in any order: "spring m" needs both "spring" and "m" somewhere in the text.
            const QString text = KOBUText::Lower(def->Bezeichnung1 + u' ' + def->Bezeichnung2 +
                                                 u' ' + def->Richtverfahren);
            const bool all = std::all_of(words.cbegin(), words.cend(),
                                         [&](const QString &w) { return text.contains(w); });
            if (!all)
                continue;
        }
        aDefList.append(def);
    }
}

// Looks up the first price row that fits and corrects the fees by reference. The returned text
// names the correction, is empty when no fee was corrected, and says "Keinen Eintrag gefunden"
// when no row fits; the fees and Geld are then untouched.
QString THvkKobuTournamentPartDefCatalog::RecalcStartNenngeld(
    TLPO2008Type LPO2008, const QString &KlasseStars, TLPO2008TPTyp lpo2008ptyp,
    TTCParticipationType e_m, double &Geld, bool OnlyEinsatz, double &ANennGeld, double &AStartGeld,
    double &StartgeldOnlyEinsatz) const
{
    using KOBUText::MoneyCents;
    using KOBUText::SameMoney;
    // Amounts are compared in whole cents, so rounding noise in the doubles cannot push a value
    // across a row's limits, which both belong to the row.
    const qint64 geld = MoneyCents(Geld);
    // The closing ";" marks the end of an entry: "M;" is not found in "M*;S;", although a bare "M"
    // would be.
    const QString klasse = KlasseStars + u';';
    for (int i = 0; i < fPriceTable.Count(); ++i) {
        const TPriceTableEntry e = fPriceTable.GetEntry(i);
        // A definition without class and stars (";") matches every row of its kind.
        if (e.LPO2008 != LPO2008 || !(e.KlasseStars + u';').contains(klasse) ||
            !e.lpo2008ptyp.Contains(int(lpo2008ptyp)) || !e.e_m.Contains(int(e_m)) ||
            geld < MoneyCents(e.Geldfrom) || geld > MoneyCents(e.Geldto))
            continue;

        QString result;
        // Has to come before the proposals, which are computed from Geld: a fixed amount in the
        // row replaces the caller's value first.
        if (e.GeldProposal > 0)
            Geld = KOBUText::RoundMoney(e.GeldProposal);
        const std::optional<double> einsatz = roundedProposal(e.EinsatzProposal(Geld));
        const std::optional<double> nenngeld = roundedProposal(e.NenngeldProposal(Geld));
        const std::optional<double> startgeld = roundedProposal(e.StartgeldProposal(Geld));
        if (!e.SNAllowed || OnlyEinsatz) {
            // One fee only: the Einsatz.
            if (einsatz && (!SameMoney(*einsatz, ANennGeld) || MoneyCents(AStartGeld) != 0)) {
                ANennGeld = *einsatz;
                result = QStringLiteral("Einsatz korrigiert");
            }
            // Reports the Startgeld separately when only the Einsatz is charged by request;
            // otherwise, or without a proposal, it is 0.
            StartgeldOnlyEinsatz = OnlyEinsatz && startgeld ? *startgeld : 0;
            AStartGeld = 0;
        } else {
            // A fee without a proposal, or one equal to it in money terms, keeps the caller's
            // value and triggers no message.
            if (nenngeld && !SameMoney(*nenngeld, ANennGeld)) {
                ANennGeld = *nenngeld;
                result = QStringLiteral("Nenngeld/Startgeld korrigiert");
            }
            if (startgeld && !SameMoney(*startgeld, AStartGeld)) {
                AStartGeld = *startgeld;
                result = QStringLiteral("Nenngeld/Startgeld korrigiert");
            }
        }
        return result;
    }
    return QStringLiteral("Keinen Eintrag gefunden");
}
