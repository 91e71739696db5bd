/*
 * Implements the parts of a show's fee and officials lists that need more than plain properties,
 * above all who owns which object. An officials entry owns one contact as its QObject child, and
 * replacing it goes through SetEntryObject, whether the new one comes from the constructor, the
 * property setter or the recovery after a failed read. The officials list takes over entries on
 * Add and frees them on Remove. The look-up is separate: FillFrom copies a table into rows that
 * Short and Item then read.
 */
#include "KOBUModelFeesOfficials.h"

#include "KOBUError.h"
#include "KOBUModelSettings.h"
#include "KOBUModelTournament.h"
#include "KOBUText.h"

#include <QJsonObject>
#include <QStringList>

// ---- fees -----------------------------------------------------------------------------

THvkKobuTournamentFees::THvkKobuTournamentFees(THvkKobuTournamentData *aTournament)
{
    SetTournament(aTournament);
}

THvkKobuTournamentFees::~THvkKobuTournamentFees() = default;

// The member is a plain QObject pointer, as the header only forward-declares the show class; the
// cast back needs the full type included here.
THvkKobuTournamentData *THvkKobuTournamentFees::Tournament() const
{
    return qobject_cast<THvkKobuTournamentData *>(fTournament.data());
}

void THvkKobuTournamentFees::SetTournament(THvkKobuTournamentData *aValue)
{
    // Neither takes ownership nor sets a parent; the QPointer turns null by itself when the show
    // is destroyed.
    fTournament = aValue;
}

// ---- officials ------------------------------------------------------------------------

THvkKobuOfficialsEntry::THvkKobuOfficialsEntry()
    : TKOBUModelBase(nullptr)
{}

THvkKobuOfficialsEntry::THvkKobuOfficialsEntry(TKOBUModelBase *aMasterModel)
    : TKOBUModelBase(aMasterModel)
{
    SetEntryObject(std::make_unique<THvkJSONPerson>(this));
}

THvkKobuOfficialsEntry::~THvkKobuOfficialsEntry() = default;

void THvkKobuOfficialsEntry::SetAsJSON(const QJsonValue &Value)
{
    // A contact of another kind than the JSON's is set aside; the generic reader then
    // creates the right one. It comes back when the read fails.
    std::unique_ptr<TKOBUModelWithContexts> dropped;
    if (fObject) {
        const QJsonObject obj = Value.toObject().value(QStringLiteral("obj")).toObject();
        // A missing "obj" or one without "MTyp" leaves the held contact in place.
        const auto typ = obj.constFind(QStringLiteral("MTyp"));
        if (typ != obj.constEnd() && typ->toString() != fObject->Typ()) {
            dropped.reset(fObject.data());
            // While set aside, the contact belongs to dropped alone, which frees it at the end of
            // a successful read.
            dropped->setParent(nullptr);
            fObject = nullptr;
        }
    }
    try {
        TKOBUModelBase::SetAsJSON(Value);
    } catch (...) {
        // Also frees a contact that the failed read may already have created.
        if (dropped)
            SetEntryObject(std::move(dropped));
        throw;
    }
}

THvkJSONObjectData *THvkKobuOfficialsEntry::CreateJSONObjProp(const QJsonValue &Value)
{
    std::unique_ptr<THvkJSONObjectData> created(TKOBUModelBase::CreateJSONObjProp(Value));
    auto *contact = qobject_cast<TKOBUModelWithContexts *>(created.get());
    // On this return the unique_ptr frees an object that is no contact; the caller owns only what
    // is released below.
    if (!contact)
        return nullptr;
    // The contact of a read entry has no master.
    contact->SetMasterModel(nullptr);
    created.release();
    return contact;
}

void THvkKobuOfficialsEntry::SetEntryObject(std::unique_ptr<TKOBUModelWithContexts> aValue)
{
    // Without the release, aValue would delete the contact the entry still holds.
    if (aValue.get() == fObject) {
        aValue.release(); // already ours
        return;
    }
    delete fObject.data();
    fObject = aValue.release();
    // As a child the contact is freed with the entry, which is why the destructor has nothing to
    // do.
    if (fObject)
        fObject->setParent(this);
}

