/*
 * Turns an opened show into the modules that present it: header, officials, texts, contacts, fees
 * and competitions. CreateSubModules drives this: it releases the previous build, reaches the show
 * through the version model under the empty key and hands the show, or a piece of it, to each new
 * sub module. The competitions overview is filled with one module per competition, then subscribes
 * to the show and forwards its notifications. Titles made from show or competition data are
 * composed on request, so they follow later changes without a rebuild. Before the first build, and
 * without a show, the sub module fields are null.
 */
#include "KOBUModuleVersions.h"

#include "HvkJSONObjects.h"
#include "KOBUModelProjectVersions.h"
#include "KOBUModelText.h"
#include "KOBUModelTournament.h"
#include "KOBUModelTournamentParts.h"
#include "KOBUModuleFees.h"
#include "KOBUModuleObjWContext.h"
#include "KOBUModuleText.h"

namespace {

const TKOBUContextTypes kEntriesContexts{TKOBUContextType::vctAddress, TKOBUContextType::vctEMail,
                                         TKOBUContextType::vctTelefon, TKOBUContextType::vctFax,
                                         TKOBUContextType::vctWWW};
const TKOBUContextTypes kBillingContexts{TKOBUContextType::vctAddress, TKOBUContextType::vctEMail};
const TKOBUContextTypes kAdministratorContexts{TKOBUContextType::vctEMail,
                                               TKOBUContextType::vctTelefon};

} // namespace

// ---- the version module

TKOBUModuleTournamentVersion::~TKOBUModuleTournamentVersion()
{
    // Only the sub modules: the show belongs to the version model.
    releaseSubModules();
}

void TKOBUModuleTournamentVersion::releaseSubModules()
{
    // A replaced overview hears nothing more of the show.
    if (FParts)
        FParts->ObserveShow(nullptr);
    for (TKOBUModuleBase *m : std::initializer_list<TKOBUModuleBase *>{
             FParts, FBBSt, FTeilnehmerkreis, FFieldConds, FFees, FNennung, FRechnung, FNeOnAP,
             FOfficials, fHeader})
        fReleased.Release(m);
    // The fields are cleared at once, although the modules themselves may live on until the event
    // loop runs. Otherwise the getters and the next release would still reach modules already
    // given up.
    FParts = nullptr;
    FBBSt = FTeilnehmerkreis = FFieldConds = nullptr;
    FFees = nullptr;
    FNennung = FRechnung = FNeOnAP = nullptr;
    FOfficials = nullptr;
    fHeader = nullptr;
}

void TKOBUModuleTournamentVersion::CreateSubModules()
{
    TKOBUModuleBase::CreateSubModules();
    // A view of a replaced module may be the one whose handler pushed this scope.
    releaseSubModules();
    // The show is looked up only after the release, so a module that has lost its show ends with
    // null fields instead of keeping the modules of the earlier show.
    THvkKobuTournamentData *T = Tournament();
    if (!T)
        return;

    fHeader = new TKOBUModuleTournamentHeader(this);
    fHeader->Models().AddOrSetValue(QString(), T);
    AddSubModule(fHeader);

    FOfficials = new TKOBUModuleTournamentOfficials(this);
    FOfficials->Models().AddOrSetValue(QString(), T);
    FOfficials->SetTitle(QStringLiteral("Turnier-Offizielle"));
    AddSubModule(FOfficials);

    const auto text = [this](const QString &aTitle, const QString &aBlocks, TKOBUModelText *aText) {
        auto *m = new TKOBUModuleTournamentText(this);
        m->SetTitle(aTitle);
        m->SetTextBausteine(aBlocks);
        m->SetTextModel(aText);
        AddSubModule(m);
        return m;
    };
    FBBSt = text(QStringLiteral("Besondere Bestimmungen"), QStringLiteral("BBst"),
                 T->BesBestimmungen());
    FTeilnehmerkreis =
        text(QStringLiteral("Teilnehmerkreis"), QStringLiteral("TNGr"), T->Teilnehmerkreis());
    FFieldConds = text(QStringLiteral("Beschaffenheit Plätze"), QStringLiteral("FieldCond"),
                       T->BeschaffenheitPlatz());

    // The display settings of a contact are not stored with it: they are set on every
    // contact, whether it was read or is new.
    const auto address = [this](const QString &aTitle, TKOBUModelWithContexts *aContact,
                                TKOBUContextTypes aContexts) {
        aContact->SetContextsToShow(aContexts);
        auto *m = new TKOBUModuleObjWContexts(this);
        m->SetTitle(aTitle);
        m->SetTheObject(aContact);
        AddSubModule(m);
        return m;
    };
    // A missing contact is created with the show as its master and handed over to the show, so
    // building the modules can change the show. A later build finds the contact and uses it again.
    // The pointer is read back from the show because ownership has moved there.
    if (!T->Nennung())
        T->SetNennung(std::make_unique<TKOBUModelWithContexts>(T));
    FNennung = address(QStringLiteral("Nennungen"), T->Nennung(), kEntriesContexts);
    if (!T->Rechnung())
        T->SetRechnung(std::make_unique<TKOBUModelWithContexts>(T));
    FRechnung = address(QStringLiteral("Rechnung"), T->Rechnung(), kBillingContexts);
    if (!T->NeOnAP())
        T->SetNeOnAP(std::make_unique<THvkJSONPerson>(T));
    // These two settings lie outside the branch above so that a contact that came with the show
    // gets them as well as a new one.
    T->NeOnAP()->SetCanChangeType(false);
    T->NeOnAP()->SetInfo(
        QStringLiteral("Nur Info an LV; NeOn verwendet nur die dort hinterlegte EMail-Adresse."));
    FNeOnAP = address(QStringLiteral("NeOn Verwalter"), T->NeOnAP(), kAdministratorContexts);

    FFees = new TKOBUModuleTournamentFees(this);
    FFees->Models().AddOrSetValue(QString(), T);
    FFees->SetTitle(QStringLiteral("Preise und Gebühren"));
    AddSubModule(FFees);

    FParts = new TKOBUModuleTournamentParts(this);
    FParts->Models().AddOrSetValue(QString(), T);
    FParts->SetTitle(QStringLiteral("Übersicht Prüfungen"));
    AddSubModule(FParts);
    // A show may have no parts object; the overview then stays in the list without competition
    // modules. Otherwise the modules follow the order of the parts.
    if (THvkKobuTournamentPartsData *parts = T->TournamentParts()) {
        for (int i = 0; i < parts->Count(); ++i)
            FParts->AddPartModule(parts->Item(i));
    }
    // Subscribing comes last, so no notification of the show is forwarded while the overview is
    // still being filled.
    FParts->ObserveShow(T);
}

