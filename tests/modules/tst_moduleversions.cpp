/*
 * Tests the modules below a tournament version: what they list, which contacts they add to the
 * show, when replaced modules are freed and which version counts as the last. Most tests start
 * from a TKOBUOpenedShow, which supplies project, version, show and version module, and call
 * CreateSubModules before reaching for a submodule. Modules that are dropped are only queued for
 * deletion, so the tests flush that queue with runDeferredDeletes before checking that they are
 * gone.
 */
#include "HvkJSONObjects.h"
#include "KOBUModelProjectVersions.h"
#include "KOBUModelText.h"
#include "KOBUModelTournament.h"
#include "KOBUModelTournamentParts.h"
#include "KOBUModuleFees.h"
#include "KOBUModuleHandling.h"
#include "KOBUModuleObjWContext.h"
#include "KOBUModuleText.h"
#include "KOBUModuleVersions.h"
#include "KOBUOpenedShow.h"

#include <QJsonObject>
#include <QPointer>
#include <QTest>

#include <memory>

namespace {

using TListed = QList<QPair<QString, QString>>;

// The list as the main window builds it for a pushed version scope: (category, title).
TListed moduleTree(TKOBUModuleBase *aScope)
{
    // Creates the children of the scope, then for each child its own children, and lets the child
    // add its entries. One child can add several: the opened show has 10 submodules but 13 rows,
    // as the competitions module adds its overview and three parts.
    aScope->CreateSubModules();
    TListed out;
    for (TKOBUModuleBase *S : aScope->SubModules()) {
        S->CreateSubModules();
        QList<TKOBUModuleBase *> list;
        S->AddModulesToShow(list);
        for (TKOBUModuleBase *M : list)
            out.append({M->Category(), M->GetTitle()});
    }
    return out;
}

// Keeps the message numbers in order of arrival, so a doubled notification shows up as well as a
// missing one.
struct TRecordingObserver : IKOBUModelObserver
{
    void ReceiveNotification(int aMessage) override { received << aMessage; }
    QList<int> received;
};

void runDeferredDeletes()
{
    // No event loop runs inside a test function, so deletions queued with deleteLater() would stay
    // pending. The null receiver delivers them for all objects of this thread.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestModuleVersions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { RegisterContactModels(); }

    void moduleTreeOfTheOpenedShow()
    {
        TKOBUOpenedShow opened;
        TKOBUModuleTournamentVersion *V = opened.VersionModule;
        QCOMPARE(V->CategoriesToShow(),
                 QStringLiteral("Allgemeine Daten;Adressen;Texte;Gebühren;Prüfungen"));
        QCOMPARE(V->GetTitle(), QStringLiteral("[325002] "));
        QCOMPARE(V->Tournament(), opened.Show);
        QCOMPARE(opened.Project->Handling()->LastVersion(), V);

        const QString general = QStringLiteral("Allgemeine Daten");
        const QString texts = QStringLiteral("Texte");
        const QString addresses = QStringLiteral("Adressen");
        const QString parts = QStringLiteral("Prüfungen");
        // The order is that of the submodules, not of CategoriesToShow: there "Adressen" comes
        // before "Texte", here the texts come first.
        const TListed expected{{general, QStringLiteral("325002 Beispielstadt")},
                               {general, QStringLiteral("Turnier-Offizielle")},
                               {texts, QStringLiteral("Besondere Bestimmungen")},
                               {texts, QStringLiteral("Teilnehmerkreis")},
                               {texts, QStringLiteral("Beschaffenheit Plätze")},
                               {addresses, QStringLiteral("Nennungen")},
                               {addresses, QStringLiteral("Rechnung")},
                               {addresses, QStringLiteral("NeOn Verwalter")},
                               {QStringLiteral("Gebühren"), QStringLiteral("Preise und Gebühren")},
                               {parts, QStringLiteral("Prüfungen Übersicht")},
                               {parts, QStringLiteral("1 Dressurprüfung")},
                               {parts, QStringLiteral("2 Springprüfung")},
                               {parts, QStringLiteral("3 Dressurprüfung")}};
        QCOMPARE(moduleTree(V), expected);
        for (TKOBUModuleBase *S : V->SubModules())
            QVERIFY(S->ShowBackButton());
        QCOMPARE(V->Header()->Tournament(), opened.Show);
        QCOMPARE(V->Officials()->Tournament(), opened.Show);
        QCOMPARE(V->Parts()->Tournament(), opened.Show);
        // Positions count from 0 and competition numbers from 1, so position 1 holds number 2 and
        // belongs to the show's item 1.
        QCOMPARE(V->Parts()->PartList().Items(1)->GetNumber(), 2);
        QCOMPARE(V->Parts()->PartList().Items(1)->MyModel(),
                 opened.Show->TournamentParts()->Item(1));
        QCOMPARE(V->BBSt()->TextModel(), opened.Show->BesBestimmungen());
        QCOMPARE(V->BBSt()->TextBausteine(), QStringLiteral("BBst"));
        QCOMPARE(V->Teilnehmerkreis()->TextBausteine(), QStringLiteral("TNGr"));
        QCOMPARE(V->FieldConds()->TextModel(), opened.Show->BeschaffenheitPlatz());
        QCOMPARE(V->FieldConds()->TextBausteine(), QStringLiteral("FieldCond"));

        // The version module lists itself and the competitions; the handling its last version.
        QList<TKOBUModuleBase *> where;
        // With 10 submodules this gives 11 entries, the version module first. The version module's
        // own list has 4: itself and the three competitions.
        opened.Project->Handling()->AddModulesToShow(where);
        QCOMPARE(where.value(0), V);
        QCOMPARE(where.size(), 1 + V->SubModules().size());
        where.clear();
        V->AddModulesToShow(where);
        QCOMPARE(where.size(), 4);
    }

    void withoutAVersionModelNothingIsListed()
    {
        // A version module without a model: the title falls back to a fixed text, and creating the
        // submodules must cope with the missing show.
        TKOBUModuleTournamentVersion V;
        QCOMPARE(V.GetTitle(), QStringLiteral("keine Daten"));
        QVERIFY(moduleTree(&V).isEmpty());
        // A header without a version module as parent has no show.
        TKOBUModuleTournamentHeader header(nullptr);
        QCOMPARE(header.GetTitle(), QStringLiteral("keine Daten da"));
    }

    void contacts_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("jsonKey");
        QTest::addColumn<bool>("read");
        // Expected bit mask of the offered contexts: 31 has the five lowest bits set, 3 the two
        // lowest, and 6 the second and third.
        QTest::addColumn<int>("contexts");
        QTest::newRow("entries, created") << "Nennungen"
                                          << "Nenn" << false << 31;
        QTest::newRow("billing, created") << "Rechnung"
                                          << "Bill" << false << 3;
        QTest::newRow("administrator, read") << "NeOn Verwalter"
                                             << "Online" << true << 6;
    }

