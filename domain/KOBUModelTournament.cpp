#include "KOBUModelTournament.h"

#include "KOBUDateFormat.h"
#include "KOBUError.h"
#include "KOBUModelFeesOfficials.h"
#include "KOBUModelProjectVersions.h"
#include "KOBUModelSettings.h"
#include "KOBUModelTournamentParts.h"
#include "KOBUText.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <limits>

THvkKobuTournamentData::THvkKobuTournamentData(TKOBUModelBase *aMaster)
    : TKOBUModelBase(aMaster)
    , fDays(new THvkKobuTournamentdays(this))
    , fParts(new THvkKobuTournamentPartsData(this, this))
    , fOfficials(new THvkKobuOfficials(this))
    , fQualiLookup(new TKOBUOfficialsLookup(this))
    , fSettings(new TKOBUModelTournamentSettings(this))
    , fFees(new THvkKobuTournamentFees(this))
{
    fSettings->setParent(this);
    fFees->setParent(this);
}

THvkKobuTournamentData::~THvkKobuTournamentData() = default;

int THvkKobuTournamentData::GetNextNumber()
{
    NextNumber = 1;
    for (int i = 0; i < fParts->Count(); ++i) {
        const int number = fParts->GetItems(i)->Number();
        if (number >= NextNumber)
            NextNumber = number == std::numeric_limits<int>::max() ? number : number + 1;
    }
    return NextNumber;
}

QObject *THvkKobuTournamentData::TournamentPartsObject() const
{
    return fParts;
}

void THvkKobuTournamentData::SetTournamentFees(std::unique_ptr<THvkKobuTournamentFees> aValue)
{
    if (!aValue || aValue.get() == fFees)
        return;
    delete fFees;
    fFees = aValue.release();
    fFees->setParent(this);
    fFees->SetTournament(this);
}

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
    return QStringLiteral("????");
}

// ---- definition -----------------------------------------------------------------------

bool THvkKobuTournamentPartDef::WithOutLicenceAllowed() const
{
    return Leistungsklassen.contains(QStringLiteral("ohne"));
}

// ---- catalogue ------------------------------------------------------------------------

namespace {

[[noreturn]] void duplicateError(const QString &aTemplateID)
{
    throw EKOBUError(QStringLiteral("Duplicates not allowed: ") + aTemplateID);
}

// A proposed amount in whole cents.
std::optional<double> roundedProposal(std::optional<double> aAmount)
{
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

void THvkKobuTournamentData::BeforeLocalSave()
{
    if (auto *version = qobject_cast<TKOBUModelProjectVersion *>(MasterModel()))
        version->Time = DateTimeNow();
}

THvkKobuTournamentdays *THvkKobuTournamentData::TournamentDays() const
{
    fDays->SetAsStorageString(DatesAsString);
    return fDays;
}

TDateTime THvkKobuTournamentData::CatalogDate() const
{
    const TDateTime start = StartOfT();
    return start != 0 ? DateOf(start) : DateToday();
}

THvkKobuTournamentPartDefCatalog *THvkKobuTournamentData::Catalog() const
{
    if (const auto *version = qobject_cast<const TKOBUModelProjectVersion *>(MasterModel()))
        return version->Catalog();
    return nullptr;
}

QString THvkKobuTournamentPartDefCatalog::GetKey() const
{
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
    values.TKOBUModelBase::SetAsJSON(Value);
    auto list = std::make_unique<THvkKobuTournamentPartDefList>(this);
    QHash<QString, THvkKobuTournamentPartDef *> byTemplateID;
    for (const QJsonValue &element : defs.toArray()) {
        auto def = std::make_unique<THvkKobuTournamentPartDef>();
        def->SetAsJSON(JSONAsObject(element));
        if (byTemplateID.contains(def->TemplateID))
            duplicateError(def->TemplateID);
        byTemplateID.insert(def->TemplateID, def.get());
        list->AddItem(std::move(def));
    }

    Name = values.Name;
    ValidFrom = values.ValidFrom;
    Version = values.Version;
    PriceTableID = values.PriceTableID;
    if (!values.ErrorState.isEmpty())
        ErrorState = values.ErrorState;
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

int THvkKobuTournamentPartDefCatalog::Add(std::unique_ptr<THvkKobuTournamentPartDef> aPart)
{
    if (fByTemplateID.contains(aPart->TemplateID))
        duplicateError(aPart->TemplateID);
    THvkKobuTournamentPartDef *part = aPart.get();
    const int index = fDefs->AddItem(std::move(aPart));
    fByTemplateID.insert(part->TemplateID, part);
    return index;
}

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

QString THvkKobuTournamentPartDefCatalog::RecalcStartNenngeld(
    TLPO2008Type LPO2008, const QString &KlasseStars, TLPO2008TPTyp lpo2008ptyp,
    TTCParticipationType e_m, double &Geld, bool OnlyEinsatz, double &ANennGeld, double &AStartGeld,
    double &StartgeldOnlyEinsatz) const
{
    using KOBUText::MoneyCents;
    using KOBUText::SameMoney;
    const qint64 geld = MoneyCents(Geld);
    const QString klasse = KlasseStars + u';';
    for (int i = 0; i < fPriceTable.Count(); ++i) {
        const TPriceTableEntry e = fPriceTable.GetEntry(i);
        // A definition without class and stars (";") matches every row of its kind.
        if (e.LPO2008 != LPO2008 || !(e.KlasseStars + u';').contains(klasse) ||
            !e.lpo2008ptyp.Contains(int(lpo2008ptyp)) || !e.e_m.Contains(int(e_m)) ||
            geld < MoneyCents(e.Geldfrom) || geld > MoneyCents(e.Geldto))
            continue;

        QString result;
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
            StartgeldOnlyEinsatz = OnlyEinsatz && startgeld ? *startgeld : 0;
            AStartGeld = 0;
        } else {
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
