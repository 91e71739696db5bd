/*
 * Implements the contact models: ownership of their detail objects, the computed name and
 * salutation of a person, and the creation of contacts from type codes. RegisterContactModels has
 * to run before CreateContact can find these kinds in the model registry. ReplaceContact builds on
 * CreateContact and then moves the master link from the old contact to the new one.
 */
#include "HvkJSONObjects.h"

#include "HvkBasicStringProcs.h"
#include "KOBUError.h"

TKOBUModelWithContexts::TKOBUModelWithContexts(TKOBUModelBase *aMasterModel)
    : TKOBUModelBase(aMasterModel)
    , fAdresse(new THvkJSONAddressData(this))
    , fEMail(new THvkJSONEMailData(this))
    , fTelefon(new THvkJSONTelefonData(this))
    , fFax(new THvkJSONFaxData(this))
    , fWeb(new THvkJSONWWWData(this))
{}

QString TKOBUModelWithContexts::GenericClassName() const
{
    return QStringLiteral("Context-Model: ToDo hier Typ auswählen");
}

void TKOBUModelWithContexts::SetAccount(std::unique_ptr<THvkJSONAccountData> aValue)
{
    if (aValue.get() == fAccount)
        return;
    // Deleting the old account also takes it out of this contact's QObject children; with no
    // account yet, the delete does nothing.
    delete fAccount;
    fAccount = aValue.release();
    if (fAccount)
        fAccount->setParent(this);
}

void TKOBUModelWithContexts::SetAccountObject(QObject *aValue)
{
    // This check must precede the unique_ptr below, which would otherwise become a second owner of
    // the account the contact already holds.
    if (aValue == fAccount)
        return;
    auto *account = qobject_cast<THvkJSONAccountData *>(aValue);
    // Null passes and removes the account; an object of another class is refused before the
    // current account is touched.
    if (aValue && !account)
        throw EKOBUError(QStringLiteral("falscher Typ"));
    SetAccount(std::unique_ptr<THvkJSONAccountData>(account));
}

QString THvkJSONPerson::GenericClassName() const
{
    return QStringLiteral("Person");
}

// Empty parts add no blank: "Dr.", "" and "Meier" give "Dr. Meier". AristoTitle is not part of the
// name.
QString THvkJSONPerson::GetName() const
{
    QString name;
    for (const QString *part : {&fTitle, &fFirstName, &fLastName}) {
        if (part->isEmpty())
            continue;
        if (!name.isEmpty())
            name += u' ';
        name += *part;
    }
    return name;
}

QString THvkJSONPerson::Anrede() const
{
    // Ordinals start at 0 and fields at 1, so genMale (1) picks field 2, "Herr".
    return SemiField(Anreden(), int(fSex) + 1);
}

QString THvkJSONPerson::Anreden()
{
    // The order must follow TGender; the trailing semicolon leaves an empty third field for
    // genUnknown.
    return QStringLiteral("Frau;Herr;");
}

QString THvkJSONVerein::GenericClassName() const
{
    return QStringLiteral("Verein");
}

QString THvkJSONFirma::GenericClassName() const
{
    return QStringLiteral("Firma");
}

QString THvkJSONLocation::GenericClassName() const
{
    return QStringLiteral("Ort");
}

QString THvkJSONPferdebetrieb::GenericClassName() const
{
    return QStringLiteral("Pferdebetrieb");
}

void RegisterContactModels()
{
    // A function-local static runs once per process (and again only if it threw).
    static const bool registered = [] {
        TKOBUModelRegistry &registry = ModelRegistry();
        registry.AddTyp<THvkJSONPerson>();
        registry.AddTyp<THvkJSONVerein>();
        registry.AddTyp<THvkJSONLocation>();
        registry.AddTyp<THvkJSONPferdebetrieb>();
        registry.AddTyp<THvkJSONFirma>();
        // A contact of no kind (a show's entries or billing address as first created)
        // reads back as what it was.
        registry.AddTyp<TKOBUModelWithContexts>();
        return true;
    }();
    Q_UNUSED(registered);
}

std::unique_ptr<TKOBUModelWithContexts> CreateContact(const QString &aTyp, TKOBUModelBase *aMaster)
{
    // Held here until the cast succeeds, so a model that is no contact is freed when the error is
    // raised.
    std::unique_ptr<TKOBUModelBase> model(ModelRegistry().Create(aTyp, aMaster));
    auto *contact = qobject_cast<TKOBUModelWithContexts *>(model.get());
    if (!contact)
        throw EKOBUError(QStringLiteral("Unbekannter Kontakt-Typ: ") + aTyp);
    model.release();
    return std::unique_ptr<TKOBUModelWithContexts>(contact);
}

std::unique_ptr<TKOBUModelWithContexts> ReplaceContact(TKOBUModelWithContexts &aOld,
                                                       const QString &aTyp)
{
    // A contact is changed into a kind, never back into none.
    if (aTyp == TKOBUModelWithContexts::ClassTyp())
        throw EKOBUError(QStringLiteral("Unbekannter Kontakt-Typ: ") + aTyp);
    // Created before the detach: the master is still readable, and an unknown code raises with
    // aOld still attached.
    std::unique_ptr<TKOBUModelWithContexts> contact = CreateContact(aTyp, aOld.MasterModel());
    aOld.SetMasterModel(nullptr);
    return contact;
}
