/*
 * Checks the module base class and the list template that holds modules. The first slots build
 * small trees through the controller argument and look at titles, persistency handlers,
 * notifications and sub-modules. The later ones change a TKOBUModulesList and mostly compare its
 * order through numbers(), which reads the modules' numbers. Whether a module lives on the heap or
 * on the stack matters throughout, as the list's second constructor argument decides whether it
 * frees its modules.
 */
#include "KOBUModuleBase.h"
#include "KOBUPersistancyHandler.h"
#include "KOBUTestSupport.h"

#include <QPointer>
#include <QTest>

namespace {

// Carries a settable number, so that a list can be sorted and its order read back. Q_OBJECT gives
// it a meta-object of its own; without it, the class name found there would be that of the base.
class TNumberedModule : public TKOBUModuleBase
{
    Q_OBJECT

public:
    explicit TNumberedModule(int aNumber, TKOBUModuleBase *aController = nullptr)
        : TKOBUModuleBase(aController)
        , number(aNumber)
    {}
    int GetNumber() const override { return number; }
    void SetNumber(int Value) override { number = Value; }
    int number;
};

struct RecordingObserver : IKOBUModelObserver
{
    void ReceiveNotification(int aMessage) override
    {
        // Recorded before the callback runs, so the message counts as received even if the
        // callback unsubscribes this observer.
        received << aMessage;
        if (onNotify)
            onNotify();
    }
    QList<int> received;
    std::function<void()> onNotify;
};

QList<int> numbers(const TKOBUModulesList<TNumberedModule> &list)
{
    QList<int> result;
    for (int i = 0; i < list.Count(); ++i)
        result << list.Items(i)->GetNumber();
    return result;
}

} // namespace

class TestModuleBase : public QObject
{
    Q_OBJECT

private slots:
    void titleIsClassNameUntilSet()
    {
        TNumberedModule m(1);
        QCOMPARE(m.GetTitle(), QStringLiteral("TNumberedModule"));
        m.SetTitle(QStringLiteral("Turnier"));
        QCOMPARE(m.GetTitle(), QStringLiteral("Turnier"));
        TKOBUModuleBase base;
        QCOMPARE(base.GetTitle(), QStringLiteral("TKOBUModuleBase"));
    }

    void baseBehaviour()
    {
        TKOBUModuleBase m;
        QCOMPARE(m.GetNumber(), 0);
        QVERIFY(m.ShowBackButton());
        QVERIFY(m.CategoriesToShow().isEmpty());
        QVERIFY(m.Category().isEmpty());
        QList<TKOBUModuleBase *> shown;
        m.AddModulesToShow(shown);
        QCOMPARE(shown, QList<TKOBUModuleBase *>{&m});
    }

    void handlersAreFoundUpTheParentChain()
    {
        TKOBUModuleBase root;
        auto remote = std::make_unique<TKOBUModelPersistancyHandler>(QStringLiteral("r"));
        auto local = std::make_unique<TKOBUModelPersistancyHandler>(QStringLiteral("l"));
        // The raw pointers must be taken before std::move empties the unique_ptrs. From then on
        // root owns the handlers, and the pointers serve for comparison only.
        TKOBUModelPersistancyHandler *r = remote.get();
        TKOBUModelPersistancyHandler *l = local.get();
        root.SetPersistancyHandler(std::move(remote));
        root.SetPersistancyHandlerLocal(std::move(local));

        TKOBUModuleBase child(&root);
        TKOBUModuleBase grandChild(&child);
        // Neither grandChild nor child has a handler, so the search climbs two steps to root.
        QCOMPARE(grandChild.GetPersistancyHandler(), r);
        QCOMPARE(grandChild.GetPersistancyHandlerLocal(), l);

        // A handler set lower in the tree wins for that branch.
        auto own = std::make_unique<TKOBUModelPersistancyHandler>(QStringLiteral("o"));
        TKOBUModelPersistancyHandler *o = own.get();
        child.SetPersistancyHandler(std::move(own));
        QCOMPARE(grandChild.GetPersistancyHandler(), o);
        // The two kinds of handler are looked up separately: child now overrides one, while the
        // local one still comes from root.
        QCOMPARE(grandChild.GetPersistancyHandlerLocal(), l);

        TKOBUModuleBase detached;
        QCOMPARE(detached.GetPersistancyHandler(), nullptr);
        QCOMPARE(detached.GetPersistancyHandlerLocal(), nullptr);
    }

