#pragma once

#include "KOBUError.h"
#include "KOBUModelsBase.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>

class TKOBUModelPersistancyHandler;

// The class of a module (the frame registry is keyed by it).
using TKOBUModuleClass = const QMetaObject *;

// What saving a module's models did.
struct TKOBUSaveReport
{
    int Saved = 0;   // stored locally
    int Sent = 0;    // delivered to the sync server
    int NotSent = 0; // never loaded: neither stored locally nor sent
    // Errors of the local saves (each save's text).
    QStringList LocalErrors;
    // Remote saves that were not delivered (their errors, when one was thrown).
    int Failed = 0;
    QStringList RemoteErrors;

    bool Ok() const { return NotSent == 0 && LocalErrors.isEmpty() && Failed == 0; }
    TKOBUSaveReport &operator+=(const TKOBUSaveReport &aOther);
};

// Application logic behind one entry of the module list and one view. Modules form a
// tree; persistence handlers are set on the root and found through the parent chain.
// Every subclass carries Q_OBJECT: its class name is its default title and its
// meta-object is its key in the frame registry.
class TKOBUModuleBase : public QObject, public IKOBUModelNotifyer, public IKOBUModelObserver
{
    Q_OBJECT

public:
    explicit TKOBUModuleBase(TKOBUModuleBase *AController = nullptr);
    ~TKOBUModuleBase() override;

    virtual int GetNumber() const;
    virtual void SetNumber(int Value);
    // The title set from outside, else the class name.
    virtual QString GetTitle() const;
    void SetTitle(const QString &Value) { fTitle = Value; }

    // Own remote handler, else the parent's, else none.
    virtual TKOBUModelPersistancyHandler *GetPersistancyHandler() const;
    // Own local handler, else the parent's, else none.
    TKOBUModelPersistancyHandler *GetPersistancyHandlerLocal() const;
    // The module owns the handlers it is given.
    void SetPersistancyHandler(std::unique_ptr<TKOBUModelPersistancyHandler> Value);
    void SetPersistancyHandlerLocal(std::unique_ptr<TKOBUModelPersistancyHandler> Value);

    void ReceiveNotification(int aMessage) override;

    virtual bool ShowBackButton() const;
    // Rebuilds the sub modules; the base clears the list.
    virtual void CreateSubModules();
    // Appends the modules that stand for this one in the module list; the base appends itself.
    virtual void AddModulesToShow(QList<TKOBUModuleBase *> &where);
    // ";"-separated category names under which this module's sub modules are grouped.
    virtual QString CategoriesToShow() const;
    // The category under which this module is listed.
    virtual QString Category() const;
    // Called each time the module is selected or its scope is shown.
    virtual void Select();

    // Saves every model of the module (each the model GetModelToSave names) locally,
    // then on the sync server. A model that was never loaded (vmsUnknown) is neither,
    // except a header's status save, which carries no model data. Never throws: every
    // error is in the report.
    TKOBUSaveReport SaveModels();
    // Saves one model of the module (the model its GetModelToSave names) the same way.
    TKOBUSaveReport SaveModel(TKOBUModelBase *aModel);

    TKOBUModuleBase *Controller() const { return FController; }
    void SetController(TKOBUModuleBase *Value) { FController = Value; }

    // Sub modules in display order; the list does not own them. Modules that were
    // destroyed meanwhile are left out.
    QList<TKOBUModuleBase *> SubModules() const;
    void AddSubModule(TKOBUModuleBase *aModule);
    void ClearSubModules() { FSubModules.clear(); }

    // The models this module works on, not owned; the main model under the empty key.
    TKOBUModelDictionary &Models() { return FModels; }
    const TKOBUModelDictionary &Models() const { return FModels; }

    void Subscribe(IKOBUModelObserver *aObserver) override { FObserverList.Subscribe(aObserver); }
    void UnSubscribe(IKOBUModelObserver *aObserver) override
    {
        FObserverList.UnSubscribe(aObserver);
    }
    // Calls ReceiveNotification on every observer in subscription order.
    void Notify(int aMessage) override { FObserverList.Notify(aMessage); }
    const TKOBUObserverList &ObserverList() const { return FObserverList; }

private:
    QString fTitle;
    TKOBUModuleBase *FController = nullptr;
    QList<QPointer<TKOBUModuleBase>> FSubModules;
    TKOBUModelDictionary FModels;
    std::unique_ptr<TKOBUModelPersistancyHandler> FPersistancyHandler;
    std::unique_ptr<TKOBUModelPersistancyHandler> FPersistancyHandlerLocal;
    TKOBUObserverList FObserverList;
};