    void contacts()
    {
        QFETCH(QString, title);
        QFETCH(QString, jsonKey);
        QFETCH(bool, read);
        QFETCH(int, contexts);
        TKOBUOpenedShow opened;
        THvkKobuTournamentData *T = opened.Show;
        // Taken before the submodules exist. A contact that is null here must be created by its
        // module; the other one comes with the show.
        const QHash<QString, TKOBUModelWithContexts *> before{{"Nennungen", T->Nennung()},
                                                              {"Rechnung", T->Rechnung()},
                                                              {"NeOn Verwalter", T->NeOnAP()}};
        QCOMPARE(before.value(title) != nullptr, read);
        opened.VersionModule->CreateSubModules();
        TKOBUModuleObjWContexts *module = nullptr;
        for (TKOBUModuleBase *S : opened.VersionModule->SubModules()) {
            if (S->GetTitle() == title)
                module = qobject_cast<TKOBUModuleObjWContexts *>(S);
        }
        QVERIFY(module);
        TKOBUModelWithContexts *contact = module->TheObject();
        QVERIFY(contact);
        // A contact that was already there must be used as it is, not replaced by a new object.
        if (read)
            QCOMPARE(contact, before.value(title));
        // A created contact must be attached to the show. Otherwise it would be missing from the
        // JSON checked next and lost on saving.
        QCOMPARE(contact->MasterModel(), T);
        QVERIFY(T->GetAsJSON().toObject().contains(jsonKey));
        QCOMPARE(contact->ContextsToShow().Bits(), contexts);
        if (title == QStringLiteral("NeOn Verwalter")) {
            QVERIFY(!contact->CanChangeType());
            QCOMPARE(contact->Info(), QStringLiteral("Nur Info an LV; NeOn verwendet nur die dort "
                                                     "hinterlegte EMail-Adresse."));
        }
    }

