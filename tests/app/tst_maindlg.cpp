#include "KOBUCompEdit.h"
#include "KOBUDlgMain.h"
#include "KOBUFrameRegistration.h"
#include "KOBUModuleBase.h"
#include "KOBUPersistancySyncServer.h"
#include "KOBUTestSupport.h"
#include "KOBUUIFMXFrameAdmin.h"
#include "KOBUUIFMXFrameLogin.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSemaphore>
#include <QTest>

namespace {

// A listed module with a category and hooks for the selection.
class TListedModule : public TKOBUModuleBase
{
    Q_OBJECT

public:
    TListedModule(TKOBUModuleBase *aController, QString aTitle, QString aCategory)
        : TKOBUModuleBase(aController)
        , category(std::move(aCategory))
    {
        SetTitle(aTitle);
    }
    QString Category() const override
    {
        if (throwInCategory)
            throw EKOBUError(QStringLiteral("kaputt"));
        return category;
    }
    void Select() override
    {
        ++selected;
        if (onSelect)
            onSelect();
    }
    bool ShowBackButton() const override { return backButton; }

    QString category;
    bool throwInCategory = false;
    bool backButton = true;
    int selected = 0;
    std::function<void()> onSelect;
};

// A scope module: its sub modules fill the list under its categories.
class TScopeModule : public TKOBUModuleBase
{
    Q_OBJECT

public:
    using TKOBUModuleBase::TKOBUModuleBase;
    QString CategoriesToShow() const override { return categories; }
    void CreateSubModules() override {}
    TListedModule *add(const QString &aTitle, const QString &aCategory)
    {
        children.push_back(std::make_unique<TListedModule>(this, aTitle, aCategory));
        AddSubModule(children.back().get());
        return children.back().get();
    }

    QString categories;
    std::vector<std::unique_ptr<TListedModule>> children;
};

class TNoFrameScope : public TScopeModule
{
    Q_OBJECT

public:
    using TScopeModule::TScopeModule;
};

} // namespace

// A remote handler whose authentication waits for a gate, in slices like the channel.
class TGatedRemote : public TKOBUModelPersistancyHandler
{
public:
    TGatedRemote()
        : TKOBUModelPersistancyHandler(QString())
    {}
    TKOBUAuthentication Authenticate(const QString &, const QString &) override
    {
        while (!gate->tryAcquire(1, 50)) {
            if (QThread::currentThread()->isInterruptionRequested())
                return {};
        }
        return {true, QStringLiteral("OK"), QString()};
    }
    QSemaphore *gate = nullptr;
};

class TestMainDlg : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TKOBUMainDlg> dlg;
    std::unique_ptr<TKOBURecordingDialogs::Guard> dialogs;
    std::unique_ptr<TKOBUMemoryCredentialStore::Guard> store;
    QStringList saveLog;

    TKOBURecordingDialogs &messages() { return **dialogs; }

    // The environment-like scope: two categories, three listed modules.
    std::unique_ptr<TScopeModule> makeScope()
    {
        auto scope = std::make_unique<TScopeModule>(dlg->RootModule());
        scope->categories = QStringLiteral("Allgemeine Daten;Texte");
        scope->add(QStringLiteral("Turnier"), QStringLiteral("Allgemeine Daten"));
        scope->add(QStringLiteral("Ausschreibung"), QStringLiteral("TEXTE"));
        scope->add(QStringLiteral("Sonstiges"), QStringLiteral("Unbekannt"));
        return scope;
    }