    void observers()
    {
        TKOBUModuleBase m;
        RecordingObserver a, b;
        m.Subscribe(&a);
        // The second subscription of the same observer has no effect, so 107 arrives once.
        // Unsubscribing null or an observer that never subscribed is ignored.
        m.Subscribe(&a);
        m.Subscribe(&b);
        m.UnSubscribe(nullptr);
        RecordingObserver stranger;
        m.UnSubscribe(&stranger);
        m.Notify(107);
        QCOMPARE(a.received, QList<int>{107});
        QCOMPARE(b.received, QList<int>{107});

        // An observer that unsubscribes itself and the next one while being notified.
        a.onNotify = [&] {
            m.UnSubscribe(&a);
            m.UnSubscribe(&b);
        };
        // The observer a comes first and removes itself and b during the call, so Notify has to
        // cope with a list that shrinks under it, and b must not get the 1.
        m.Notify(1);
        QCOMPARE(a.received, (QList<int>{107, 1}));
        QCOMPARE(b.received, QList<int>{107});
        QCOMPARE(m.ObserverList().Count(), 0);
    }

    void subModulesForgetDestroyedModules()
    {
        TKOBUModuleBase root;
        // On the heap, so that it can be destroyed while root still lists it.
        auto *gone = new TKOBUModuleBase(&root);
        TKOBUModuleBase stays(&root);
        root.AddSubModule(gone);
        root.AddSubModule(&stays);
        delete gone;
        QCOMPARE(root.SubModules(), QList<TKOBUModuleBase *>{&stays});
        // The base creates no sub-modules, so the call leaves the list empty. The remaining module
        // is a stack object, so its pointer may only be dropped, not deleted.
        root.CreateSubModules();
        QVERIFY(root.SubModules().isEmpty());
    }

    void listAddRemoveAndItems()
    {
        TKOBUModuleBase owner;
        TKOBUModulesList<TNumberedModule> list(&owner, true);
        auto *a = new TNumberedModule(1);
        auto *b = new TNumberedModule(2);
        QCOMPARE(list.Add(a), 0);
        QCOMPARE(list.Add(b), 1);
        QCOMPARE(list.Controller(), &owner);
        QCOMPARE(list.Items(-1), nullptr);
        QCOMPARE(list.Items(2), nullptr);
        QCOMPARE(list.Items(1), b);
        QCOMPARE(list.Title(), QStringLiteral("TKOBUModulesList<TNumberedModule>"));

        QPointer<TNumberedModule> watchA(a);
        // Remove returns the index the module had and deletes it at once, so a must not be used
        // from here on. No event loop runs before the next check, so a deferred deletion would
        // fail it.
        QCOMPARE(list.Remove(a), 0);
        QVERIFY(watchA.isNull()); // an owning list frees what it removes
        // A module that is not in the list gives -1 and must not be freed; this one is on the
        // stack.
        TNumberedModule outside(9);
        QCOMPARE(list.Remove(&outside), -1);
        QCOMPARE(list.Count(), 1);
    }

    void listDoesNotFreeWhatItDoesNotOwn()
    {
        TNumberedModule a(1);
        {
            // Both ways of letting go are covered: Clear(), and the end of the inner block, where
            // the list is destroyed with the module still in it.
            TKOBUModulesList<TNumberedModule> list(nullptr, false);
            list.Add(&a);
            list.Clear();
            list.Add(&a);
        }
        QCOMPARE(a.GetNumber(), 1);
    }

