/*
 * Checks a show for missing or inconsistent data and returns the problems as a list of German
 * findings. CheckShow runs one check function per report area; each reads the show's models and
 * hands its findings to a shared TCollector, which groups them by area. The list is put together
 * at the end in the order of KOBUShowCheckArea::All, so the order of the check calls does not
 * shape the report. Competitions take the longest path: rules without a catalogue come first, then
 * those against the catalogue entry, then the price table, which is worked out on a throwaway
 * copy. Amounts are compared through MoneyCents, not as raw doubles.
 */
#include "KOBUShowCheck.h"

#include "HvkJSONObjects.h"
#include "HvkUtilKobuDates.h"
#include "KOBUBankCheck.h"
#include "KOBUDateFormat.h"
#include "KOBUError.h"
#include "KOBUModelFeesOfficials.h"
#include "KOBUModelText.h"
#include "KOBUModelTournament.h"
#include "KOBUModelTournamentDays.h"
#include "KOBUModelTournamentParts.h"
#include "KOBUText.h"

#include <QHash>
#include <QRegularExpression>

using KOBUText::MoneyCents;

namespace {

using Area = TKOBUFindingPlace;

// A date that cannot be formatted becomes "?", so the finding that mentions it is still reported
// instead of the whole check ending in an exception.
QString dateText(TDateTime aValue)
{
    try {
        return FormatDateTime(QString::fromUtf16(KOBUShortDateFormat), aValue);
    } catch (const EKOBUError &) {
        return QStringLiteral("?");
    }
}

QString money(double aValue)
{
    return KOBUText::MoneyText(aValue) + QStringLiteral(" €");
}

QString quoted(const QString &aText)
{
    return QStringLiteral("„") + aText + QStringLiteral("“");
}

// Whether an HTML text shows nothing but blanks.
bool isBlankHtml(const QString &aHtml)
{
    // Tags are dropped whatever they are, so a text such as "<p>&nbsp;</p>" is blank, and so is
    // one that holds only an image tag. Static, so the pattern is built once.
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    QString plain = aHtml;
    plain.remove(tags);
    plain.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    plain.replace(QChar(0x00A0), u' ');
    return plain.trimmed().isEmpty();
}

// A contact of no kind yet: the views offer the type chooser for it.
bool isKindless(const TKOBUModelWithContexts *aContact)
{
    // The comparison is with the exact class, not with its descendants: an object whose own
    // meta-object is that of a subclass has a kind. Null counts as kindless too, which lets
    // callers use the contact freely once this returns false.
    return !aContact || aContact->metaObject() == &TKOBUModelWithContexts::staticMetaObject;
}

// An official counts as judge when the function names one, or is the federation's
// function code 1 (the judges' rows of the qualification table).
bool isJudge(const THvkKobuOfficialsEntry &aEntry)
{
    // The word is searched anywhere and in any case, so "Springrichter" matches; the code must be
    // the whole trimmed text, so "10" does not.
    const QString func = aEntry.Func.trimmed();
    return func.contains(QStringLiteral("richter"), Qt::CaseInsensitive) || func == u"1";
}

// Gathers findings per area while the checks run. It holds only a reference to the show, which
// must outlive it, and uses it as the model of general findings.
class TCollector
{
public:
    explicit TCollector(THvkKobuTournamentData &aShow)
        : fShow(aShow)
    {}

    void add(const QString &aArea, TKOBUFindingSeverity aSeverity, const QString &aText,
             TKOBUFindingPlace aPlace, TKOBUModelBase *aModel, int aPartNumber = 0)
    {
        TKOBUShowFinding finding;
        finding.Severity = aSeverity;
        finding.Area = aArea;
        finding.Text = aText;
        finding.Place = aPlace;
        finding.Model = aModel;
        finding.PartNumber = aPartNumber;
        fByArea[aArea].append(finding);
    }
    void general(const QString &aText)
    {
        add(KOBUShowCheckArea::General, TKOBUFindingSeverity::Fehler, aText, Area::General, &fShow);
    }

