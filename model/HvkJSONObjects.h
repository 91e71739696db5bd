#pragma once

#include "KOBUDateTime.h"
#include "KOBUModelsBase.h"

#include <QString>

#include <initializer_list>
#include <memory>

// ---- contact details ------------------------------------------------------------------
// Small bound objects without a type code: a contact creates and owns them.

class THvkJSONAddressData : public THvkJSONObjectData
{
    Q_OBJECT
    Q_PROPERTY(QString Strasse MEMBER Strasse)
    Q_PROPERTY(QString PLZ MEMBER PLZ)
    Q_PROPERTY(QString Ort MEMBER Ort)
    Q_PROPERTY(double Longitude MEMBER Longitude)
    Q_PROPERTY(double Latitude MEMBER Latitude)
    KOBU_JSON_PROPERTIES(THvkJSONAddressData, THvkJSONObjectData, {"Strasse", "Street"},
                         {"PLZ", "ZIP"}, {"Ort", "Town"}, {"Longitude", "Long"},
                         {"Latitude", "Lat"})

public:
    using THvkJSONObjectData::THvkJSONObjectData;

    QString Strasse;
    QString PLZ;
    QString Ort;
    double Longitude = 0;
    double Latitude = 0;
};

class THvkJSONEMailData : public THvkJSONObjectData
{
    Q_OBJECT
    Q_PROPERTY(QString EMail MEMBER EMail)
    KOBU_JSON_PROPERTIES(THvkJSONEMailData, THvkJSONObjectData, {"EMail", "EMail"})

public:
    using THvkJSONObjectData::THvkJSONObjectData;

    QString EMail;
};

class THvkJSONTelefonData : public THvkJSONObjectData
{
    Q_OBJECT
    Q_PROPERTY(QString Number MEMBER Number)
    Q_PROPERTY(QString Mobile MEMBER Mobile)
    KOBU_JSON_PROPERTIES(THvkJSONTelefonData, THvkJSONObjectData, {"Number", "NumberValue"},
                         {"Mobile", "MobilValue"})

public:
    using THvkJSONObjectData::THvkJSONObjectData;

    QString Number;
    QString Mobile;
};

class THvkJSONWWWData : public THvkJSONObjectData
{
    Q_OBJECT
    Q_PROPERTY(QString WWW MEMBER WWW)
    KOBU_JSON_PROPERTIES(THvkJSONWWWData, THvkJSONObjectData, {"WWW", "www"})

public:
    using THvkJSONObjectData::THvkJSONObjectData;

    QString WWW;
};

class THvkJSONFaxData : public THvkJSONObjectData
{
    Q_OBJECT
    Q_PROPERTY(QString FaxNumber MEMBER FaxNumber)
    KOBU_JSON_PROPERTIES(THvkJSONFaxData, THvkJSONObjectData, {"FaxNumber", "Fax"})

public:
    using THvkJSONObjectData::THvkJSONObjectData;

    QString FaxNumber;
};

class THvkJSONAccountData : public THvkJSONObjectData
{
    Q_OBJECT
    Q_PROPERTY(QString IBAN MEMBER IBAN)
    Q_PROPERTY(QString BIC MEMBER BIC)
    Q_PROPERTY(QString Bank MEMBER Bank)
    Q_PROPERTY(QString Inhaber MEMBER Inhaber)
    KOBU_JSON_PROPERTIES(THvkJSONAccountData, THvkJSONObjectData, {"IBAN", "IBAN"}, {"BIC", "BIC"},
                         {"Bank", "Bank"}, {"Inhaber", "Owner"})

public:
    using THvkJSONObjectData::THvkJSONObjectData;

    QString IBAN;
    QString BIC;
    QString Bank;
    QString Inhaber;
};

// ---- context types --------------------------------------------------------------------

// The details a contact can show.
enum class TKOBUContextType : int {
    vctAddress = 0,
    vctEMail = 1,
    vctTelefon = 2,
    vctFax = 3,
    vctWWW = 4,
    vctBank = 5
};

