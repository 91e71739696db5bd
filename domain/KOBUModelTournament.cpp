#include "KOBUModelTournament.h"

#include "KOBUDateFormat.h"
#include "KOBUError.h"
#include "KOBUModelFeesOfficials.h"
#include "KOBUModelProjectVersions.h"
#include "KOBUModelSettings.h"
#include "KOBUText.h"

THvkKobuTournamentData::THvkKobuTournamentData(TKOBUModelBase *aMaster)
    : TKOBUModelBase(aMaster)
    , fDays(new THvkKobuTournamentdays(this))
    , fOfficials(new THvkKobuOfficials(this))
    , fQualiLookup(new TKOBUOfficialsLookup(this))
    , fSettings(new TKOBUModelTournamentSettings(this))
{
    fSettings->setParent(this);
}

THvkKobuTournamentData::~THvkKobuTournamentData() = default;

THvkKobuTournamentFees *THvkKobuTournamentData::TournamentFees() const
{
    if (!fFees) {
        auto *self = const_cast<THvkKobuTournamentData *>(this);
        fFees = new THvkKobuTournamentFees(self);
        fFees->setParent(self);
    }
    return fFees;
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
    return TournamentFees();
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