    void listUpAndDown()
    {
        TKOBUModulesList<TNumberedModule> list(nullptr, true);
        auto *a = new TNumberedModule(1);
        auto *b = new TNumberedModule(2);
        auto *c = new TNumberedModule(3);
        list.Add(a);
        list.Add(b);
        list.Add(c);

        // Up returns the new index, -1 if the module is already first and -2 if it is not in the
        // list.
        QCOMPARE(list.Up(a), -1);
        QCOMPARE(numbers(list), (QList<int>{1, 2, 3}));
        QCOMPARE(list.Up(c), 1);
        QCOMPARE(numbers(list), (QList<int>{1, 3, 2}));
        TNumberedModule outside(9);
        QCOMPARE(list.Up(&outside), -2);

        QCOMPARE(list.Down(a), 1);
        QCOMPARE(numbers(list), (QList<int>{3, 1, 2}));
        // By now b is last. Where Up returns negative numbers, Down throws, both at the end of the
        // list and for a foreign module, and the order stays.
        QVERIFY_THROWS_EXCEPTION(EKOBUError, list.Down(b));
        QVERIFY_THROWS_EXCEPTION(EKOBUError, list.Down(&outside));
        QCOMPARE(numbers(list), (QList<int>{3, 1, 2}));
    }

    void listSortByNumber()
    {
        TKOBUModulesList<TNumberedModule> list(nullptr, true);
        // Holds a negative number, a duplicate that must survive, and 10, which a comparison as
        // text would put before 3.
        for (int n : {5, -1, 3, 3, 10})
            list.Add(new TNumberedModule(n));
        list.Sort();
        QCOMPARE(numbers(list), (QList<int>{-1, 3, 3, 5, 10}));
    }

    // A new order must hold exactly the list's modules; anything else leaves the order.
    void listReorder()
    {
        TKOBUModulesList<TNumberedModule> list(nullptr, true);
        auto *a = new TNumberedModule(1);
        auto *b = new TNumberedModule(2);
        auto *c = new TNumberedModule(3);
        list.Add(a);
        list.Add(b);
        list.Add(c);
        list.Reorder({c, a, b});
        QCOMPARE(numbers(list), (QList<int>{3, 1, 2}));
        TNumberedModule outside(9);
        // The wrong orders are one too short, one with a duplicate, one with a foreign module and
        // one too long. The second and third have the right length, so comparing lengths is not
        // enough.
        for (const QList<TNumberedModule *> &wrong :
             {QList<TNumberedModule *>{a, b}, QList<TNumberedModule *>{a, b, b},
              QList<TNumberedModule *>{a, b, &outside}, QList<TNumberedModule *>{a, b, c, c}})
            QVERIFY_THROWS_EXCEPTION(EKOBUError, list.Reorder(wrong));
        QCOMPARE(numbers(list), (QList<int>{3, 1, 2}));
    }

    void itemWithModelTakesTheHighestIndex()
    {
        TKOBUModulesList<TNumberedModule> list(nullptr, true);
        TKOBUTestModel shared, other;
        auto *a = new TNumberedModule(1);
        auto *b = new TNumberedModule(2);
        auto *c = new TNumberedModule(3);
        // The shared model sits in a under the empty key and in b under h. The search therefore
        // has to look beyond the empty key, and index 1 wins over index 0.
        a->Models().AddOrSetValue(QString(), &shared);
        b->Models().AddOrSetValue(QStringLiteral("h"), &shared);
        c->Models().AddOrSetValue(QString(), &other);
        list.Add(a);
        list.Add(b);
        list.Add(c);
        QCOMPARE(list.ItemWithModel(&shared), b);
        QCOMPARE(list.ItemWithModel(&other), c);
        TKOBUTestModel unknown;
        QCOMPARE(list.ItemWithModel(&unknown), nullptr);
        QCOMPARE(list.ItemWithModel(nullptr), nullptr);
    }
};

QTEST_GUILESS_MAIN(TestModuleBase)
#include "tst_modulebase.moc"