    QList<TKOBUShowFinding> inReportOrder() const
    {
        QList<TKOBUShowFinding> all;
        // Only areas listed in All() are read back; an area without findings yields an empty list
        // and adds nothing. Within an area the order of the add calls is kept.
        for (const QString &area : KOBUShowCheckArea::All())
            all += fByArea.value(area);
        return all;
    }

private:
    THvkKobuTournamentData &fShow;
    QHash<QString, QList<TKOBUShowFinding>> fByArea;
};

void checkGeneral(THvkKobuTournamentData &aShow, TCollector &aOut)
{
    const THvkKobuTournamentdays *days = aShow.TournamentDays();
    // Both dates are cut to whole days here and below, so a closing time in the evening of the
    // first day does not count as later than that day. 0 stands for no date.
    const TDateTime first = DateOf(days->TheStart());
    if (days->Days() == 0)
        aOut.general(QStringLiteral("Keine Veranstaltungstage angegeben."));
    if (aShow.VANummer.trimmed().isEmpty())
        aOut.general(QStringLiteral("Keine VA-Nummer angegeben."));

    // At most one finding comes out of this chain. A date after the first day is reported as such
    // and not as out of range as well; without a first day there is nothing to measure the closing
    // date against.
    const TDateTime closing = DateOf(aShow.Nennschluss);
    if (closing == 0) {
        aOut.general(QStringLiteral("Kein Nennschluss angegeben."));
    } else if (first != 0 && closing > first) {
        aOut.general(QStringLiteral("Nennschluss %1 liegt nach dem ersten Veranstaltungstag (%2).")
                         .arg(dateText(closing), dateText(first)));
    } else if (first != 0) {
        TDateTime min = 0;
        TDateTime max = 0;
        KobuClosingDateBounds(first, aShow.LateEntry, min, max);
        // The closing date is not after the first day here, so the upper bound can only be broken
        // without late entries. With a first day of 100 the range is then 72 to 95, and 97 is
        // reported.
        if (closing < min || closing > max)
            aOut.general(
                QStringLiteral("Nennschluss %1 liegt außerhalb des gültigen Bereichs (%2 bis %3).")
                    .arg(dateText(closing), dateText(min), dateText(max)));
    }

    const THvkJSONAddressData *venue = aShow.Veranstaltungsort();
    if (venue->Strasse.trimmed().isEmpty())
        aOut.general(QStringLiteral("Veranstaltungsort ohne Straße."));
    if (venue->Ort.trimmed().isEmpty())
        aOut.general(QStringLiteral("Veranstaltungsort ohne Ort."));
}

void checkAccount(const QString &aOwner, const THvkJSONAccountData *aAccount,
                  TKOBUFindingPlace aPlace, TKOBUModelBase *aModel, TCollector &aOut)
{
    // A missing account or an empty IBAN is no finding; only an IBAN that was entered is checked.
    // CheckIban answers with the complaint, or with an empty text if it has none.
    if (!aAccount || aAccount->IBAN.trimmed().isEmpty())
        return;
    const QString complaint = KOBUBankCheck::CheckIban(aAccount->IBAN);
    if (!complaint.isEmpty())
        aOut.add(KOBUShowCheckArea::Addresses, TKOBUFindingSeverity::Fehler,
                 aOwner + QStringLiteral(": IBAN ") + aAccount->IBAN.trimmed() +
                     QStringLiteral(" — ") + complaint,
                 aPlace, aModel);
}

void checkContact(const QString &aTitle, TKOBUModelWithContexts *aContact, TKOBUFindingPlace aPlace,
                  TCollector &aOut)
{
    if (isKindless(aContact)) {
        aOut.add(KOBUShowCheckArea::Addresses, TKOBUFindingSeverity::Fehler,
                 aTitle + QStringLiteral(": keine Art der Adresse gewählt (Person, Verein oder "
                                         "Firma)."),
                 aPlace, aContact);
        // Must come before the lines below, since the contact may be null here. The finding then
        // carries a null model, and its place alone tells where to fix it.
        return;
    }
    if (aContact->GetName().trimmed().isEmpty())
        aOut.add(KOBUShowCheckArea::Addresses, TKOBUFindingSeverity::Fehler,
                 aTitle + QStringLiteral(": kein Name angegeben."), aPlace, aContact);
    checkAccount(aTitle, aContact->Account(), aPlace, aContact, aOut);
}

void checkAddresses(THvkKobuTournamentData &aShow, TCollector &aOut)
{
    checkContact(QStringLiteral("Nennungen"), aShow.Nennung(), Area::Entries, aOut);
    checkContact(QStringLiteral("Rechnung"), aShow.Rechnung(), Area::Billing, aOut);
    // Listed among the addresses, but edited with the general data, hence the different area and
    // place.
    checkAccount(QStringLiteral("NeOn-Konto"), aShow.NeOnKonto(), Area::General, &aShow, aOut);
}

void checkTexts(THvkKobuTournamentData &aShow, TCollector &aOut)
{
    const std::pair<const char *, TKOBUModelText *> texts[] = {
        {"Besondere Bestimmungen", aShow.BesBestimmungen()},
        {"Teilnehmerkreis", aShow.Teilnehmerkreis()},
        {"Beschaffenheit Plätze", aShow.BeschaffenheitPlatz()}};
    for (const auto &[title, text] : texts) {
        // A blank text is only a hint, unlike the missing data in the other areas.
        if (isBlankHtml(text->myText()))
            aOut.add(KOBUShowCheckArea::Texts, TKOBUFindingSeverity::Hinweis,
                     QString::fromUtf8(title) + QStringLiteral(": kein Text angegeben."),
                     Area::Text, text);
    }
}

void checkFees(THvkKobuTournamentData &aShow, TCollector &aOut)
{
    const THvkKobuTournamentFees *fees = aShow.TournamentFees();
    for (int i = 0; i < fees->Count(); ++i) {
        const THvkKobuTournamentFee *fee = fees->GetItems(i);
        const QString name = fee->Text.trimmed();
        if (name.isEmpty())
            aOut.add(KOBUShowCheckArea::Fees, TKOBUFindingSeverity::Fehler,
                     QStringLiteral("Gebühr %1 ohne Bezeichnung (Betrag %2).")
                         .arg(i + 1)
                         .arg(money(fee->Amount)),
                     Area::Fees, &aShow);
        // Independent of the name check: a fee with neither name nor amount gives two findings,
        // and the second falls back on the position, counted from 1, to identify it.
        if (MoneyCents(fee->Amount) == 0)
            aOut.add(KOBUShowCheckArea::Fees, TKOBUFindingSeverity::Fehler,
                     (name.isEmpty() ? QStringLiteral("Gebühr %1").arg(i + 1)
                                     : QStringLiteral("Gebühr ") + quoted(name)) +
                         QStringLiteral(" ohne Betrag."),
                     Area::Fees, &aShow);
    }
}

// The fee rules of one competition, run on a copy that has the show as master but is not
// one of its competitions.
void checkFeesOfPart(THvkKobuTournamentData &aShow, THvkKobuTournamentPartData &aPart,
                     const QString &aPrefix, TCollector &aOut)
{
    const auto add = [&](TKOBUFindingSeverity aSeverity, const QString &aText) {
        aOut.add(KOBUShowCheckArea::Parts, aSeverity, aPrefix + aText, Area::Part, &aPart,
                 aPart.Number());
    };
    // The result is taken as the permitted contribution for this prize money. If 50 was entered
    // and 40 comes back, the finding reads 50 as entered and 40 as allowed.
    const double sockel = aPart.CheckSockelBertrag(aPart.Sockelbetrag, aPart.Geld);
    if (MoneyCents(sockel) != MoneyCents(aPart.Sockelbetrag))
        add(TKOBUFindingSeverity::Fehler, QStringLiteral("Organisationsbeitrag %1 — erlaubt %2")
                                              .arg(money(aPart.Sockelbetrag), money(sockel)));

    // UpdatePrices writes the prices into the object it is called on. Working on a copy keeps the
    // entered fees intact, and they are needed below for the comparison.
    THvkKobuTournamentPartData copy;
    copy.SetAsJSON(aPart.GetAsJSON());
    copy.SetMasterModel(&aShow);
    // The contribution goes in as entered, even if it was just reported as not permitted, so the
    // table prices belong to the values the competition really holds.
    const QString answer = copy.UpdatePrices(aPart.Geld, aPart.Sockelbetrag, aPart.OnlyEinsatz,
                                             aPart.GeldNichtAusgezahlt, aPart.HasLateEntry);
    // The missing table row is recognised by the wording of the answer. If that message changes in
    // UpdatePrices, this test must change with it, or the copy's fees would be compared although
    // no row was found.
    if (answer.startsWith(QStringLiteral("Keinen Eintrag gefunden"))) {
        add(TKOBUFindingSeverity::Hinweis, QStringLiteral("kein passender Eintrag in der "
                                                          "Preistabelle."));
        return;
    }
    // With no Startgeld on either side the remaining fee is called Einsatz. If just one side has a
    // Startgeld, the wording stays Nenngeld and the difference is reported separately below.
    const bool einsatzOnly = MoneyCents(copy.Startgeld) == 0 && MoneyCents(aPart.Startgeld) == 0;
    if (MoneyCents(copy.NennGeld) != MoneyCents(aPart.NennGeld))
        add(TKOBUFindingSeverity::Fehler,
            (einsatzOnly ? QStringLiteral("Einsatz %1 — laut Preistabelle %2")
                         : QStringLiteral("Nenngeld %1 — laut Preistabelle %2"))
                .arg(money(aPart.NennGeld), money(copy.NennGeld)));
    if (MoneyCents(copy.Startgeld) != MoneyCents(aPart.Startgeld))
        add(TKOBUFindingSeverity::Fehler, QStringLiteral("Startgeld %1 — laut Preistabelle %2")
                                              .arg(money(aPart.Startgeld), money(copy.Startgeld)));
}

void checkPart(THvkKobuTournamentData &aShow, THvkKobuTournamentPartData &aPart, bool aWithCatalog,
               TCollector &aOut)
{
    const QString prefix = QStringLiteral("Prüfung %1: ").arg(aPart.Number());
    const auto add = [&](TKOBUFindingSeverity aSeverity, const QString &aText) {
        aOut.add(KOBUShowCheckArea::Parts, aSeverity, prefix + aText, Area::Part, &aPart,
                 aPart.Number());
    };

    if (aPart.Bezeichnung1.trimmed().isEmpty())
        add(TKOBUFindingSeverity::Fehler, QStringLiteral("keine Bezeichnung angegeben."));

    const THvkKobuTournamentdays *days = aShow.TournamentDays();
    // TDay counts from 1 and GetDay from 0, so day 3 is read with GetDay(2). The tests for 0 and
    // SlotCount come first and keep the index within the slots. A slot holding 0 is not a day of
    // the show.
    if (aPart.TDay <= 0)
        add(TKOBUFindingSeverity::Hinweis,
            QStringLiteral("nicht in die vorläufige Zeiteinteilung eingetragen."));
    else if (aPart.TDay > THvkKobuTournamentdays::SlotCount || days->GetDay(aPart.TDay - 1) == 0)
        add(TKOBUFindingSeverity::Fehler,
            QStringLiteral("Tag %1 ist kein Veranstaltungstag.").arg(aPart.TDay));

    if (aPart.SF == TVStartSeqType::sqtnormal && aPart.Startfolge().isEmpty())
        add(TKOBUFindingSeverity::Fehler,
            QStringLiteral("kein Buchstabe der generellen Startfolge (die Prüfung braucht eine "
                           "Nummer ab 1)."));

    // The rules above need no catalogue and run in any case. The missing catalogue itself is
    // reported once by checkParts, not per competition.
    if (!aWithCatalog)
        return;
    const THvkKobuTournamentPartDef *def = aPart.Template();
    if (!def) {
        add(TKOBUFindingSeverity::Fehler,
            QStringLiteral("Prüfung %1 ist im Prüfungskatalog vom %2 nicht enthalten.")
                .arg(quoted(aPart.TemplateID), dateText(aPart.Catalog()->ValidFrom)));
        // Without a catalogue entry there are no limits to compare with, and the code below
        // dereferences def.
        return;
    }

    // A MaxGeld of 0 or less means no upper limit, while the minimum still applies. With limits of
    // 150 and 500, both 150 and 500 pass; with 150 and 0, a prize of 100 is reported as
    // "mindestens" 150.
    const bool aboveMax = def->MaxGeld > 0 && MoneyCents(aPart.Geld) > MoneyCents(def->MaxGeld);
    if (aboveMax || MoneyCents(aPart.Geld) < MoneyCents(def->MinGeld)) {
        const QString range =
            def->MaxGeld > 0
                ? QStringLiteral("erlaubt %1 bis %2").arg(money(def->MinGeld), money(def->MaxGeld))
                : QStringLiteral("erlaubt mindestens %1").arg(money(def->MinGeld));
        add(TKOBUFindingSeverity::Fehler,
            QStringLiteral("Preisgeld %1 — %2").arg(money(aPart.Geld), range));
    }

    // Fees of other rules than LP are entered by hand; no table to compare with.
    if (def->LPWB == TLPO2008Type::lpo2008LPO)
        checkFeesOfPart(aShow, aPart, prefix, aOut);

    // Only a lower age than the catalogue's is reported; a stricter, higher one is accepted.
    if (aPart.MinAge < def->MinAgeReiter)
        add(TKOBUFindingSeverity::Fehler,
            QStringLiteral("Reiter ab %1 Jahren — laut Prüfungskatalog ab %2 Jahren")
                .arg(aPart.MinAge)
                .arg(def->MinAgeReiter));

    const QString required = aPart.MinHorseAge();
    const TKobuAgeRange allowed = KobuParseHorseAge(required);
    const TKobuAgeRange own = KobuParseHorseAge(aPart.PferdeAlter);
    // The competition's range must lie within the allowed one: for 4 to 6, an own range of 5 to 7
    // is reported and 4 to 5 is not. If either text yields no range, nothing is compared.
    if (allowed.Found && own.Found && (own.Min < allowed.Min || own.Max > allowed.Max))
        add(TKOBUFindingSeverity::Fehler, QStringLiteral("Pferdealter %1 — laut Prüfungskatalog %2")
                                              .arg(quoted(aPart.PferdeAlter), quoted(required)));
}

void checkParts(THvkKobuTournamentData &aShow, TCollector &aOut)
{
    const THvkKobuTournamentPartsData *parts = aShow.TournamentParts();
    if (parts->Count() == 0)
        return;
    const THvkKobuTournamentPartDefCatalog *catalog = aShow.Catalog();
    // An empty catalogue is treated like none; otherwise the competitions would be reported one by
    // one as not contained in it.
    const bool withCatalog = catalog && catalog->Count() > 0;
    if (!withCatalog)
        aOut.add(KOBUShowCheckArea::Parts, TKOBUFindingSeverity::Fehler,
                 QStringLiteral("Prüfungskatalog für %1 nicht gefunden.")
                     .arg(dateText(aShow.CatalogDate())),
                 Area::General, &aShow);

    QHash<int, int> seen;
    for (int i = 0; i < parts->Count(); ++i) {
        THvkKobuTournamentPartData *part = parts->GetItems(i);
        // A new number starts at 0, so the count reaches 2 at its second use. Three competitions
        // numbered 7 give one finding, attached to the second of them; all three still go through
        // checkPart.
        if (++seen[part->Number()] == 2)
            aOut.add(
                KOBUShowCheckArea::Parts, TKOBUFindingSeverity::Fehler,
                QStringLiteral("Prüfung %1: die Nummer ist mehrfach vergeben.").arg(part->Number()),
                Area::Part, part, part->Number());
        checkPart(aShow, *part, withCatalog, aOut);
    }
}

void checkOfficials(THvkKobuTournamentData &aShow, TCollector &aOut)
{
    const THvkKobuOfficials *officials = aShow.Officials();
    bool judge = false;
    for (int i = 0; i < officials->Count(); ++i) {
        const THvkKobuOfficialsEntry *entry = officials->GetItems(i);
        const QString func = entry->Func.trimmed().isEmpty()
                                 ? QStringLiteral("ohne Funktion")
                                 : QStringLiteral("Funktion ") + entry->Func.trimmed();
        if (!entry->EntryObject()) {
            aOut.add(KOBUShowCheckArea::Officials, TKOBUFindingSeverity::Fehler,
                     QStringLiteral("Eintrag %1 (%2) ohne Person.").arg(i + 1).arg(func),
                     Area::Officials, &aShow);
            // An entry without a person does not count as a judge, even if its function names one.
            continue;
        }
        // Entries whose object is not a person skip the name test. A first or a last name alone is
        // enough, and an entry without names can still count as the judge.
        if (const THvkJSONPerson *person = entry->Person();
            person && person->FirstName().trimmed().isEmpty() &&
            person->LastName().trimmed().isEmpty())
            aOut.add(KOBUShowCheckArea::Officials, TKOBUFindingSeverity::Fehler,
                     QStringLiteral("Eintrag %1 (%2) ohne Namen.").arg(i + 1).arg(func),
                     Area::Officials, &aShow);
        judge = judge || isJudge(*entry);
    }
    // Also reached with an empty list of officials, which is thus reported as lacking a judge.
    if (!judge)
        aOut.add(KOBUShowCheckArea::Officials, TKOBUFindingSeverity::Fehler,
                 QStringLiteral("Kein Richter angegeben."), Area::Officials, &aShow);
}

} // namespace