// The entries are separated by semicolons. "Allgemeine Daten", "Texte" and "Prüfungen" repeat what
// the sub modules return from Category(), so a renamed category has to change in both places.
QString TKOBUModuleTournamentVersion::CategoriesToShow() const
{
    return QStringLiteral("Allgemeine Daten;Adressen;Texte;Gebühren;Prüfungen");
}

QString TKOBUModuleTournamentVersion::GetTitle() const
{
    if (THvkKobuTournamentData *T = Tournament())
        return QStringLiteral("[") + T->VANummer + QStringLiteral("] ");
    return QStringLiteral("keine Daten");
}

void TKOBUModuleTournamentVersion::AddModulesToShow(QList<TKOBUModuleBase *> &where)
{
    where.append(this);
    // Before the first build, or without a show, there is no overview and the module adds only
    // itself.
    if (!FParts)
        return;
    for (int i = 0; i < FParts->PartList().Count(); ++i)
        where.append(FParts->PartList().Items(i));
}

TKOBUModelProjectVersion *TKOBUModuleTournamentVersion::MyModel() const
{
    return qobject_cast<TKOBUModelProjectVersion *>(Models().Value(QString()));
}

// None covers two cases: no version model under the empty key, or a version model without a show.
// The lookup is repeated on each call, whereas officials, fees and the overview keep the show
// stored with them at the last build.
THvkKobuTournamentData *TKOBUModuleTournamentVersion::Tournament() const
{
    TKOBUModelProjectVersion *version = MyModel();
    return version ? version->Tournament() : nullptr;
}

// This reader and the ones below are defined here because converting to QObject * needs the
// complete sub module classes, which are only forward-declared where the version class is defined.
QObject *TKOBUModuleTournamentVersion::BBStObject() const
{
    return FBBSt;
}

QObject *TKOBUModuleTournamentVersion::FieldCondsObject() const
{
    return FFieldConds;
}

QObject *TKOBUModuleTournamentVersion::TeilnehmerkreisObject() const
{
    return FTeilnehmerkreis;
}

QObject *TKOBUModuleTournamentVersion::PartsObject() const
{
    return FParts;
}

QObject *TKOBUModuleTournamentVersion::FeesObject() const
{
    return FFees;
}

QObject *TKOBUModuleTournamentVersion::NennungObject() const
{
    return FNennung;
}

QObject *TKOBUModuleTournamentVersion::NeOnAPObject() const
{
    return FNeOnAP;
}

QObject *TKOBUModuleTournamentVersion::RechnungObject() const
{
    return FRechnung;
}

QObject *TKOBUModuleTournamentVersion::OfficialsObject() const
{
    return FOfficials;
}

// ---- the version list

TKOBUModuleTournamentVersion *TKOBUModuleTournamentVersions::Last() const
{
    TKOBUModuleTournamentVersion *last = nullptr;
    // Starting at zero with a strict comparison gives the rule for ties and unset times. With
    // times 0, 5 and 5, the first entry fails 0 > 0, the second is taken, and the third fails 5 >
    // 5, so the second is returned. An empty list gives none.
    TDateTime latest = 0;
    for (int i = 0; i < Count(); ++i) {
        TKOBUModuleTournamentVersion *m = Items(i);
        const TKOBUModelProjectVersion *version = m->MyModel();
        if (version && version->Time > latest) {
            latest = version->Time;
            last = m;
        }
    }
    return last;
}