    void kindlessEntriesAddressSurvivesSaveAndRead()
    {
        TKOBUOpenedShow opened;
        opened.VersionModule->CreateSubModules();
        // This contact is not part of the opened show; it exists only because CreateSubModules has
        // just created it.
        opened.Show->Nennung()->Adresse()->Strasse = QStringLiteral("Am Turnierplatz 7");
        const QString saved = opened.Show->GetAsJSONText();

        // Declared before V, so it outlives the module that refers to it.
        TKOBUModelProjectVersion version;
        version.Time = 1;
        QVERIFY(version.Tournament()->SetAsJSONText(saved));
        // Checked before any module exists. Otherwise CreateSubModules would create an empty
        // contact and hide that the saved one was not read.
        QVERIFY(version.Tournament()->Nennung());
        TKOBUModuleTournamentVersion V;
        V.Models().AddOrSetValue(QString(), &version);
        V.CreateSubModules();
        QCOMPARE(V.Nennung()->TheObject(), version.Tournament()->Nennung());
        QCOMPARE(V.Nennung()->TheObject()->Adresse()->Strasse, QStringLiteral("Am Turnierplatz 7"));
        QCOMPARE(V.Nennung()->TheObject()->ContextsToShow().Bits(), 31);
    }

    void repeatedCreateSubModulesFreesTheReplacedOnes()
    {
        TKOBUOpenedShow opened;
        TKOBUModuleTournamentVersion *V = opened.VersionModule;
        V->CreateSubModules();
        // A QPointer turns null when its object is destroyed, so the old modules can be checked
        // without touching freed memory.
        QList<QPointer<TKOBUModuleBase>> old;
        for (TKOBUModuleBase *S : V->SubModules())
            old << S;
        // The part modules are collected separately, as they sit in the PartList of the
        // competitions module and not among the submodules of V.
        for (int i = 0; i < V->Parts()->PartList().Count(); ++i)
            old << V->Parts()->PartList().Items(i);
        V->CreateSubModules();
        // Still 10 and not 20: the second call replaces the modules instead of adding to them.
        QCOMPARE(V->SubModules().size(), 10);
        runDeferredDeletes();
        for (const QPointer<TKOBUModuleBase> &m : old)
            QVERIFY(!m);

        // A single 107 shows that the new competitions module forwards the show's message exactly
        // once after the rebuild.
        TRecordingObserver observer;
        V->Parts()->Subscribe(&observer);
        opened.Show->Notify(107);
        QCOMPARE(observer.received, QList<int>{107});
        // The observer is a local that is destroyed before the opened show, so it has to be taken
        // off first.
        V->Parts()->UnSubscribe(&observer);
    }

    void removedPartModuleIsFreedByTheEventLoop()
    {
        TKOBUOpenedShow opened;
        opened.VersionModule->CreateSubModules();
        TKOBUModuleTournamentParts *parts = opened.VersionModule->Parts();
        QPointer<TKOBUModuleTournamentPart> second = parts->PartList().Items(1);
        // The module leaves the list at once but lives on until the queued deletion runs, so a
        // caller may still be using it during the current event.
        parts->RemovePartModule(second);
        QCOMPARE(parts->PartList().Count(), 2);
        QVERIFY(second);
        runDeferredDeletes();
        QVERIFY(!second);
        // Only the module was removed; its model is still in the show and can get a new one. That
        // one is appended at position 2, yet its title keeps number 2, which therefore comes from
        // the model and not from the position.
        TKOBUModuleTournamentPart *added =
            parts->AddPartModule(opened.Show->TournamentParts()->Item(1));
        QCOMPARE(parts->PartList().Items(2), added);
        QCOMPARE(added->GetTitle(), QStringLiteral("2 Springprüfung"));
    }

