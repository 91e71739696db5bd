#pragma once

// Ownership in the models: every object has exactly one owner. A model owns what it
// holds either in a std::unique_ptr or as a QObject child (children move to another
// thread with their holder in one step, as a show loaded on a worker must); never both,
// and nothing else deletes it. The master model and the observers are plain references,
// not owners: a model detaches itself from both when it is destroyed. Lazily made parts
// are made by non-const getters; a const function never creates. C++ callers hand over
// owned objects as std::unique_ptr; the setters that take a QObject pointer by name
// exist for the JSON binding, which hands over a new child of the receiving model.

#include "HvkJSONData.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

class TKOBUModelBase;

// Load status of a model.
enum class TKOBUModelStatus : int { vmsUnknown = 0, vmsNew = 1, vmsLoaded = 2, vmsSaved = 3 };

// Enumerations of the models that are not nested in a class, registered so that readers
// and bound controls find their named values.
namespace KOBUModelEnums {
Q_NAMESPACE

// Registration state of a project. A state read from the server may lie outside the
// named ones; such a state counts as none of them.
enum class TKOBURegStatus : int {
    vrsUnknown = 0,
    vrsNew = 1,
    vrsBlocked = 2,
    vrsClosed = 3,
    vrsClientEdit = 4,
    vrsHvEdit = 5
};
Q_ENUM_NS(TKOBURegStatus)

} // namespace KOBUModelEnums

using TKOBURegStatus = KOBUModelEnums::TKOBURegStatus;

// The argument list handed to the sync server's save operation.
using TKOBUSyncArgs = QVariantList;

// Told when a model or module it subscribed to changes.
class IKOBUModelObserver
{
public:
    virtual ~IKOBUModelObserver() = default;
    virtual void ReceiveNotification(int aMessage) = 0;
};

// Something observers can subscribe to.
class IKOBUModelNotifyer
{
public:
    virtual ~IKOBUModelNotifyer() = default;
    virtual void Subscribe(IKOBUModelObserver *aObserver) = 0;
    virtual void UnSubscribe(IKOBUModelObserver *aObserver) = 0;
    virtual void Notify(int aMessage) = 0;
};

// An ordered list of observers. Subscribing twice keeps one entry; notification runs
// over a snapshot, so an observer may unsubscribe (itself or others) while notified.
class TKOBUObserverList
{
public:
    void Subscribe(IKOBUModelObserver *aObserver);
    void UnSubscribe(IKOBUModelObserver *aObserver);
    void Notify(int aMessage) const;
    int Count() const { return int(fObservers.size()); }
    bool Contains(IKOBUModelObserver *aObserver) const { return fObservers.contains(aObserver); }

private:
    QList<IKOBUModelObserver *> fObservers;
};

// Declares the type code of a model class (inside the class, after Q_OBJECT).
#define KOBU_MODEL_TYP(Code)                                                                       \
public:                                                                                            \
    static QString ClassTyp()                                                                      \
    {                                                                                              \
        return QStringLiteral(Code);                                                               \
    }                                                                                              \
    QString Typ() const override                                                                   \
    {                                                                                              \
        return ClassTyp();                                                                         \
    }                                                                                              \
                                                                                                   \
private:

// Base of every domain model: type code (written as "MTyp"), storage key, master model,
// load status and observers, on top of the JSON binding.
class TKOBUModelBase : public THvkJSONObjectData, public IKOBUModelNotifyer
{
    Q_OBJECT
    Q_PROPERTY(QString ModelType READ ModelType WRITE SetModelType)
    Q_PROPERTY(QString TypName READ TypName WRITE SetTypName)
    KOBU_JSON_PROPERTIES(TKOBUModelBase, THvkJSONObjectData, {"ModelType", "MTyp"})
    KOBU_MODEL_TYP("BASE")

public:
    explicit TKOBUModelBase(TKOBUModelBase *aMasterModel = nullptr);
    ~TKOBUModelBase() override;

    // Storage key; the base answers "???".
    virtual QString GetKey() const;
    // The model to store when this one changed: the master if there is one, else itself.
    virtual TKOBUModelBase *GetModelToSave();
    // Key, type code and JSON text (ASCII, \u escapes): the arguments of a model save on
    // the sync server.
    virtual TKOBUSyncArgs GetArgsToSaveOnSync() const;
    // German display name of the kind of model.
    virtual QString GenericClassName() const;
    virtual void BeforeLocalSave() {}
    virtual void AfterLocalSave() {}

