/*
 * Links models into a tree and looks them up by key or type code. SetMasterModel enters a model in
 * its master's list, and the destructor cuts the links in both directions, so either side may go
 * first. Dictionaries keep their keys in insertion order beside the model pointers, observer lists
 * pass on integer messages, and the registry turns the type code in a JSON object into a new
 * model.
 */
#include "KOBUModelsBase.h"

#include "KOBUError.h"

#include <QJsonObject>

void TKOBUObserverList::Subscribe(IKOBUModelObserver *aObserver)
{
    // Since nobody is entered twice, one UnSubscribe is enough to remove an observer.
    if (aObserver && !fObservers.contains(aObserver))
        fObservers.append(aObserver);
}

void TKOBUObserverList::UnSubscribe(IKOBUModelObserver *aObserver)
{
    fObservers.removeOne(aObserver);
}

void TKOBUObserverList::Notify(int aMessage) const
{
    // The loop runs over a copy because observers may change the list while being notified; one
    // that joins meanwhile does not get this message.
    const QList<IKOBUModelObserver *> snapshot = fObservers;
    for (IKOBUModelObserver *observer : snapshot) {
        // Skip observers that left the list while earlier ones were notified.
        if (fObservers.contains(observer))
            observer->ReceiveNotification(aMessage);
    }
}

TKOBUModelBase::TKOBUModelBase(TKOBUModelBase *aMasterModel)
    : THvkJSONObjectData(nullptr)
{
    SetMasterModel(aMasterModel);
}

TKOBUModelBase::~TKOBUModelBase()
{
    if (fMasterModel)
        fMasterModel->fSubmodels.removeAll(this);
    // Submodels are detached, not deleted: the master link carries no ownership.
    for (TKOBUModelBase *sub : std::as_const(fSubmodels)) {
        if (sub->fMasterModel == this)
            sub->fMasterModel = nullptr;
    }
}

QString TKOBUModelBase::GetKey() const
{
    return QStringLiteral("???");
}

TKOBUModelBase *TKOBUModelBase::GetModelToSave()
{
    // This goes up one level only: project data yields its header, not the projects model above
    // it.
    return fMasterModel ? fMasterModel.data() : this;
}

TKOBUSyncArgs TKOBUModelBase::GetArgsToSaveOnSync() const
{
    return {GetKey(), Typ(), GetAsJSONText()};
}

THvkJSONObjectData *TKOBUModelBase::CreateJSONObjProp(const QJsonValue &Value)
{
    // Null and undefined mean no object. Other values need an "MTyp", so 5 or {} throws, while an
    // unregistered code gives null.
    if (Value.isUndefined() || Value.isNull())
        return nullptr;
    const QJsonObject obj = Value.toObject();
    const auto it = obj.constFind(QStringLiteral("MTyp"));
    if (!Value.isObject() || it == obj.constEnd())
        throw EKOBUError(QStringLiteral("missing MTyp"));
    return ModelRegistry().Create(it->toString(), this);
}

QString TKOBUModelBase::GenericClassName() const
{
    return QStringLiteral("Basis-Model");
}

void TKOBUModelBase::SetMasterModel(TKOBUModelBase *aValue)
{
    // Without this return, setting the same master again would needlessly move the model to the
    // end of the submodel list.
    if (fMasterModel == aValue)
        return;
    if (fMasterModel)
        fMasterModel->fSubmodels.removeAll(this);
    fMasterModel = aValue;
    if (aValue)
        aValue->fSubmodels.append(this);
}

void TKOBUModelDictionary::AddOrSetValue(const QString &aKey, TKOBUModelBase *aModel)
{
    const int i = indexOf(aKey);
    // An existing key keeps its position; only its model changes.
    if (i >= 0)
        fEntries[i].model = aModel;
    else
        fEntries.append({aKey, aModel});
}

void TKOBUModelDictionary::Add(const QString &aKey, TKOBUModelBase *aModel)
{
    if (indexOf(aKey) >= 0)
        throw EKOBUError(QStringLiteral("Duplicates not allowed: ") + aKey);
    fEntries.append({aKey, aModel});
}

bool TKOBUModelDictionary::Remove(const QString &aKey)
{
    const int i = indexOf(aKey);
    if (i < 0)
        return false;
    fEntries.removeAt(i);
    return true;
}

bool TKOBUModelDictionary::ContainsValue(const TKOBUModelBase *aModel) const
{
    // Entries without a model hold null, so a search for null would otherwise match them.
    if (!aModel)
        return false;
    for (const Entry &e : fEntries) {
        if (e.model == aModel)
            return true;
    }
    return false;
}

TKOBUModelBase *TKOBUModelDictionary::Value(const QString &aKey) const
{
    const int i = indexOf(aKey);
    // Null stands for an unknown key as well as for a key without a model.
    return i >= 0 ? fEntries[i].model.data() : nullptr;
}

QStringList TKOBUModelDictionary::Keys() const
{
    QStringList keys;
    keys.reserve(fEntries.size());
    for (const Entry &e : fEntries)
        keys.append(e.key);
    return keys;
}

QList<TKOBUModelBase *> TKOBUModelDictionary::Values() const
{
    QList<TKOBUModelBase *> values;
    values.reserve(fEntries.size());
    // Entries without a model are left out, so positions here need not match those in Keys().
    for (const Entry &e : fEntries) {
        if (e.model)
            values.append(e.model.data());
    }
    return values;
}

int TKOBUModelDictionary::indexOf(const QString &aKey) const
{
    for (int i = 0; i < fEntries.size(); ++i) {
        if (fEntries[i].key == aKey)
            return i;
    }
    return -1;
}

void TKOBUModelRegistry::Add(const QString &aTyp, Factory aFactory)
{
    if (fFactories.contains(aTyp))
        throw EKOBUError(QStringLiteral("Duplicates not allowed: ") + aTyp);
    fFactories.insert(aTyp, aFactory);
}

TKOBUModelBase *TKOBUModelRegistry::Create(const QString &aTyp, TKOBUModelBase *aMaster) const
{
    // An unknown code gives an empty factory and so a null result, not an error.
    const Factory f = fFactories.value(aTyp);
    return f ? f(aMaster) : nullptr;
}

TKOBUModelRegistry &ModelRegistry()
{
    // Being built on the first call, the registry is ready even for static initialisers in other
    // source files.
    static TKOBUModelRegistry registry;
    return registry;
}