private slots:
    void init()
    {
        RegisterFrames();
        dialogs = std::make_unique<TKOBURecordingDialogs::Guard>();
        store = std::make_unique<TKOBUMemoryCredentialStore::Guard>();
        dlg = std::make_unique<TKOBUMainDlg>();
        saveLog.clear();
        dlg->RootModule()->SetPersistancyHandlerLocal(
            std::make_unique<TKOBURecordingHandler>(QStringLiteral("local"), &saveLog));
    }

    void cleanup()
    {
        dlg.reset();
        store.reset();
        dialogs.reset();
    }

    // Closing the window while the login waits for the server never hangs and shows
    // nothing but the question.
    void closingDuringALoginReturns()
    {
        auto remote = std::make_unique<TGatedRemote>();
        QSemaphore gate; // never opened
        remote->gate = &gate;
        dlg->RootModule()->SetPersistancyHandler(std::move(remote));
        auto *view = qobject_cast<TKOBUFMXFrameLogin *>(dlg->ActiveFrame());
        QVERIFY(view);
        view->EditUserID->setText(QStringLiteral("demo"));
        view->EditPWD->setText(QStringLiteral("demo"));
        view->StartLogin();
        QVERIFY(view->LoginRunning());
        dlg->show();
        QVERIFY(dlg->close());
        QElapsedTimer timer;
        timer.start();
        dlg.reset();
        QVERIFY(timer.elapsed() < TKOBUFMXFrameLogin::kStopWaitMs);
        QCoreApplication::processEvents();
        QCOMPARE(messages().texts(), QStringList{"KOBU beenden?"});
    }

    void startUpState()
    {
        QCOMPARE(dlg->windowTitle(), QStringLiteral("KOBU Ortanix"));
        QVERIFY(dlg->Controller()->Scopes().isEmpty());
        QCOMPARE(dlg->LeftWidth(), 0);
        QCOMPARE(dlg->SplitterWidth(), 0);
        QCOMPARE(dlg->BackButtonWidth(), 0);
        QVERIFY(dlg->ActiveFrame());
        QCOMPARE(dlg->ActiveFrame()->Module(), dlg->RootModule());
        QVERIFY(!dlg->ActiveFrame()->isHidden());
        QCOMPARE(dlg->ActiveFrame()->objectName(), QStringLiteral("FTKOBUModuleLogin1"));
        QVERIFY(dlg->FooterText().startsWith(QStringLiteral("  KOBU ")));
        QVERIFY(dlg->VersionPanelText().startsWith(QStringLiteral("   KOBU ")));
        QCOMPARE(dlg->MyProgress()->value(), 0);
        QVERIFY(dynamic_cast<TKOBUPersistancyHandlerSync *>(dlg->ErrorHandler()));
        QCOMPARE(dlg->ErrorHandler(), dlg->RootModule()->GetPersistancyHandler());
    }

    void displayScaleAppliesAtOnce()
    {
        auto scope = makeScope();
        dlg->ScopePush({scope.get(), 0, true});
        dlg->SetDisplayScale(1.0);
        const int unscaled = dlg->LeftWidth();
        QVERIFY(unscaled > 0);
        TKOBUFMXFrame *frame = dlg->ActiveFrame();
        QCOMPARE(frame->Label1->font().pixelSize(), 16);

        dlg->SetDisplayScale(1.5);
        QCOMPARE(dlg->Scale(), 1.5f);
        QCOMPARE(dlg->DataScale(), 1.5);
        // The module list's column keeps its unscaled width.
        QCOMPARE(dlg->LeftWidth(), int(1.5 * unscaled));
        QCOMPARE(frame->Label1->font().pixelSize(), 24);
        QCOMPARE(frame->PanelHeader->height(), 75);
        // A frame created afterwards comes up at the current scale.
        dlg->ModuleListItemSelected(dlg->Item(1));
        QVERIFY(dlg->ActiveFrame() != frame);
        QCOMPARE(dlg->ActiveFrame()->Label1->font().pixelSize(), 24);

        dlg->SetDisplayScale(0);
        QCOMPARE(dlg->Scale(), 1.5f);
        QCOMPARE(dlg->DataScale(), 1.5);
    }

    void showModulesGroupsByCategory()
    {
        auto scope = makeScope();
        scope->categories = QStringLiteral("Allgemeine Daten;Texte;texte");
        dlg->ShowModules(scope.get());
        QCOMPARE(dlg->CategoryTexts(), (QStringList{"Allgemeine Daten", "Texte", "texte"}));
        QCOMPARE(dlg->ItemCount(), 3);
        QCOMPARE(dlg->ItemText(0), QStringLiteral("Turnier"));
        QCOMPARE(dlg->ItemCategory(0), 1);
        QCOMPARE(dlg->ItemCategory(1), 3); // case-insensitive, the last match counts
        QCOMPARE(dlg->ItemCategory(2), -1);
        QCOMPARE(dlg->ItemModule(1), scope->children[1].get());
        // Filling the list selects nothing.
        QCOMPARE(scope->children[0]->selected, 0);
        QVERIFY(scope->children[0]->ObserverList().Contains(dlg.get()));
    }

    void showModulesNamesTheFailingModule()
    {
        auto scope = makeScope();
        scope->children[1]->throwInCategory = true;
        try {
            dlg->ShowModules(scope.get());
            QFAIL("expected an error");
        } catch (const EKOBUError &e) {
            QVERIFY2(e.Message().startsWith(QStringLiteral(
                         "Showmodules vms:TListedModule\r\nShowModules[0]:TListedModule\r\n"
                         "Titel: Ausschreibung")),
                     qPrintable(e.Message()));
        }
    }

    void pushWithoutIndexSelectsNothing()
    {
        auto scope = makeScope();
        dlg->Controller()->DoDisplayChangePushScope()({scope.get(), 7, false});
        QCOMPARE(dlg->Controller()->Scopes().size(), 1);
        QCOMPARE(dlg->Controller()->Scopes().top().idx, -1); // the list's index at push time
        QVERIFY(dlg->LeftWidth() > 0);
        QCOMPARE(dlg->SplitterWidth(), 5);
        QCOMPARE(dlg->ItemCount(), 3);
        for (const auto &child : scope->children)
            QCOMPARE(child->selected, 0);
        // The scope's own frame is the one visible; the login frame is hidden.
        TKOBUFMXFrame *scopeFrame = dlg->Controller()->Frame(scope.get());
        QVERIFY(scopeFrame && !scopeFrame->isHidden());
        QCOMPARE(dlg->ActiveFrame(), scopeFrame);
        QVERIFY(dlg->Controller()->Frame(dlg->RootModule())->isHidden());
    }

    void pushWithIndexShowsTheItemsFrame()
    {
        auto scope = makeScope();
        dlg->ScopePush({scope.get(), 1, true});
        TListedModule *selected = scope->children[1].get();
        QCOMPARE(selected->selected, 1);
        QCOMPARE(dlg->ItemIndex(), 1);
        TKOBUFMXFrame *frame = dlg->Controller()->Frame(selected);
        QCOMPARE(dlg->ActiveFrame(), frame);
        QVERIFY(!frame->isHidden());
        QCOMPARE(frame->Label1->text(), QStringLiteral("Ausschreibung"));
        // Exactly one frame is visible.
        int visible = 0;
        for (auto *f : dlg->findChildren<TKOBUFMXFrame *>())
            visible += f->isHidden() ? 0 : 1;
        QCOMPARE(visible, 1);
        QCOMPARE(dlg->BackButtonWidth(), 250);
        QCOMPARE(dlg->MyProgress()->value(), 0);
    }

    void frameNumbersGrowAcrossModules()
    {
        auto scope = makeScope();
        dlg->ScopePush({scope.get(), 0, true});
        dlg->ModuleListItemSelected(dlg->Item(2));
        QCOMPARE(dlg->Controller()->Frame(scope.get())->objectName(),
                 QStringLiteral("FTScopeModule2"));
        QCOMPARE(dlg->Controller()->Frame(scope->children[0].get())->objectName(),
                 QStringLiteral("FTListedModule3"));
        QCOMPARE(dlg->Controller()->Frame(scope->children[2].get())->objectName(),
                 QStringLiteral("FTListedModule4"));
        // Selecting again reuses the frame.
        dlg->ModuleListItemSelected(dlg->Item(0));
        QCOMPARE(dlg->Controller()->FrameCount(), 4);
    }

    void aScopeWithoutFrameShowsOnlyTheList()
    {
        TKOBUFrameAdmin::Registry().Add(&TNoFrameScope::staticMetaObject, TKOBUFMXFRameClass{});
        TNoFrameScope scope(dlg->RootModule());
        scope.categories = QStringLiteral("Prüfungen");
        scope.add(QStringLiteral("Prüfung 1"), QStringLiteral("Prüfungen"));
        dlg->ScopePush({&scope, 0, false});
        QCOMPARE(dlg->Controller()->Frame(&scope), nullptr);
        QCOMPARE(dlg->ItemCount(), 1);
    }

    void aSecondSelectionIsTurnedAway()
    {
        auto scope = makeScope();
        dlg->ScopePush({scope.get(), 0, false});
        scope->children[0]->onSelect = [this] {
            dlg->ModuleListItemSelected(dlg->Item(1));
        };
        dlg->ModuleListItemSelected(dlg->Item(0));
        QCOMPARE(messages().texts(), QStringList{"Ich arbeite noch, bitte warten..."});
        QCOMPARE(scope->children[1]->selected, 0);
        QVERIFY(!dlg->ItemClicked());
    }

    void anErrorDuringSelectionIsShownAndFreesTheList()
    {
        auto scope = makeScope();
        dlg->ScopePush({scope.get(), 0, false});
        scope->children[0]->onSelect = [] {
            throw EKOBUError(QStringLiteral("Laden fehlgeschlagen"));
        };
        dlg->ModuleListItemSelected(dlg->Item(0));
        QCOMPARE(messages().texts(), QStringList{"Laden fehlgeschlagen"});
        QVERIFY(!dlg->ItemClicked());
        dlg->ModuleListItemSelected(dlg->Item(1));
        QCOMPARE(scope->children[1]->selected, 1);
    }

    void leavingAFrameSavesItsModelsLocally()
    {
        auto scope = makeScope();
        TKOBUTestModel show(QStringLiteral("show"));
        TKOBUTestModel part(QStringLiteral("part"), &show);
        scope->children[0]->Models().AddOrSetValue(QString(), &part);
        dlg->ScopePush({scope.get(), 0, true});
        QVERIFY(saveLog.isEmpty() || !saveLog.contains(QStringLiteral("local:show")));
        dlg->ModuleListItemSelected(dlg->Item(1));
        QCOMPARE(saveLog.count(QStringLiteral("local:show")), 1);
    }

    void closingSavesEvenWhenCancelled()
    {
        auto scope = makeScope();
        TKOBUTestModel show(QStringLiteral("show"));
        scope->children[0]->Models().AddOrSetValue(QString(), &show);
        dlg->ScopePush({scope.get(), 0, true});
        messages().answers.enqueue(mrCancel);
        QVERIFY(!dlg->FormCloseQuery());
        QCOMPARE(saveLog, QStringList{"local:show"});
        QCOMPARE(messages().messages.last().text, QStringLiteral("KOBU beenden?"));
        QVERIFY(messages().messages.last().withCancel);
        messages().answers.enqueue(mrOk);
        QVERIFY(dlg->FormCloseQuery());
    }

    void backPanel()
    {
        auto env = makeScope();
        dlg->ScopePush({env.get(), 0, false});
        dlg->ModuleListItemSelected(dlg->Item(1));
        // One scope: the back panel and the other panels do nothing.
        for (int panel : {0, 1, 2, 3})
            dlg->StatusHeaderPanelLeftClick(panel);
        QCOMPARE(dlg->Controller()->Scopes().size(), 1);

        TScopeModule show(dlg->RootModule());
        show.categories = QStringLiteral("Prüfungen");
        show.add(QStringLiteral("Prüfung 1"), QStringLiteral("Prüfungen"));
        dlg->ScopePush({&show, 0, false});
        QCOMPARE(dlg->Controller()->Scopes().top().idx, 1);
        for (int panel : {1, 2, 3})
            dlg->StatusHeaderPanelLeftClick(panel);
        QCOMPARE(dlg->Controller()->Scopes().size(), 2);

        dlg->StatusHeaderPanelLeftClick(0);
        QCOMPARE(dlg->Controller()->Scopes().size(), 1);
        QCOMPARE(dlg->ItemCount(), 3);
        // Back where the user came from.
        QCOMPARE(dlg->ItemIndex(), 1);
        QCOMPARE(dlg->ActiveFrame(), dlg->Controller()->Frame(env->children[1].get()));
    }

    void selectModuleAndNotification()
    {
        auto scope = makeScope();
        dlg->ScopePush({scope.get(), 0, false});
        dlg->Controller()->DoDisplayChangeSelectModule()(scope->children[2].get());
        QCOMPARE(dlg->ItemIndex(), 2);
        QCOMPARE(scope->children[2]->selected, 1);
        TKOBUModuleBase stranger;
        dlg->SelectModule(&stranger);
        QCOMPARE(dlg->ItemIndex(), 2);

        scope->add(QStringLiteral("Neu"), QStringLiteral("Texte"));
        scope->children[0]->Notify(107);
        QCOMPARE(dlg->ItemCount(), 4);
        QCOMPARE(dlg->ItemText(3), QStringLiteral("Neu"));
    }

    void backButtonFollowsTheModule()
    {
        auto scope = makeScope();
        scope->children[0]->backButton = false;
        dlg->ScopePush({scope.get(), 0, true});
        QCOMPARE(dlg->BackButtonWidth(), 0);
        dlg->ModuleListItemSelected(dlg->Item(1));
        QCOMPARE(dlg->BackButtonWidth(), 250);
    }
};

QTEST_MAIN(TestMainDlg)
#include "tst_maindlg.moc"