void THvkKobuOfficialsEntry::SetEntryObjectObject(QObject *aValue)
{
    if (aValue == fObject)
        return;
    auto *contact = qobject_cast<TKOBUModelWithContexts *>(aValue);
    // Thrown before ownership is taken, so a refused object stays with the caller. Null passes
    // this test and removes the contact.
    if (aValue && !contact)
        throw EKOBUError(QStringLiteral("falscher Typ"));
    SetEntryObject(std::unique_ptr<TKOBUModelWithContexts>(contact));
}

const QMetaObject *THvkKobuOfficialsEntry::EntryType() const
{
    return fObject ? fObject->metaObject() : nullptr;
}

THvkJSONPerson *THvkKobuOfficialsEntry::Person() const
{
    return qobject_cast<THvkJSONPerson *>(fObject.data());
}

QString THvkKobuOfficialsEntry::Display() const
{
    QStringList parts;
    if (!Func.isEmpty())
        parts << Func + QLatin1Char(':');
    if (const THvkJSONPerson *person = Person()) {
        parts << person->FirstName() << person->LastName();
        if (person->PartnerID() > 0)
            parts << QStringLiteral("(%1)").arg(person->PartnerID());
    }
    // An empty name would otherwise leave two blanks in a row: "R:", "Anna", "", "(12)" becomes
    // "R: Anna (12)".
    parts.removeAll(QString());
    return parts.join(u' ');
}

int THvkKobuOfficials::Add(THvkJSONData *aPart)
{
    auto *entry = qobject_cast<THvkKobuOfficialsEntry *>(aPart);
    if (!entry)
        return -1;
    // Must come before the unique_ptr is made, or an entry already in the list would get a second
    // owner.
    if (const int index = IndexOf(entry); index >= 0)
        return index;
    return AddItem(std::unique_ptr<THvkKobuOfficialsEntry>(entry));
}

int THvkKobuOfficials::Remove(const QObject *aPart)
{
    const int index = IndexOf(qobject_cast<const THvkKobuOfficialsEntry *>(aPart));
    // After this aPart points to a freed object and must not be used again.
    if (index >= 0)
        Extract(index); // freed here
    return index;
}

// ---- qualification look-up ------------------------------------------------------------

void TKOBUOfficialsLookup::FillFrom(const TKOBUModelValueObject *AValue)
{
    fItems.clear();
    if (!AValue || AValue->LookupCount() < 0)
        return;
    // The federation's spelling of the print column.
    const int func = AValue->GetColIdx(QStringLiteral("FUNKTION"));
    const int quali = AValue->GetColIdx(QStringLiteral("ID"));
    const int shortText = AValue->GetColIdx(QStringLiteral("KURZ"));
    const int longText = AValue->GetColIdx(QStringLiteral("BEZEICNUNG_DRUCK"));
    const auto number = [&](int aRow, int aCol) {
        return KOBUText::TextToIntDef(AValue->LookUpField(aRow, aCol).trimmed(), -1);
    };
    const int rows = AValue->LookupCount();
    // The check for a negative count above also protects this cast, which would turn -1 into a
    // huge size.
    fItems.reserve(size_t(rows));
    for (int row = 0; row < rows; ++row) {
        // No row is skipped, even when its numbers read as -1, so an index in fItems equals the
        // table's row.
        fItems.push_back({number(row, func), number(row, quali),
                          AValue->LookUpField(row, shortText), AValue->LookUpField(row, longText)});
    }
}

QString TKOBUOfficialsLookup::Short(int aFunc, int aQuali) const
{
    for (const TQuali &q : fItems) {
        if (q.func == aFunc && q.quali == aQuali)
            return q.Short;
    }
    return {};
}

// The reference points into fItems and is invalid after the next FillFrom.
const TQuali &TKOBUOfficialsLookup::Item(int i) const
{
    if (i < 0 || i >= Count())
        throw EKOBUError(QStringLiteral("Argument außerhalb des gültigen Bereichs (%1)").arg(i));
    return fItems[size_t(i)];
}