// A small list of modules of one class, owning them or not as chosen at creation.
template<class T> class TKOBUModulesList
{
public:
    TKOBUModulesList(TKOBUModuleBase *AController, bool FreeItems)
        : FController(AController)
        , fOwns(FreeItems)
    {}
    virtual ~TKOBUModulesList() { Clear(); }
    TKOBUModulesList(const TKOBUModulesList &) = delete;
    TKOBUModulesList &operator=(const TKOBUModulesList &) = delete;

    TKOBUModuleBase *Controller() const { return FController; }
    int Count() const { return int(flist.size()); }
    virtual QString Title() const
    {
        return QStringLiteral("TKOBUModulesList<%1>")
            .arg(QString::fromLatin1(T::staticMetaObject.className()));
    }

    // The module at idx, or none when idx is outside 0 .. Count - 1.
    T *Items(int idx) const { return idx >= 0 && idx < Count() ? flist[idx] : nullptr; }
    int IndexOf(const T *AItem) const { return int(flist.indexOf(const_cast<T *>(AItem))); }

    // Appends; returns the new index.
    int Add(T *AItem)
    {
        flist.append(AItem);
        return Count() - 1;
    }

    // Removes the first occurrence (freeing it if the list owns it); its former index or -1.
    int Remove(T *AItem)
    {
        const int i = IndexOf(AItem);
        if (i >= 0) {
            flist.removeAt(i);
            if (fOwns)
                delete AItem;
        }
        return i;
    }

    // Moves the item one place up; returns i - 1 (-1 for the first item, which stays,
    // -2 for an item not in the list).
    int Up(T *AItem)
    {
        const int i = IndexOf(AItem);
        if (i > 0)
            flist.move(i, i - 1);
        return i - 1;
    }

    // Moves the item one place down; returns i + 1. The last item or an item not in
    // the list is refused with an error.
    int Down(T *AItem)
    {
        const int i = IndexOf(AItem);
        if (i < 0 || i + 1 >= Count())
            throw EKOBUError(
                QStringLiteral("Listenindex außerhalb des gültigen Bereichs (%1)").arg(i + 1));
        flist.move(i, i + 1);
        return i + 1;
    }

    // Puts the modules into aOrder, which must hold exactly the list's modules, each once;
    // anything else raises an error and leaves the order as it was.
    void Reorder(const QList<T *> &aOrder)
    {
        bool same = aOrder.size() == flist.size();
        for (qsizetype i = 0; same && i < aOrder.size(); ++i)
            same = flist.contains(aOrder[i]) && aOrder.indexOf(aOrder[i]) == i;
        if (!same)
            throw EKOBUError(
                QStringLiteral("Die neue Reihenfolge enthält nicht genau die Module der Liste"));
        flist = aOrder;
    }

    // The module with the highest index that holds aModel among its models, or none.
    T *ItemWithModel(const TKOBUModelBase *aModel) const
    {
        for (int i = Count() - 1; i >= 0; --i) {
            if (flist[i]->Models().ContainsValue(aModel))
                return flist[i];
        }
        return nullptr;
    }

    void Clear()
    {
        const QList<T *> items = std::exchange(flist, {});
        if (fOwns)
            qDeleteAll(items);
    }

    // Sorts by Number, ascending; modules with equal numbers may change places.
    void Sort()
    {
        std::sort(flist.begin(), flist.end(),
                  [](const T *a, const T *b) { return a->GetNumber() < b->GetNumber(); });
    }

private:
    QList<T *> flist;
    TKOBUModuleBase *FController;
    bool fOwns;
};

// Modules replaced while a handler of theirs (or of their view) may still run: each is
// freed through the event loop, and whatever is still pending when the holder goes is
// freed then.
class TKOBUReleasedModules
{
public:
    TKOBUReleasedModules() = default;
    ~TKOBUReleasedModules();
    TKOBUReleasedModules(const TKOBUReleasedModules &) = delete;
    TKOBUReleasedModules &operator=(const TKOBUReleasedModules &) = delete;

    // Frees aModule once the event loop runs again (none is ignored).
    void Release(TKOBUModuleBase *aModule);
    // The released modules that are not freed yet.
    int Pending() const;

private:
    QList<QPointer<TKOBUModuleBase>> fPending;
};
