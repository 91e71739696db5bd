/*
 * Moves a module or object, with the objects found from it, from the calling thread to a target
 * thread. Module follows sub modules, competition modules and models; Object follows children, sub
 * models, list items and QObject properties. Both share one set of visited objects, so cycles end.
 * The call must come from the thread the objects live in, because Qt lets an object be pushed only
 * out of its current thread; objects living elsewhere are walked but not moved.
 */
#include "KOBUThreadHandOver.h"

#include "HvkJSONData.h"
#include "KOBUModelsBase.h"
#include "KOBUModuleBase.h"
#include "KOBUModuleVersions.h"
#include "KOBUModulesLogging.h"

#include <QMetaProperty>
#include <QSet>
#include <QThread>

namespace {

// The names a class lists under "KOBUCreatedOnRead" (its own and its bases').
QStringList createdOnRead(const QMetaObject *aClass)
{
    QStringList names;
    for (int i = 0; i < aClass->classInfoCount(); ++i) {
        const QMetaClassInfo info = aClass->classInfo(i);
        if (qstrcmp(info.name(), "KOBUCreatedOnRead") == 0)
            names << QString::fromLatin1(info.value()).split(QLatin1Char(';'));
    }
    return names;
}

class THandOver
{
public:
    explicit THandOver(QThread *aTarget)
        : fTarget(aTarget)
        , fOwn(QThread::currentThread())
    {}

    void Module(TKOBUModuleBase *aModule)
    {
        if (!aModule || fVisited.contains(aModule))
            return;
        Object(aModule);
        for (TKOBUModuleBase *sub : aModule->SubModules())
            Module(sub);
        if (auto *parts = qobject_cast<TKOBUModuleTournamentParts *>(aModule)) {
            for (int i = 0; i < parts->PartList().Count(); ++i)
                Module(parts->PartList().Items(i));
        }
        for (TKOBUModelBase *model : aModule->Models().Values())
            Object(model);
    }

    void Object(QObject *aObject)
    {
        if (!aObject || fVisited.contains(aObject))
            return;
        // Marked before the walk goes deeper, so an object that refers back to this one ends the
        // recursion.
        fVisited.insert(aObject);
        move(aObject);
        for (QObject *child : aObject->children())
            Object(child);
        if (auto *model = qobject_cast<TKOBUModelBase *>(aObject)) {
            for (TKOBUModelBase *sub : model->Submodels())
                Object(sub);
        }
        if (auto *list = qobject_cast<THvkJSONArrayData *>(aObject)) {
            for (int i = 0; i < list->Count(); ++i)
                Object(list->ItemAt(i));
        }
        const QMetaObject *meta = aObject->metaObject();
        const QStringList skipped = createdOnRead(meta);
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const QMetaProperty p = meta->property(i);
            // Only properties declared exactly as QObject * are followed; a more specific pointer
            // type has another type id and is passed over. Names in the skip list are tested
            // before the read, so their getters do not run.
            if (p.metaType().id() != QMetaType::QObjectStar ||
                skipped.contains(QString::fromLatin1(p.name())))
                continue;
            Object(p.read(aObject).value<QObject *>());
        }
    }

private:
    void move(QObject *aObject)
    {
        if (aObject->thread() != fOwn || fOwn == fTarget)
            return;
        // Children move with their parent.
        QObject *top = aObject;
        // Qt refuses to move an object that has a parent, so the topmost ancestor in this thread
        // is moved and takes its whole tree along, including siblings of aObject.
        while (top->parent() && top->parent()->thread() == fOwn)
            top = top->parent();
        if (top->parent()) {
            qCWarning(lcModules) << "cannot hand over" << aObject->metaObject()->className()
                                 << ": its parent lives in another thread";
            return;
        }
        top->moveToThread(fTarget);
    }

    QThread *fTarget;
    QThread *fOwn;
    QSet<QObject *> fVisited;
};

} // namespace

void KOBUThreadHandOver::HandOverModule(TKOBUModuleBase *aModule, QThread *aTarget)
{
    THandOver(aTarget).Module(aModule);
}

void KOBUThreadHandOver::HandOverObject(QObject *aObject, QThread *aTarget)
{
    THandOver(aTarget).Object(aObject);
}
