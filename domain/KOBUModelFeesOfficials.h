#pragma once

#include "HvkJSONObjects.h"
#include "KOBUModelsBase.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class THvkKobuTournamentData;
class TKOBUModelValueObject;

// ---- fees -----------------------------------------------------------------------------

// One charge of a show (boxes, parking, electricity, a flat fee).
class THvkKobuTournamentFee : public TKOBUModelBase
{
    Q_OBJECT
    Q_PROPERTY(double Amount MEMBER Amount)
    Q_PROPERTY(QString Ident MEMBER Ident)
    Q_PROPERTY(QString Text MEMBER Text)
    Q_PROPERTY(double Tax MEMBER Tax)
    Q_PROPERTY(int Max MEMBER Max)
    Q_PROPERTY(bool Mandatory MEMBER Mandatory)
    KOBU_JSON_PROPERTIES(THvkKobuTournamentFee, TKOBUModelBase, {"Amount", "Amount"},
                         {"Ident", "Ident"}, {"Text", "Text"}, {"Tax", "Tax"}, {"Max", "Max"},
                         {"Mandatory", "Mandatory"})

public:
    using TKOBUModelBase::TKOBUModelBase;

    double Amount = 0;
    QString Ident;
    // The name of the charge as printed.
    QString Text;
    // Value-added tax rate in percent.
    double Tax = 0;
    // The highest number that may be booked.
    int Max = 0;
    bool Mandatory = false;
};

// The charges of a show, in order; the list owns them. An added fee gets no master.
class THvkKobuTournamentFees : public THvkJSONList<THvkKobuTournamentFee>
{
    Q_OBJECT

public:
    explicit THvkKobuTournamentFees(THvkKobuTournamentData *aTournament = nullptr);
    ~THvkKobuTournamentFees() override;

    // The show the list belongs to; none once the show is gone.
    THvkKobuTournamentData *Tournament() const;
    void SetTournament(THvkKobuTournamentData *aValue);

    // The fee at idx; outside 0..Count-1 the list's range error.
    THvkKobuTournamentFee *GetItems(int idx) const { return Item(idx); }

private:
    QPointer<QObject> fTournament;
};

// ---- officials ------------------------------------------------------------------------

// One official of a show: function, qualification, days of service and the contact
// (normally a person) in "obj". The entry owns its contact (a QObject child).
//
// The contact is any kind of contact the model registry knows; a kind other than a
// person is kept and written back unchanged, but Person() is none for it. Consumers
// treat "no person" as empty names and partner id 0.
class THvkKobuOfficialsEntry : public TKOBUModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString Func MEMBER Func)
    Q_PROPERTY(QString Quali MEMBER Quali)
    Q_PROPERTY(bool UserCanEdit MEMBER UserCanEdit)
    Q_PROPERTY(int Days MEMBER Days)
    Q_PROPERTY(QObject *EntryObject READ EntryObjectObject WRITE SetEntryObjectObject)
    KOBU_JSON_PROPERTIES(THvkKobuOfficialsEntry, TKOBUModelBase, {"Func", "func"},
                         {"Quali", "quali"}, {"UserCanEdit", "ro"}, {"Days", "days"},
                         {"EntryObject", "obj", TJSONValueDataType::jvObj})

public:
    // The entry as the list's reader creates it: no master and no contact; reading "obj"
    // creates the contact.
    THvkKobuOfficialsEntry();
    // The model constructor: empty function and qualification, days 0, not editable by
    // the organiser, and a new person whose master is the entry (also for a master of
    // none: THvkKobuOfficialsEntry(nullptr)).
    explicit THvkKobuOfficialsEntry(TKOBUModelBase *aMasterModel);
    ~THvkKobuOfficialsEntry() override;

    // Drops a held contact whose kind differs from the "MTyp" of the JSON's "obj", so the
    // contact is re-created by that type code (a person's data is never read into a
    // club). A failing read gives the dropped contact back.
    void SetAsJSON(const QJsonValue &Value) override;
    // Creates the contact of "obj" by its "MTyp" through the model registry, without a
    // master; none for an unknown type code or a registered class that is no contact.
    THvkJSONObjectData *CreateJSONObjProp(const QJsonValue &Value) override;

    // The held contact, or none.
    TKOBUModelWithContexts *EntryObject() const { return fObject; }
    // Replaces the held contact (the old one is freed); none removes it.
    void SetEntryObject(std::unique_ptr<TKOBUModelWithContexts> aValue);
    // The class of the held contact; none without one.
    const QMetaObject *EntryType() const;
    // The held contact if it is a person; none for any other kind and for no contact.
    THvkJSONPerson *Person() const;

    // "R: Anna Muster (12)": the function with ": ", the first and last name, the partner
    // id in brackets when it is above 0; only the parts that are not empty, one blank
    // between them.
    QString Display() const;

    // The function of the official (a code of the federation).
    QString Func;
    QString Quali;
    // Whether the organiser may edit the entry's person (stored as "ro").
    bool UserCanEdit = false;
    // Days of service.
    int Days = 0;

private:
    QObject *EntryObjectObject() const { return fObject; }
    // Takes a contact as child; anything else is refused with an error.
    void SetEntryObjectObject(QObject *aValue);

    QPointer<TKOBUModelWithContexts> fObject;
};

// The officials of a show, in order; the list owns its entries. Its reader creates
// entries with the constructor without arguments (no person; "obj" creates it). Clear
// empties the list and frees the entries, so reading it again replaces them.
class THvkKobuOfficials : public THvkJSONList<THvkKobuOfficialsEntry>
{
    Q_OBJECT

public:
    using THvkJSONList<THvkKobuOfficialsEntry>::THvkJSONList;

    // Appends an officials entry and returns its index; -1 for any other object, which
    // stays with its owner. An entry already in the list keeps its place.
    int Add(THvkJSONData *aPart) override;
    // Removes and frees an entry of the list and returns its former index; -1 for
    // anything else, which is left alone. (Through the base class the list's generic
    // Remove does the same without answering.)
    int Remove(const QObject *aPart);

    THvkKobuOfficialsEntry *GetItems(int idx) const { return Item(idx); }
};

// ---- qualification look-up ------------------------------------------------------------

// One row of the federation's qualification table.
struct TQuali
{
    int func = -1;
    int quali = -1;
    QString Short;
    QString Long;
};

// Translates an official's numeric function and qualification into the short code
// printed in the announcement. Filled from the qualification table (a value object).
class TKOBUOfficialsLookup : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // One row per data row of the table: "FUNKTION" and "ID" as integers (-1 when not a
    // number; blanks around a number are allowed), "KURZ" and "BEZEICNUNG_DRUCK". No
    // value object, or a table without data rows, empties the look-up.
    void FillFrom(const TKOBUModelValueObject *AValue);
    // The short code of the first row with this function and qualification; empty when
    // there is none.
    QString Short(int aFunc, int aQuali) const;

    int Count() const { return int(fItems.size()); }
    // The row at i; outside 0..Count-1 the range error of the lists.
    const TQuali &Item(int i) const;

private:
    std::vector<TQuali> fItems;
};
