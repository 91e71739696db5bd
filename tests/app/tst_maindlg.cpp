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
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QTreeWidget>

#include <cmath>
#include <stdexcept>

namespace {

// What the frames and scopes of these tests did, in order (with the local saves).
QStringList *gLog = nullptr;

// Without a log it does nothing: cleanup clears gLog first, so frames that go down with the dialog
// add no lines.
void logStep(const QString &aStep)
{
    if (gLog)
        *gLog << aStep;
}

// A listed module with a category and hooks for the selection.
class TListedModule : public TKOBUModuleBase
{
    Q_OBJECT

public:
    // aController is the scope that lists the module. The category is matched against the scope's
    // own list and may be missing there.
    TListedModule(TKOBUModuleBase *aController, QString aTitle, QString aCategory)
        : TKOBUModuleBase(aController)
        , category(std::move(aCategory))
    {
        SetTitle(aTitle);
    }
    QString Category() const override
    {
        // Lets ShowModules fail halfway through filling the list.
        if (throwInCategory)
            throw EKOBUError(QStringLiteral("kaputt"));
        return category;
    }
    void Select() override
    {
        // Counted before the hook runs, so a selection whose hook throws is counted as well.
        ++selected;
        if (onSelect)
            onSelect();
    }
    bool ShowBackButton() const override { return backButton; }

    QString category;
    bool throwInCategory = false;
    bool backButton = true;
    // Read by TRecordingFrame, not by the module: the failure then comes from showing the module,
    // after its Select has succeeded.
    bool failModel2Frame = false;
    int selected = 0;
    std::function<void()> onSelect;
};

// The frame of a listed module: records Frame2Model and Model2Frame and fails on request.
class TRecordingFrame : public TKOBUFMXFrame
{
    Q_OBJECT

public:
    using TKOBUFMXFrame::TKOBUFMXFrame;
    // Throws only after the base class has filled the frame, and throws a std::runtime_error, so
    // the dialog has to cope with exceptions other than EKOBUError too.
    void Model2Frame() override
    {
        TKOBUFMXFrame::Model2Frame();
        if (auto *m = qobject_cast<TListedModule *>(Module()); m && m->failModel2Frame)
            throw std::runtime_error("Anzeige fehlgeschlagen");
    }
    // Logged after the base class is done, so the line stands for a completed write-back. The
    // title tells which module's frame it was.
    void Frame2Model() override
    {
        TKOBUFMXFrame::Frame2Model();
        logStep(QStringLiteral("Frame2Model:") + GetTitle());
    }
};

// A scope module: its sub modules fill the list under its categories.
class TScopeModule : public TKOBUModuleBase
{
    Q_OBJECT

public:
    using TKOBUModuleBase::TKOBUModuleBase;
    QString CategoriesToShow() const override { return categories; }
    // Left empty because the sub modules come from add alone.
    void CreateSubModules() override {}
    void Select() override { logStep(QStringLiteral("select scope")); }
    // The scope owns the module. The returned pointer stays valid when more are added, since the
    // vector moves only the owning pointers.
    TListedModule *add(const QString &aTitle, const QString &aCategory)
    {
        children.push_back(std::make_unique<TListedModule>(this, aTitle, aCategory));
        AddSubModule(children.back().get());
        return children.back().get();
    }

    QString categories;
    std::vector<std::unique_ptr<TListedModule>> children;
};

// A class of its own, so that its meta object can be registered without a frame while TScopeModule
// keeps its registration.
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
    // The gate is borrowed: it must be set before a login starts and must outlive it.
    TGatedRemote()
        : TKOBUModelPersistancyHandler(QString())
    {}
    TKOBUAuthentication Authenticate(const QString &, const QString &) override
    {
        // Waits 50 ms at a time, so a request to interrupt the thread is noticed after one slice
        // at the latest, even if the gate never opens. The login then ends with an empty result.
        while (!gate->tryAcquire(1, 50)) {
            if (QThread::currentThread()->isInterruptionRequested())
                return {};
        }
        return {true, QStringLiteral("OK"), QString()};
    }
    QSemaphore *gate = nullptr;
};