// A set of context types, held as a bit set (bit n = the type with ordinal n).
class TKOBUContextTypes
{
public:
    constexpr TKOBUContextTypes() = default;
    constexpr TKOBUContextTypes(std::initializer_list<TKOBUContextType> aTypes)
    {
        for (TKOBUContextType t : aTypes)
            fBits |= bit(t);
    }
    // All six types (63).
    static constexpr TKOBUContextTypes All()
    {
        return {TKOBUContextType::vctAddress, TKOBUContextType::vctEMail,
                TKOBUContextType::vctTelefon, TKOBUContextType::vctFax,
                TKOBUContextType::vctWWW,     TKOBUContextType::vctBank};
    }

    constexpr bool Contains(TKOBUContextType aType) const { return (fBits & bit(aType)) != 0; }
    void Include(TKOBUContextType aType) { fBits |= bit(aType); }
    void Exclude(TKOBUContextType aType) { fBits &= ~bit(aType); }
    constexpr int Bits() const { return fBits; }
    friend constexpr bool operator==(TKOBUContextTypes, TKOBUContextTypes) = default;

private:
    static constexpr int bit(TKOBUContextType aType) { return 1 << int(aType); }
    int fBits = 0;
};

// ---- contacts -------------------------------------------------------------------------

// A contact with its details. The address, e-mail, phone, web and fax objects exist
// from creation on and belong to the contact; the bank account starts empty.
// As such ("CTXTM") a contact has no kind yet; the registered kinds derive from it.
class TKOBUModelWithContexts : public TKOBUModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ GetName WRITE SetName)
    Q_PROPERTY(QObject *Adresse READ AdresseObject)
    Q_PROPERTY(QObject *EMAil READ EMAilObject)
    Q_PROPERTY(QObject *Telefon READ TelefonObject)
    Q_PROPERTY(QObject *Fax READ FaxObject)
    Q_PROPERTY(QObject *Web READ WebObject)
    Q_PROPERTY(QObject *Account READ AccountObject WRITE SetAccountObject)
    Q_PROPERTY(QString zuHaenden READ zuHaenden WRITE SetzuHaenden)
    Q_PROPERTY(int HvID READ HvID WRITE SetHvID)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(bool CanChangeType READ CanChangeType WRITE SetCanChangeType)
    KOBU_JSON_PROPERTIES(TKOBUModelWithContexts, TKOBUModelBase, {"Name", "Name"},
                         {"Adresse", "VAddress", TJSONValueDataType::jvObj},
                         {"EMAil", "VEmail", TJSONValueDataType::jvObj},
                         {"Telefon", "VTelefon", TJSONValueDataType::jvObj},
                         {"Fax", "VFax", TJSONValueDataType::jvObj},
                         {"Web", "VWWW", TJSONValueDataType::jvObj},
                         {"Account", "VBank", TJSONValueDataType::jvObj}, {"zuHaenden", "zHd"},
                         {"HvID", "HvID"})
    KOBU_MODEL_TYP("CTXTM")