    // Creates a nested model by the "MTyp" of Value from the model registry, with this
    // model as master; none for an unknown type code. A value without "MTyp" is an error.
    THvkJSONObjectData *CreateJSONObjProp(const QJsonValue &Value) override;

    QString ModelType() const { return Typ(); }
    void SetModelType(const QString &) {}
    QString TypName() const { return GenericClassName(); }
    void SetTypName(const QString &) {}

    TKOBUModelStatus Status() const { return fStatus; }
    void SetStatus(TKOBUModelStatus aStatus) { fStatus = aStatus; }

    TKOBUModelBase *MasterModel() const { return fMasterModel; }
    // Appends this model to the master's submodels (once); a model detaches itself
    // from its master when it is destroyed.
    void SetMasterModel(TKOBUModelBase *aValue);
    const QList<TKOBUModelBase *> &Submodels() const { return fSubmodels; }

    void Subscribe(IKOBUModelObserver *aObserver) override { fObservers.Subscribe(aObserver); }
    void UnSubscribe(IKOBUModelObserver *aObserver) override { fObservers.UnSubscribe(aObserver); }
    // Tells every observer, in subscription order (107: the list of parts changed).
    void Notify(int aMessage) override { fObservers.Notify(aMessage); }
    const TKOBUObserverList &Observers() const { return fObservers; }

private:
    TKOBUModelStatus fStatus = TKOBUModelStatus::vmsUnknown;
    QPointer<TKOBUModelBase> fMasterModel;
    QList<TKOBUModelBase *> fSubmodels;
    TKOBUObserverList fObservers;
};

// An owning list of models of one class.
template<class T> using TKOBUModelList = THvkJSONList<T>;

// Type code -> model class, for nested models whose class is known only from their JSON.
class TKOBUModelRegistry
{
public:
    using Factory = TKOBUModelBase *(*)(TKOBUModelBase *aMaster);

    // Registers T under its type code; a code registered twice is an error.
    template<class T> void AddTyp()
    {
        Add(T::ClassTyp(),
            [](TKOBUModelBase *aMaster) -> TKOBUModelBase * { return new T(aMaster); });
    }
    void Add(const QString &aTyp, Factory aFactory);
    bool Contains(const QString &aTyp) const { return fFactories.contains(aTyp); }
    // The registered type codes, in no particular order.
    QStringList Typs() const { return fFactories.keys(); }
    // A new model of the class registered under aTyp, or none.
    TKOBUModelBase *Create(const QString &aTyp, TKOBUModelBase *aMaster) const;
    void Remove(const QString &aTyp) { fFactories.remove(aTyp); }

private:
    QHash<QString, Factory> fFactories;
};

// The process-wide model registry, filled once at start and only read afterwards.
TKOBUModelRegistry &ModelRegistry();

// A model that offers text blocks for the texts of its properties.
class IKOBUTextBlockModel
{
public:
    virtual ~IKOBUTextBlockModel() = default;
    // The text blocks and groups offered for one property path, in a new list (the
    // models themselves are not owned by it); none when the model offers none.
    virtual std::optional<QList<TKOBUModelBase *>>
    GetBuildingBlocks(const QString &aPropertyName) = 0;
};
#define IKOBUTextBlockModel_iid "KOBU.IKOBUTextBlockModel"
Q_DECLARE_INTERFACE(IKOBUTextBlockModel, IKOBUTextBlockModel_iid)

// String key -> model, in insertion order, not owning. A model destroyed elsewhere
// reads as an entry without a model (never as a dangling pointer).
class TKOBUModelDictionary
{
public:
    // Adds or replaces the model under aKey (a replaced key keeps its position).
    void AddOrSetValue(const QString &aKey, TKOBUModelBase *aModel);
    // Adds the model under a new key; a key already present is an error.
    void Add(const QString &aKey, TKOBUModelBase *aModel);
    bool Remove(const QString &aKey);
    void Clear() { fEntries.clear(); }

    bool ContainsKey(const QString &aKey) const { return indexOf(aKey) >= 0; }
    bool ContainsValue(const TKOBUModelBase *aModel) const;
    // The model under aKey, or none (also for an unknown key).
    TKOBUModelBase *Value(const QString &aKey) const;
    int Count() const { return int(fEntries.size()); }
    QStringList Keys() const;
    // The models in insertion order; entries whose model is gone are left out.
    QList<TKOBUModelBase *> Values() const;

private:
    int indexOf(const QString &aKey) const;

    struct Entry
    {
        QString key;
        QPointer<TKOBUModelBase> model;
    };
    QList<Entry> fEntries;
};