// Qt Test runs the private slots as tests, with init and cleanup around each of them and around
// each data row. A slot ending in _data only supplies rows for the slot of the same name.
class TestMainDlg : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TKOBUMainDlg> dlg;
    std::unique_ptr<TKOBURecordingDialogs::Guard> dialogs;
    std::unique_ptr<TKOBUMemoryCredentialStore::Guard> store;
    QStringList saveLog;

    TKOBURecordingDialogs &messages() { return **dialogs; }

    // Asks for isHidden and not isVisible: most tests never show the dialog, and children of a
    // window that is not shown don't count as visible.
    QList<TKOBUFMXFrame *> visibleFrames() const
    {
        QList<TKOBUFMXFrame *> visible;
        for (auto *f : dlg->findChildren<TKOBUFMXFrame *>()) {
            if (!f->isHidden())
                visible << f;
        }
        return visible;
    }

    // Found through the first item, so the list must hold at least one module.
    QTreeWidget *list() const { return dlg->Item(0)->treeWidget(); }

    // Goes straight to the list, whichever widget has the focus.
    void press(int aKey) { QTest::keyClick(list(), Qt::Key(aKey)); }

    // The environment-like scope: two categories, three listed modules.
    std::unique_ptr<TScopeModule> makeScope()
    {
        // "TEXTE" differs from "Texte" in case only, and "Unbekannt" is not among the categories,
        // so the three modules cover an exact match, a match without regard to case and no match.
        // The caller owns the scope and keeps it while the dialog shows it.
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
        TKOBUFrameAdmin::Registry().Add(&TListedModule::staticMetaObject,
                                        FrameClassOf<TRecordingFrame>());
        gLog = &saveLog;
        // Message recording and credential store are in place before the dialog is built, so what
        // it asks or looks up while starting already goes to them.
        dialogs = std::make_unique<TKOBURecordingDialogs::Guard>();
        store = std::make_unique<TKOBUMemoryCredentialStore::Guard>();
        dlg = std::make_unique<TKOBUMainDlg>();
        // Drops what building the dialog may have logged; a test starts with an empty log.
        saveLog.clear();
        dlg->RootModule()->SetPersistancyHandlerLocal(
            std::make_unique<TKOBURecordingHandler>(QStringLiteral("local"), &saveLog));
    }

    // The dialog goes first, while the guards it works with still exist. Left to the destructor,
    // the members would go in reverse order and take the guards away before the dialog.
    void cleanup()
    {
        gLog = nullptr;
        dlg.reset();
        store.reset();
        dialogs.reset();
    }

    // Closing the window while the login waits for the server never hangs and shows
    // nothing but the question.
    void closingDuringALoginReturns()
    {
        auto remote = std::make_unique<TGatedRemote>();
        // The handler keeps a pointer to this gate, so the dialog, which owns the handler, has to
        // be gone before the test returns.
        QSemaphore gate; // never opened
        remote->gate = &gate;
        dlg->RootModule()->SetPersistancyHandler(std::move(remote));
        auto *view = qobject_cast<TKOBUFMXFrameLogin *>(dlg->ActiveFrame());
        QVERIFY(view);
        view->EditUserID->setText(QStringLiteral("demo"));
        view->EditPWD->setText(QStringLiteral("demo"));
        view->StartLogin();
        // StartLogin comes back although the gate is shut, so the login is still waiting when the
        // window closes.
        QVERIFY(view->LoginRunning());
        dlg->show();
        QVERIFY(dlg->close());
        // Times only the destruction of the dialog. The handler gives up within a 50 ms slice once
        // interrupted, so the time should stay below the longest wait the login frame allows.
        QElapsedTimer timer;
        timer.start();
        dlg.reset();
        QVERIFY(timer.elapsed() < TKOBUFMXFrameLogin::kStopWaitMs);
        // Lets events that the login may have left in the queue run after the dialog is gone; the
        // comparison below shows that they bring up no further message.
        QCoreApplication::processEvents();
        QCOMPARE(messages().texts(), QStringList{"KOBU beenden?"});
    }

    // With no scope pushed, the list, splitter and back button have no width, and the login frame
    // of the root module is the active one.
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
        // The name is "F", the class name of the module and a running number; the login frame is
        // the first.
        QCOMPARE(dlg->ActiveFrame()->objectName(), QStringLiteral("FTKOBUModuleLogin1"));
        QVERIFY(dlg->FooterText().startsWith(QStringLiteral("  KOBU ")));
        QVERIFY(dlg->VersionPanelText().startsWith(QStringLiteral("   KOBU ")));
        QCOMPARE(dlg->MyProgress()->value(), 0);
        // At start the error handler and the root module's persistancy handler are one object, the
        // sync handler.
        QVERIFY(dynamic_cast<TKOBUPersistancyHandlerSync *>(dlg->ErrorHandler()));
        QCOMPARE(dlg->ErrorHandler(), dlg->RootModule()->GetPersistancyHandler());
    }

    void displayScaleAppliesAtOnce()
    {
        auto scope = makeScope();
        dlg->ScopePush({scope.get(), 0, true});
        dlg->SetDisplayScale(1.0);
        // The reference for the later width: at scale 1.5 the list must be 1.5 times this,
        // rounded.
        const int unscaled = dlg->LeftWidth();
        QVERIFY(unscaled > 0);
        TKOBUFMXFrame *frame = dlg->ActiveFrame();
        QCOMPARE(frame->Label1->font().pixelSize(), 16);

        dlg->SetDisplayScale(1.5);
        QCOMPARE(dlg->Scale(), 1.5f);
        QCOMPARE(dlg->DataScale(), 1.5);
        // The module list's column keeps its unscaled width.
        QCOMPARE(dlg->LeftWidth(), int(std::lround(1.5 * unscaled)));
        // 16 pixels times 1.5.
        QCOMPARE(frame->Label1->font().pixelSize(), 24);
        QCOMPARE(frame->PanelHeader->height(), 75);
        // A frame created afterwards comes up at the current scale.
        dlg->ModuleListItemSelected(dlg->Item(1));
        // Makes sure that a second frame is measured, not the one that was rescaled above.
        QVERIFY(dlg->ActiveFrame() != frame);
        QCOMPARE(dlg->ActiveFrame()->Label1->font().pixelSize(), 24);

        // A scale of 0 is ignored, and both scales keep their last value.
        dlg->SetDisplayScale(0);
        QCOMPARE(dlg->Scale(), 1.5f);
        QCOMPARE(dlg->DataScale(), 1.5);
    }

    void showModulesGroupsByCategory()
    {
        auto scope = makeScope();
        // Adds a second category that differs from "Texte" only in case.
        scope->categories = QStringLiteral("Allgemeine Daten;Texte;texte");
        dlg->ShowModules(scope.get());
        QCOMPARE(dlg->CategoryTexts(), (QStringList{"Allgemeine Daten", "Texte", "texte"}));
        QCOMPARE(dlg->ItemCount(), 3);
        QCOMPARE(dlg->ItemText(0), QStringLiteral("Turnier"));
        // Categories count from 1, and -1 means that none matched. "TEXTE" fits both the second
        // and the third, and the third wins.
        QCOMPARE(dlg->ItemCategory(0), 1);
        QCOMPARE(dlg->ItemCategory(1), 3); // case-insensitive, the last match counts
        QCOMPARE(dlg->ItemCategory(2), -1);
        QCOMPARE(dlg->ItemModule(1), scope->children[1].get());
        // Filling the list selects nothing.
        QCOMPARE(scope->children[0]->selected, 0);
        // As an observer of its listed modules the dialog hears of changes;
        // selectModuleAndNotification relies on that.
        QVERIFY(scope->children[0]->ObserverList().Contains(dlg.get()));
    }

    void showModulesNamesTheFailingModule()
    {
        auto scope = makeScope();
        // The second module fails, so the message has to carry the title "Ausschreibung", not that
        // of the first.
        scope->children[1]->throwInCategory = true;
        try {
            dlg->ShowModules(scope.get());
            QFAIL("expected an error");
        } catch (const EKOBUError &e) {
            // Only the start of the text is fixed; what follows the title may vary.
            QVERIFY2(e.Message().startsWith(QStringLiteral(
                         "Showmodules vms:TListedModule\r\nShowModules[0]:TListedModule\r\n"
                         "Titel: Ausschreibung")),
                     qPrintable(e.Message()));
        }
    }

    void pushWithoutIndexSelectsNothing()
    {
        auto scope = makeScope();
        // Uses the callback that the controller offers to modules instead of calling the dialog.
        // With the last field false, the 7 is not used as an item to select.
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
        // With no item selected, the scope itself supplies the active frame.
        QCOMPARE(dlg->ActiveFrame(), scopeFrame);
        QVERIFY(dlg->Controller()->Frame(dlg->RootModule())->isHidden());
    }

    void pushWithIndexShowsTheItemsFrame()
    {
        auto scope = makeScope();
        // Pushes and selects in one step: the item's Select runs once, and its frame replaces that
        // of the scope.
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
        // The listed modules ask for a back button by default.
        QCOMPARE(dlg->BackButtonWidth(), 250);
        QCOMPARE(dlg->MyProgress()->value(), 0);
    }

    void frameNumbersGrowAcrossModules()
    {
        auto scope = makeScope();
        dlg->ScopePush({scope.get(), 0, true});
        dlg->ModuleListItemSelected(dlg->Item(2));
        // The login frame took number 1, the scope 2, Turnier 3 through the push and Sonstiges 4.
        // Ausschreibung was never selected and has no frame.
        QCOMPARE(dlg->Controller()->Frame(scope.get())->objectName(),
                 QStringLiteral("FTScopeModule2"));
        QCOMPARE(dlg->Controller()->Frame(scope->children[0].get())->objectName(),
                 QStringLiteral("FTListedModule3"));
        QCOMPARE(dlg->Controller()->Frame(scope->children[2].get())->objectName(),
                 QStringLiteral("FTListedModule4"));
        // Selecting again reuses the frame.
        dlg->ModuleListItemSelected(dlg->Item(0));
        // Four frames as before: going back to Turnier made no fifth.
        QCOMPARE(dlg->Controller()->FrameCount(), 4);
    }

    void aScopeWithoutFrameShowsOnlyTheList()
    {
        // An empty frame class registers the module as one without a frame.
        TKOBUFrameAdmin::Registry().Add(&TNoFrameScope::staticMetaObject, TKOBUFMXFRameClass{});
        TNoFrameScope scope(dlg->RootModule());
        scope.categories = QStringLiteral("Prüfungen");
        scope.add(QStringLiteral("Prüfung 1"), QStringLiteral("Prüfungen"));
        dlg->ScopePush({&scope, 0, false});
        // No frame exists for the scope, yet its list is filled.
        QCOMPARE(dlg->Controller()->Frame(&scope), nullptr);
        QCOMPARE(dlg->ItemCount(), 1);
    }

    void aSecondSelectionIsTurnedAway()
    {
        auto scope = makeScope();
        dlg->ScopePush({scope.get(), 0, false});
        // The hook runs inside the Select of the first item, when the dialog is still busy, and
        // asks for another selection by a direct call. That call is refused with a message and not
        // kept for later, unlike the keyboard moves in movesDuringASelectionWaitAndTheLastWins.
        scope->children[0]->onSelect = [this] {
            dlg->ModuleListItemSelected(dlg->Item(1));
        };
        dlg->ModuleListItemSelected(dlg->Item(0));
        QCOMPARE(messages().texts(), QStringList{"Ich arbeite noch, bitte warten..."});
        QCOMPARE(scope->children[1]->selected, 0);
        // The refused call must not disturb the busy state of the outer one, which is over by now.
        QVERIFY(!dlg->Busy());
    }

    // A selection that fails leaves exactly one frame on screen, the one shown before,
    // and the next selection works.
    void anErrorDuringSelectionKeepsOneFrame_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("message");
        // The rows fail at different points: in the module's Select, and later while its frame is
        // being filled. They also throw different exception types.
        QTest::newRow("Select") << "Select"
                                << "Laden fehlgeschlagen";
        QTest::newRow("Model2Frame") << "Model2Frame"
                                     << "Anzeige fehlgeschlagen";
    }

    void anErrorDuringSelectionKeepsOneFrame()
    {
        QFETCH(QString, failing);
        QFETCH(QString, message);
        auto scope = makeScope();
        dlg->ScopePush({scope.get(), 0, true});
        TKOBUFMXFrame *before = dlg->ActiveFrame();
        TListedModule *target = scope->children[1].get();
        // The failure is set on the second item only, after the push has shown the first without
        // error.
        if (failing == QLatin1String("Select"))
            target->onSelect = [] {
                throw EKOBUError(QStringLiteral("Laden fehlgeschlagen"));
            };
        else
            target->failModel2Frame = true;
        dlg->ModuleListItemSelected(dlg->Item(1));
        // The error ends in a message and doesn't leave ModuleListItemSelected.
        QCOMPARE(messages().texts(), QStringList{message});
        QCOMPARE(visibleFrames(), QList<TKOBUFMXFrame *>{before});
        QCOMPARE(dlg->ActiveFrame(), before);
        // The list returns to the first item, so that it agrees with the frame still on screen.
        QCOMPARE(dlg->ItemIndex(), 0);
        QVERIFY(!dlg->Busy());

        // A third item proves that the failure left neither a busy state nor a stray visible frame
        // behind.
        dlg->ModuleListItemSelected(dlg->Item(2));
        TKOBUFMXFrame *next = dlg->Controller()->Frame(scope->children[2].get());
        QCOMPARE(visibleFrames(), QList<TKOBUFMXFrame *>{next});
        QCOMPARE(dlg->ActiveFrame(), next);
    }

    void aFailedLocalSaveIsShownAndTheSelectionGoesOn()
    {
        auto scope = makeScope();
        TKOBUTestModel show(QStringLiteral("show"));
        scope->children[0]->Models().AddOrSetValue(QString(), &show);
        auto local = std::make_unique<TKOBURecordingHandler>(QStringLiteral("local"), &saveLog);
        // Set before the handler is handed over, since the root module owns it from then on. It
        // replaces the handler from init.
        local->throwOnSave = true;
        dlg->RootModule()->SetPersistancyHandlerLocal(std::move(local));
        dlg->ScopePush({scope.get(), 0, true});
        // Leaving the first item triggers the save that fails. The user sees the error, but the
        // second item is still shown.
        dlg->ModuleListItemSelected(dlg->Item(1));
        QCOMPARE(messages().texts(), QStringList{"Datei gesperrt"});
        QCOMPARE(dlg->ActiveFrame(), dlg->Controller()->Frame(scope->children[1].get()));
        QCOMPARE(visibleFrames(), QList<TKOBUFMXFrame *>{dlg->ActiveFrame()});
    }

    void leavingAFrameSavesItsModelsLocally()
    {
        auto scope = makeScope();
        TKOBUTestModel show(QStringLiteral("show"));
        // Only this part is attached to the module, and "show" is its parent. The log must name
        // "show", so the save goes to the parent and not to the part alone.
        TKOBUTestModel part(QStringLiteral("part"), &show);
        scope->children[0]->Models().AddOrSetValue(QString(), &part);
        dlg->ScopePush({scope.get(), 0, true});
        // The push alone must not save the model; the save belongs to leaving the frame.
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
        // Keeps only the steps of closing in the log.
        saveLog.clear();
        // The first answer cancels, so FormCloseQuery returns false; the mrOk queued below lets
        // the second attempt through.
        messages().answers.enqueue(mrCancel);
        QVERIFY(!dlg->FormCloseQuery());
        // The frame is written back before the save, otherwise the file would miss the last edits.
        // Both happen although the user cancels.
        QCOMPARE(saveLog, (QStringList{"Frame2Model:Turnier", "local:show"}));
        QCOMPARE(messages().messages.last().text, QStringLiteral("KOBU beenden?"));
        QVERIFY(messages().messages.last().withCancel);
        messages().answers.enqueue(mrOk);
        QVERIFY(dlg->FormCloseQuery());
    }

    void backPanel()
    {
        auto env = makeScope();
        // Nothing is selected by the push; the next line selects the second item, which is the
        // place to come back to.
        dlg->ScopePush({env.get(), 0, false});
        dlg->ModuleListItemSelected(dlg->Item(1));
        // An entry without a module (an open that gave none) pushes nothing.
        dlg->ScopePush({nullptr, 0, true});
        QCOMPARE(dlg->Controller()->Scopes().size(), 1);
        QCOMPARE(dlg->ItemIndex(), 1);
        // One scope: the back panel and the other panels do nothing.
        for (int panel : {0, 1, 2, 3})
            dlg->StatusHeaderPanelLeftClick(panel);
        // The last scope is never popped, not even by panel 0.
        QCOMPARE(dlg->Controller()->Scopes().size(), 1);

        TScopeModule show(dlg->RootModule());
        show.categories = QStringLiteral("Prüfungen");
        show.add(QStringLiteral("Prüfung 1"), QStringLiteral("Prüfungen"));
        dlg->ScopePush({&show, 0, false});
        // The new entry holds the index the previous list had when it was pushed, here 1 for
        // Ausschreibung. Going back selects that index again.
        QCOMPARE(dlg->Controller()->Scopes().top().idx, 1);
        for (int panel : {1, 2, 3})
            dlg->StatusHeaderPanelLeftClick(panel);
        QCOMPARE(dlg->Controller()->Scopes().size(), 2);

        // Panel 0 is the one that goes back: the scope with one item goes, and the three items of
        // the first return.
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
        // Selects by module instead of by index, through the controller's callback.
        dlg->Controller()->DoDisplayChangeSelectModule()(scope->children[2].get());
        QCOMPARE(dlg->ItemIndex(), 2);
        QCOMPARE(scope->children[2]->selected, 1);
        // A module that is not in the list leaves the selection where it was.
        TKOBUModuleBase stranger;
        dlg->SelectModule(&stranger);
        QCOMPARE(dlg->ItemIndex(), 2);

        // The list doesn't follow an added module by itself; the notification below makes the
        // dialog rebuild it.
        scope->add(QStringLiteral("Neu"), QStringLiteral("Texte"));
        scope->children[0]->Notify(107);
        QCOMPARE(dlg->ItemCount(), 4);
        QCOMPARE(dlg->ItemText(3), QStringLiteral("Neu"));
        // The rebuilt list stands on the same module, without selecting it again.
        QCOMPARE(dlg->ItemModule(dlg->ItemIndex()), scope->children[2].get());
        QCOMPARE(scope->children[2]->selected, 1);
    }

    // The list from the top: "Allgemeine Daten", Turnier, "Texte", Ausschreibung, Sonstiges.
    void keyboardMovesSelect()
    {
        // The push selects Turnier, so the key presses start from its row.
        auto scope = makeScope();
        dlg->ScopePush({scope.get(), 0, true});
        list()->setFocus();
        // Turnier has no models here, so leaving it logs only the write-back and no local save.
        saveLog.clear();
        press(Qt::Key_Down); // the category row "Texte": nothing happens
        QVERIFY(saveLog.isEmpty());
        QCOMPARE(dlg->ActiveFrame(), dlg->Controller()->Frame(scope->children[0].get()));
        press(Qt::Key_Down);
        QCOMPARE(scope->children[1]->selected, 1);
        QCOMPARE(dlg->ActiveFrame(), dlg->Controller()->Frame(scope->children[1].get()));
        QCOMPARE(visibleFrames(), QList<TKOBUFMXFrame *>{dlg->ActiveFrame()});
        // The frame left was written back and saved locally, as with a click.
        QCOMPARE(saveLog, QStringList{"Frame2Model:Turnier"});
        // The last row is a module, so End selects it at once.
        press(Qt::Key_End);
        QCOMPARE(scope->children[2]->selected, 1);
        press(Qt::Key_Up); // Ausschreibung
        press(Qt::Key_Up); // the category row "Texte"
        // One selection came from Down and one from the first Up. The second Up only reached the
        // category row and added none.
        QCOMPARE(scope->children[1]->selected, 2);
        press(Qt::Key_Home); // the category row "Allgemeine Daten"
        press(Qt::Key_End);  // Sonstiges
        QCOMPARE(scope->children[2]->selected, 2);
        // Return selects the current item again; on a category row it does nothing.
        press(Qt::Key_Return);
        QCOMPARE(scope->children[2]->selected, 3);
        press(Qt::Key_Home);
        press(Qt::Key_Return);
        // Still the single selection from the push: Return on the category row did not pass on to
        // the module below it, and the frame of Sonstiges stays.
        QCOMPARE(scope->children[0]->selected, 1);
        QCOMPARE(dlg->ActiveFrame(), dlg->Controller()->Frame(scope->children[2].get()));
        QVERIFY(messages().messages.isEmpty());
    }

    void movesDuringASelectionWaitAndTheLastWins()
    {
        auto scope = makeScope();
        dlg->ScopePush({scope.get(), 0, true});
        list()->setFocus();
        // Set after the push, so the hook runs only in the selection started by Return. Its two
        // key presses arrive in the middle of that selection.
        scope->children[0]->onSelect = [this] {
            press(Qt::Key_End); // Sonstiges
            press(Qt::Key_Up);  // Ausschreibung
        };
        press(Qt::Key_Return);
        QCOMPARE(scope->children[0]->selected, 2);
        // The moves are not carried out inside the running selection. They wait for the event
        // loop, which QTRY_COMPARE runs.
        QCOMPARE(scope->children[1]->selected, 0);
        QTRY_COMPARE(scope->children[1]->selected, 1);
        // End passed over Sonstiges on the way; only the row reached last is selected.
        QCOMPARE(scope->children[2]->selected, 0);
        QCOMPARE(dlg->ActiveFrame(), dlg->Controller()->Frame(scope->children[1].get()));
        QVERIFY(messages().messages.isEmpty());
    }

    void whileBusyClicksBackAndClosingAreTurnedAway()
    {
        auto env = makeScope();
        dlg->ScopePush({env.get(), 0, true});
        TScopeModule show(dlg->RootModule());
        show.categories = QStringLiteral("Prüfungen");
        show.add(QStringLiteral("Prüfung 1"), QStringLiteral("Prüfungen"));
        show.add(QStringLiteral("Prüfung 2"), QStringLiteral("Prüfungen"));
        dlg->ScopePush({&show, 0, true});
        TKOBUFMXFrame *shown = dlg->ActiveFrame();
        {
            // Holds the controller busy for this block without a selection running, so the
            // attempts below can be made one after the other.
            TKOBUController::TBusyScope busy(*dlg->Controller());
            dlg->ModuleListItemSelected(dlg->Item(1));
            // The rectangle is in viewport coordinates, so the click has to go to the viewport and
            // not to the list itself.
            const QRect r = list()->visualItemRect(dlg->Item(1));
            QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, r.center());
            dlg->StatusHeaderPanelLeftClick(0);
            QVERIFY(!dlg->FormCloseQuery());
            // One message for each of the four attempts: the direct call, the click, the back
            // panel and closing.
            QCOMPARE(messages().texts(), QStringList(4, "Ich arbeite noch, bitte warten..."));
            QCOMPARE(show.children[1]->selected, 0);
            QCOMPARE(dlg->ItemIndex(), 0);
            QCOMPARE(dlg->Controller()->Scopes().size(), 2);
            QCOMPARE(dlg->ActiveFrame(), shown);
        }
        QVERIFY(!dlg->Busy());
        // The same call succeeds once the busy block has ended.
        dlg->ModuleListItemSelected(dlg->Item(1));
        QCOMPARE(show.children[1]->selected, 1);
    }

    // After a push that selected an item of its own list, back still selects the item
    // the user came from.
    void backReselectsWhereTheUserCameFrom()
    {
        auto env = makeScope();
        dlg->ScopePush({env.get(), 0, true});
        // The place to return to is the third item, index 2.
        dlg->ModuleListItemSelected(dlg->Item(2));
        TScopeModule show(dlg->RootModule());
        show.categories = QStringLiteral("Prüfungen");
        show.add(QStringLiteral("Prüfung 1"), QStringLiteral("Prüfungen"));
        show.add(QStringLiteral("Prüfung 2"), QStringLiteral("Prüfungen"));
        // The push selects index 1 of its own list. The entry must still remember 2, or going back
        // would end at Ausschreibung.
        dlg->ScopePush({&show, 1, true});
        QCOMPARE(dlg->ItemIndex(), 1);
        dlg->StatusHeaderPanelLeftClick(0);
        QCOMPARE(dlg->ItemIndex(), 2);
        QCOMPARE(dlg->ActiveFrame(), dlg->Controller()->Frame(env->children[2].get()));
    }

    void aDropSavesFirstAndRunsAfterTheAskingHandler()
    {
        auto env = makeScope();
        dlg->ScopePush({env.get(), 0, true});
        TScopeModule show(dlg->RootModule());
        show.categories = QStringLiteral("Prüfungen");
        TListedModule *part = show.add(QStringLiteral("Prüfung 1"), QStringLiteral("Prüfungen"));
        TKOBUTestModel data(QStringLiteral("show"));
        part->Models().AddOrSetValue(QString(), &data);
        dlg->ScopePush({&show, 0, true});
        saveLog.clear();
        // The hand-over asks for the drop from a handler of the frame that goes.
        auto *frame = dlg->ActiveFrame();
        QPushButton *button = frame->ButtonSave;
        // Cuts the button off from the frame's own handlers, so that a click runs only the lambda
        // below.
        QObject::disconnect(button, nullptr, frame, nullptr);
        QObject::connect(button, &QPushButton::clicked, frame, [this] {
            TKOBUController *c = dlg->Controller();
            // The entry is popped first and then given to the callback, as the callback needs the
            // scope that goes.
            c->DoDisplayChangeDropScope()(c->Scopes().pop());
            logStep(QStringLiteral("handler returns"));
        });
        button->click();
        // Directly after the click nothing has been saved or switched: the drop waits until the
        // handler of the frame that goes has returned.
        QCOMPARE(saveLog, QStringList{"handler returns"});
        QCOMPARE(dlg->ActiveFrame(), frame);
        // The dropped list had one item and the first scope has three, so the count tells when the
        // drop is done.
        QTRY_COMPARE(dlg->ItemCount(), 3);
        // The write-back and the save come before a scope is selected, while the frame and the
        // model of the dropped scope can still be used.
        QCOMPARE(saveLog, (QStringList{"handler returns", "Frame2Model:Prüfung 1", "local:show",
                                       "select scope"}));
        QCOMPARE(dlg->ItemCount(), 3);
        QCOMPARE(dlg->ActiveFrame(), dlg->Controller()->Frame(env->children[0].get()));
        QCOMPARE(visibleFrames(), QList<TKOBUFMXFrame *>{dlg->ActiveFrame()});
    }

    void theColumnWidthSurvivesScaleChanges()
    {
        auto scope = makeScope();
        dlg->ScopePush({scope.get(), 0, true});
        dlg->SetDisplayScale(1.0);
        const int width = dlg->LeftWidth();
        // Uneven factors force rounding at each step. If each width were worked out from the one
        // before, errors would add up: 101 at 0.7 rounds to 71, and taking that to 1.13 gives 115,
        // while 101 times 1.13 gives 114.
        for (double scale : {0.7, 1.13, 0.91, 1.37, 0.83, 1.21})
            dlg->SetDisplayScale(scale);
        dlg->SetDisplayScale(1.0);
        QCOMPARE(dlg->LeftWidth(), width);
    }

    void aQuotedCategoryMayHoldASemicolon()
    {
        auto scope = makeScope();
        // Inside the quotes the semicolon belongs to the name, so this makes two categories and
        // not three. The quotes are not part of the name, and the module's category on the next
        // line is written without them.
        scope->categories = QStringLiteral("\"Allgemeine Daten; Turnier\";Texte");
        scope->children[0]->category = QStringLiteral("Allgemeine Daten; Turnier");
        dlg->ShowModules(scope.get());
        QCOMPARE(dlg->CategoryTexts(), (QStringList{"Allgemeine Daten; Turnier", "Texte"}));
        QCOMPARE(dlg->ItemCategory(0), 1);
    }

    void backButtonFollowsTheModule()
    {
        auto scope = makeScope();
        // The width depends on the selected module: 0 for this one, and 250 again for the next,
        // which keeps the default.
        scope->children[0]->backButton = false;
        dlg->ScopePush({scope.get(), 0, true});
        QCOMPARE(dlg->BackButtonWidth(), 0);
        dlg->ModuleListItemSelected(dlg->Item(1));
        QCOMPARE(dlg->BackButtonWidth(), 250);
    }
};

// The classes with Q_OBJECT are defined in this source file, so the moc output has to be included
// after them.
QTEST_MAIN(TestMainDlg)
#include "tst_maindlg.moc"