public:
    explicit TKOBUModelWithContexts(TKOBUModelBase *aMasterModel = nullptr);

    QString GenericClassName() const override;

    // The contact's name; the stored name here, computed by kinds that have name parts.
    virtual QString GetName() const { return fName; }
    void SetName(const QString &aValue) { fName = aValue; }

    THvkJSONAddressData *Adresse() const { return fAdresse; }
    THvkJSONEMailData *EMAil() const { return fEMail; }
    THvkJSONTelefonData *Telefon() const { return fTelefon; }
    THvkJSONFaxData *Fax() const { return fFax; }
    THvkJSONWWWData *Web() const { return fWeb; }
    // The bank account, or none.
    THvkJSONAccountData *Account() const { return fAccount; }
    // Replaces the bank account (the old one is freed); none removes it.
    void SetAccount(std::unique_ptr<THvkJSONAccountData> aValue);

    QString zuHaenden() const { return fzuHaenden; }
    void SetzuHaenden(const QString &aValue) { fzuHaenden = aValue; }
    int HvID() const { return fHvID; }
    void SetHvID(int aValue) { fHvID = aValue; }

    // Which details the views show; all six after creation.
    TKOBUContextTypes ContextsToShow() const { return fContextsToShow; }
    void SetContextsToShow(TKOBUContextTypes aValue) { fContextsToShow = aValue; }
    // A hint shown with the contact.
    QString Info() const { return fInfo; }
    void SetInfo(const QString &aValue) { fInfo = aValue; }
    // Whether the views may change the contact's kind; true after creation.
    bool CanChangeType() const { return fCanChangeType; }
    void SetCanChangeType(bool aValue) { fCanChangeType = aValue; }

private:
    QObject *AdresseObject() const { return fAdresse; }
    QObject *EMAilObject() const { return fEMail; }
    QObject *TelefonObject() const { return fTelefon; }
    QObject *FaxObject() const { return fFax; }
    QObject *WebObject() const { return fWeb; }
    QObject *AccountObject() const { return fAccount; }
    // Takes an account object as child; anything else is refused with an error.
    void SetAccountObject(QObject *aValue);

    QString fName;
    // Children of the contact (freed with it).
    THvkJSONAddressData *fAdresse;
    THvkJSONEMailData *fEMail;
    THvkJSONTelefonData *fTelefon;
    THvkJSONFaxData *fFax;
    THvkJSONWWWData *fWeb;
    THvkJSONAccountData *fAccount = nullptr;
    QString fzuHaenden;
    int fHvID = -1;
    TKOBUContextTypes fContextsToShow = TKOBUContextTypes::All();
    QString fInfo;
    bool fCanChangeType = true;
};

class THvkJSONPerson : public TKOBUModelWithContexts
{
    Q_OBJECT

public:
    enum TGender : int { genFemale = 0, genMale = 1, genUnknown = 2 };
    Q_ENUM(TGender)

private:
    Q_PROPERTY(int PartnerID READ PartnerID WRITE SetPartnerID)
    Q_PROPERTY(QString FirstName READ FirstName WRITE SetFirstName)
    Q_PROPERTY(QString LastName READ LastName WRITE SetLastName)
    Q_PROPERTY(QString AristoTitle READ AristoTitle WRITE SetAristoTitle)
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(TDateTime DateOfBirth READ DateOfBirth WRITE SetDateOfBirth)
    Q_PROPERTY(TGender Sex READ Sex MEMBER fSex)
    Q_PROPERTY(QString Anrede READ Anrede)
    Q_PROPERTY(QString Anreden READ Anreden)
    KOBU_JSON_PROPERTIES(THvkJSONPerson, TKOBUModelWithContexts, {"PartnerID", "PartnerID"},
                         {"FirstName", "FirstName"}, {"LastName", "LastName"},
                         {"AristoTitle", "AristoTitle"}, {"Title", "Title"},
                         {"DateOfBirth", "DateOfBirth", TJSONValueDataType::jvDateTime},
                         {"Sex", "Sex"})
    KOBU_MODEL_TYP("VPERSON")

public:
    using TKOBUModelWithContexts::TKOBUModelWithContexts;

    QString GenericClassName() const override;
    // Title, first name and last name, one blank between the parts that are not empty
    // (no stray blanks when one is missing). The stored name is ignored, so reading
    // "Name" does not change the name parts.
    QString GetName() const override;