QString TKOBUShowFinding::SeverityText() const
{
    return Severity == TKOBUFindingSeverity::Fehler ? QStringLiteral("Fehler")
                                                    : QStringLiteral("Hinweis");
}

QString TKOBUShowFinding::AsLine() const
{
    return Area + QStringLiteral("; ") + SeverityText() + QStringLiteral("; ") + Text;
}

// Decides both the order and the content of the report: findings filed under an area missing here
// are collected but not returned.
QList<QString> KOBUShowCheckArea::All()
{
    return {General, Addresses, Texts, Fees, Parts, Officials};
}

QList<TKOBUShowFinding> CheckShow(THvkKobuTournamentData &aShow)
{
    TCollector out(aShow);
    checkGeneral(aShow, out);
    checkAddresses(aShow, out);
    checkTexts(aShow, out);
    checkFees(aShow, out);
    checkParts(aShow, out);
    checkOfficials(aShow, out);
    return out.inReportOrder();
}

QString KobuFindingCount(qsizetype aCount)
{
    return aCount == 1 ? QStringLiteral("1 Punkt") : QStringLiteral("%1 Punkte").arg(aCount);
}

// Subtracting from a TDateTime counts in days. For a first day of 100 the range is 72 to 95, or 93
// to 100 with late entries; both ends are allowed.
void KobuClosingDateBounds(TDateTime aFirstDay, bool aLateEntry, TDateTime &aMin, TDateTime &aMax)
{
    // Without this case a missing first day would give negative bounds instead of the 0 that
    // stands for none.
    if (aFirstDay == 0) {
        aMin = aMax = 0;
        return;
    }
    aMin = aLateEntry ? aFirstDay - 7 : aFirstDay - 28;
    aMax = aLateEntry ? aFirstDay : aFirstDay - 5;
}