// ---- header and officials

QString TKOBUModuleTournamentHeader::GetTitle() const
{
    if (THvkKobuTournamentData *T = Tournament())
        return T->VANummer + QLatin1Char(' ') + T->Location;
    return QStringLiteral("keine Daten da");
}

QString TKOBUModuleTournamentHeader::Category() const
{
    return QStringLiteral("Allgemeine Daten");
}

THvkKobuTournamentData *TKOBUModuleTournamentHeader::Tournament() const
{
    // Unlike the officials and the overview, the header ignores the show in its own models and
    // asks its parent, so it follows a version model exchanged there.
    const auto *version = qobject_cast<const TKOBUModuleTournamentVersion *>(Controller());
    return version ? version->Tournament() : nullptr;
}

QString TKOBUModuleTournamentOfficials::Category() const
{
    return QStringLiteral("Allgemeine Daten");
}

THvkKobuTournamentData *TKOBUModuleTournamentOfficials::Tournament() const
{
    return qobject_cast<THvkKobuTournamentData *>(Models().Value(QString()));
}

// ---- competitions

TKOBUModuleTournamentParts::TKOBUModuleTournamentParts(TKOBUModuleBase *AController)
    : TKOBUModuleBase(AController)
    , FPartList(this, false)
{}

TKOBUModuleTournamentParts::~TKOBUModuleTournamentParts()
{
    // The guarded pointer turns null when the show is destroyed first, and there is then nothing
    // to unsubscribe from.
    if (fObserved)
        fObserved->UnSubscribe(this);
    // The list does not own its entries, so they are deleted here. Going backwards keeps the
    // remaining indexes valid even if an entry leaves the list on deletion, and the Clear that
    // follows drops the stale pointers.
    for (int i = FPartList.Count() - 1; i >= 0; --i)
        delete FPartList.Items(i);
    FPartList.Clear();
}

QString TKOBUModuleTournamentParts::GetTitle() const
{
    return QStringLiteral("Prüfungen Übersicht");
}

QString TKOBUModuleTournamentParts::Category() const
{
    return QStringLiteral("Prüfungen");
}

void TKOBUModuleTournamentParts::AddModulesToShow(QList<TKOBUModuleBase *> &where)
{
    where.append(this);
    for (int i = 0; i < FPartList.Count(); ++i)
        where.append(FPartList.Items(i));
}

void TKOBUModuleTournamentParts::ReceiveNotification(int aMessage)
{
    // The message number is passed on unchanged, so observers of the overview see the show's own
    // codes.
    Notify(aMessage);
}

THvkKobuTournamentData *TKOBUModuleTournamentParts::Tournament() const
{
    return qobject_cast<THvkKobuTournamentData *>(Models().Value(QString()));
}

void TKOBUModuleTournamentParts::ObserveShow(THvkKobuTournamentData *aShow)
{
    // Asking again for the observed show changes nothing, which prevents a second subscription.
    // Passing null ends the observation.
    if (fObserved == aShow)
        return;
    if (fObserved)
        fObserved->UnSubscribe(this);
    fObserved = aShow;
    if (aShow)
        aShow->Subscribe(this);
}

// The new module goes into FPartList without a call to AddSubModule. Code that walks the sub
// modules therefore has to visit PartList as well, as AddModulesToShow does.
TKOBUModuleTournamentPart *
TKOBUModuleTournamentParts::AddPartModule(THvkKobuTournamentPartData *aPart)
{
    auto *m = new TKOBUModuleTournamentPart(this);
    m->Models().AddOrSetValue(QString(), aPart);
    FPartList.Add(m);
    return m;
}

void TKOBUModuleTournamentParts::RemovePartModule(TKOBUModuleTournamentPart *aModule)
{
    // Only a module found in the list is released, so a second call for the same module, or one
    // for a foreign module, does not release it.
    if (FPartList.Remove(aModule) >= 0)
        fReleased.Release(aModule);
}

QString TKOBUModuleTournamentPart::GetTitle() const
{
    // Number 3 with the name line "Springen" gives "3 Springen"; without a competition the base
    // class supplies the title.
    if (THvkKobuTournamentPartData *part = MyModel())
        return QString::number(part->Number()) + QLatin1Char(' ') + part->Bezeichnung1;
    return TKOBUModuleBase::GetTitle();
}

QString TKOBUModuleTournamentPart::Category() const
{
    return QStringLiteral("Prüfungen");
}

int TKOBUModuleTournamentPart::GetNumber() const
{
    THvkKobuTournamentPartData *part = MyModel();
    return part ? part->Number() : 0;
}

THvkKobuTournamentPartData *TKOBUModuleTournamentPart::MyModel() const
{
    return qobject_cast<THvkKobuTournamentPartData *>(Models().Value(QString()));
}