    int PartnerID() const { return fPartnerID; }
    void SetPartnerID(int aValue) { fPartnerID = aValue; }
    QString FirstName() const { return fFirstName; }
    void SetFirstName(const QString &aValue) { fFirstName = aValue; }
    QString LastName() const { return fLastName; }
    void SetLastName(const QString &aValue) { fLastName = aValue; }
    QString AristoTitle() const { return fAristoTitle; }
    void SetAristoTitle(const QString &aValue) { fAristoTitle = aValue; }
    QString Title() const { return fTitle; }
    void SetTitle(const QString &aValue) { fTitle = aValue; }
    TDateTime DateOfBirth() const { return fDateOfBirth; }
    void SetDateOfBirth(TDateTime aValue) { fDateOfBirth = aValue; }
    TGender Sex() const { return fSex; }
    // Raises for a value outside the enumeration (one read from JSON may be outside).
    void SetSex(TGender aValue) { fSex = CheckedEnum(aValue, "Sex"); }

    // The salutation of the sex: "Frau", "Herr", empty when unknown.
    QString Anrede() const;
    // The salutations to choose from, a field list in sex order.
    static QString Anreden();

private:
    int fPartnerID = 0;
    QString fFirstName;
    QString fLastName;
    QString fAristoTitle;
    QString fTitle;
    TDateTime fDateOfBirth = 0;
    TGender fSex = genFemale;
};

using TGender = THvkJSONPerson::TGender;

class THvkJSONVerein : public TKOBUModelWithContexts
{
    Q_OBJECT
    KOBU_MODEL_TYP("VVEREIN")

public:
    using TKOBUModelWithContexts::TKOBUModelWithContexts;
    QString GenericClassName() const override;
};

class THvkJSONFirma : public TKOBUModelWithContexts
{
    Q_OBJECT
    KOBU_MODEL_TYP("VINST")

public:
    using TKOBUModelWithContexts::TKOBUModelWithContexts;
    QString GenericClassName() const override;
};

class THvkJSONLocation : public TKOBUModelWithContexts
{
    Q_OBJECT
    KOBU_MODEL_TYP("VLOC")

public:
    using TKOBUModelWithContexts::TKOBUModelWithContexts;
    QString GenericClassName() const override;
};

class THvkJSONPferdebetrieb : public TKOBUModelWithContexts
{
    Q_OBJECT
    KOBU_MODEL_TYP("FNHRC")

public:
    using TKOBUModelWithContexts::TKOBUModelWithContexts;
    QString GenericClassName() const override;
};

// An official: a person with a performance class. It keeps the person's type code, so it
// is written as "VPERSON" and read back as a person.
class THvkJSONOfficial : public THvkJSONPerson
{
    Q_OBJECT
    Q_PROPERTY(int LK READ LK WRITE SetLK)
    Q_PROPERTY(QString Quali READ Quali WRITE SetQuali)
    KOBU_JSON_PROPERTIES(THvkJSONOfficial, THvkJSONPerson, {"LK", "LK"})

public:
    using THvkJSONPerson::THvkJSONPerson;

    int LK() const { return fLK; }
    void SetLK(int aValue) { fLK = aValue; }
    QString Quali() const { return fQuali; }
    void SetQuali(const QString &aValue) { fQuali = aValue; }

private:
    int fLK = 0;
    QString fQuali;
};

// Registers the five kinds of contact in the model registry (person, club, location,
// horse business, firm). Idempotent: the first call of the process registers, later
// calls do nothing. A type code some other class registered before makes the first call
// fail with the registry's duplicate error.
void RegisterContactModels();

// A new contact of the kind registered under aTyp, with aMaster as master. A code that is
// unknown or belongs to no contact class raises an error.
std::unique_ptr<TKOBUModelWithContexts> CreateContact(const QString &aTyp, TKOBUModelBase *aMaster);

// A new contact of the kind aTyp that takes aOld's place when a contact changes its kind:
// it gets aOld's master, and aOld is detached from that master, so the master's submodels
// never list the replaced contact (nor, once its owner frees it, a freed one). Nothing of
// aOld is copied. The caller owns the new contact; aOld's owner still frees aOld.
std::unique_ptr<TKOBUModelWithContexts> ReplaceContact(TKOBUModelWithContexts &aOld,
                                                       const QString &aTyp);
