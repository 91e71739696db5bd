#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

class TKOBUModelBase;

// Load status of a model.
enum class TKOBUModelStatus : int { vmsUnknown = 0, vmsNew = 1, vmsLoaded = 2, vmsSaved = 3 };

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

// Base of every domain model: type code, storage key, master model, load status and
// observers. The JSON binding of the models derives from this class.
class TKOBUModelBase : public QObject, public IKOBUModelNotifyer
{
    Q_OBJECT

public:
    explicit TKOBUModelBase(TKOBUModelBase *aMasterModel = nullptr);
    ~TKOBUModelBase() override;

    // Type code of the model class ("BASE" for the base).
    virtual QString Typ() const;
    // Storage key; the base answers "???".
    virtual QString GetKey() const;
    // The model to store when this one changed: the master if there is one, else itself.
    virtual TKOBUModelBase *GetModelToSave();
    // Key, type code and JSON text: the arguments of a model save on the sync server.
    virtual TKOBUSyncArgs GetArgsToSaveOnSync() const = 0;
    // German display name of the kind of model.
    virtual QString GenericClassName() const;
    virtual void BeforeLocalSave() {}
    virtual void AfterLocalSave() {}

    TKOBUModelStatus Status() const { return fStatus; }
    void SetStatus(TKOBUModelStatus aStatus) { fStatus = aStatus; }

    TKOBUModelBase *MasterModel() const { return fMasterModel; }
    // Appends this model to the master's submodels (once); a model detaches itself
    // from its master when it is destroyed.
    void SetMasterModel(TKOBUModelBase *aValue);
    const QList<TKOBUModelBase *> &Submodels() const { return fSubmodels; }

    void Subscribe(IKOBUModelObserver *aObserver) override { fObservers.Subscribe(aObserver); }
    void UnSubscribe(IKOBUModelObserver *aObserver) override { fObservers.UnSubscribe(aObserver); }
    void Notify(int aMessage) override { fObservers.Notify(aMessage); }
    const TKOBUObserverList &Observers() const { return fObservers; }

private:
    TKOBUModelStatus fStatus = TKOBUModelStatus::vmsUnknown;
    QPointer<TKOBUModelBase> fMasterModel;
    QList<TKOBUModelBase *> fSubmodels;
    TKOBUObserverList fObservers;
};

// String key -> model, in insertion order, not owning. A model destroyed elsewhere
// reads as an entry without a model (never as a dangling pointer).
class TKOBUModelDictionary
{
public:
    // Adds or replaces the model under aKey (a replaced key keeps its position).
    void AddOrSetValue(const QString &aKey, TKOBUModelBase *aModel);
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