    void last_data()
    {
        QTest::addColumn<QList<double>>("times");
        // Index of the expected version, or -1 if there is none.
        QTest::addColumn<int>("expected");
        QTest::newRow("empty") << QList<double>{} << -1;
        QTest::newRow("all zero") << QList<double>{0, 0, 0} << -1;
        // A later entry has to be strictly greater to win, so 5, 7, 7 gives index 1. Times of zero
        // or below never count, which is why -3, 0 gives none.
        QTest::newRow("equal times: the first") << QList<double>{5, 7, 7} << 1;
        QTest::newRow("a later time wins") << QList<double>{5, 9, 7} << 1;
        QTest::newRow("before the zero date never") << QList<double>{-3, 0} << -1;
    }

    void last()
    {
        QFETCH(QList<double>, times);
        QFETCH(int, expected);
        // These vectors own the objects and the list below gets raw pointers, so it is declared
        // last and destroyed first. Growing a vector moves the unique_ptrs but not the objects, so
        // pointers already pushed stay valid.
        std::vector<std::unique_ptr<TKOBUModelProjectVersion>> versions;
        std::vector<std::unique_ptr<TKOBUModuleTournamentVersion>> modules;
        TKOBUModuleTournamentVersions list(nullptr, false);
        for (double time : times) {
            versions.push_back(std::make_unique<TKOBUModelProjectVersion>());
            versions.back()->Time = time;
            modules.push_back(std::make_unique<TKOBUModuleTournamentVersion>());
            modules.back()->Models().AddOrSetValue(QString(), versions.back().get());
            list.Push(modules.back().get());
        }
        QCOMPARE(list.Last(), expected < 0 ? nullptr : modules[size_t(expected)].get());
    }

    void buildingBlocksComeFromTheTextsShow()
    {
        TKOBUOpenedShow opened;
        opened.VersionModule->CreateSubModules();
        const QString path = QStringLiteral("BesBestimmungen.Text");
        // The text module has to give the same result as the show asked directly for that path.
        const auto blocks = opened.VersionModule->BBSt()->GetBuildingBlocks(path);
        QCOMPARE(blocks, opened.Show->GetBuildingBlocks(path));

        // A text model that belongs to no show has nowhere to get building blocks from, so the
        // result must be empty rather than a crash.
        TKOBUModelText loose;
        TKOBUModuleTournamentText text;
        text.SetTextModel(&loose);
        QVERIFY(!text.GetBuildingBlocks(path));
    }

    void freedVersionModuleLeavesTheShow()
    {
        TKOBUOpenedShow opened;
        // A second version module on the same version and project. The show still belongs to
        // opened and must survive the end of this module.
        auto V = std::make_unique<TKOBUModuleTournamentVersion>(opened.Project);
        V->Models().AddOrSetValue(QString(), opened.Version);
        V->CreateSubModules();
        V.reset();
        // Frees whatever the module's destruction left queued, so the accesses below run after all
        // of it is gone.
        runDeferredDeletes();
        // ASan reports any use of a freed show.
        QCOMPARE(opened.Show->VANummer, QStringLiteral("325002"));
        // The freed module created this contact, but it belongs to the show and therefore stays.
        QVERIFY(opened.Show->Nennung());
        // Would reach a freed module if one had stayed subscribed to the show.
        opened.Show->Notify(107);
    }
};

// Supplies the application object that the posted delete events need.
QTEST_MAIN(TestModuleVersions)
#include "tst_moduleversions.moc"
