#pragma once

#include "KOBUModelsBase.h"
#include "KOBUModuleLogin.h"
#include "KOBUUIFMXFrameLogin.h"
#include "KOBUUIHandlerFMX.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QSplitter;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TKOBUModelPersistancyHandler;
class TKOBUModuleBase;

// The program's only top-level window: the module list of the current scope on the
// left, the selected module's frame on the right, a status header on top.
class TKOBUMainDlg : public QMainWindow, public IKOBUModelObserver, public IKOBUScalable
{
    Q_OBJECT
    Q_INTERFACES(IKOBUScalable)

public:
    explicit TKOBUMainDlg(QWidget *AOwner = nullptr);
    ~TKOBUMainDlg() override;

    TKOBUController *Controller() const { return FController.get(); }
    // The login module: the root of the module tree, carrier of both persistence handlers.
    TKOBUModuleLogin *RootModule() const { return lm.get(); }
    TKOBUFMXFrame *ActiveFrame() const { return actFrame; }
    TKOBUModelPersistancyHandler *ErrorHandler() const { return fErrorHandler; }

    float Scale() const override { return fScale; }
    double DataScale() const override;
    float DisplayScale() const { return FDisplayScale; }
    // Work-area width of the window's screen / 1920; the last applied factor on failure.
    double ScreenFactor() const override;
    QProgressBar *MyProgress() const { return fProgress; }
    void SetDisplayScale(double aScale) override;

    // Rebuilds the module list for aModule's sub modules, grouped by category.
    void ShowModules(TKOBUModuleBase *aModule);
    // Creates the frame of aModule through the frame registry (none for a module
    // class registered without a frame).
    TKOBUFMXFrame *CreateFrameForModule(TKOBUModuleBase *aModule);
    // Shows the module of a list item (also called directly, with no sender).
    // A click or a direct call: turned away with "Ich arbeite noch, bitte warten..." while
    // the controller is busy.
    void ModuleListItemSelected(QTreeWidgetItem *AItem);
    void StatusHeaderPanelLeftClick(int PanelIndex);

    // Push (ignoring an entry without a module) records the list's current index in the entry's
    // BackIdx; drop saves the active frame locally, rebuilds the list below and selects BackIdx
    // again.
    void ScopePush(TKOBUControllerStackEntry aScopeEntry);
    void ScopeDrop(TKOBUControllerStackEntry aScopeEntry);
    void SelectModule(TKOBUModuleBase *aModule);
    void ReceiveNotification(int aMessage) override;

    // Saves the active frame locally and asks "KOBU beenden?"; true when the user agrees.
    // While busy it refuses at once.
    bool FormCloseQuery();

    // What the module list shows, for the frame switching and for tests.
    int ItemCount() const { return int(fItems.size()); }
    int ItemIndex() const;
    QTreeWidgetItem *Item(int idx) const { return fItems.value(idx); }
    TKOBUModuleBase *ItemModule(int idx) const;
    int ItemCategory(int idx) const { return fItemCategories.value(idx, -1); }
    QString ItemText(int idx) const;
    QStringList CategoryTexts() const;
    int BackButtonWidth() const { return fBackWidth; }
    int LeftWidth() const override { return fLeftWidth; }
    int SplitterWidth() const;
    bool Busy() const { return FController->Busy(); }
    QString FooterText() const;
    QString VersionPanelText() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildForm();
    void FormCreate();
    void SetProgress(int aPosition);
    void ProcessMessages();
    void SetItemIndex(int idx);
    void SetBackButtonWidth(int aWidth);
    // Sets the column to aWidth pixels at the current scale.
    void SetLeftWidth(int aWidth);
    void ApplyLeftWidth(int aWidth);
    void SetSplitterWidth(int aWidth);
    // Scales the fonts and fixed sizes of the data area and the module list.
    void ApplyScale(float aFactor);
    // Brings a frame created or refilled since the last scaling to the current scale.
    void ScaleFrame(TKOBUFMXFrame *aFrame);
    void HideDataControls();
    TKOBUFMXFrame *FrameFor(TKOBUModuleBase *aModule);
    void SaveActiveFrameLocally();
    void SelectItem(QTreeWidgetItem *AItem);
    // The selection itself, also made by push and drop (busy themselves).
    void SelectListItem(QTreeWidgetItem *AItem);
    // The current item moved (mouse or keyboard) or Enter was pressed on it.
    void ModuleListItemMoved(QTreeWidgetItem *AItem);
    // Shows the busy message when busy; returns whether it did.
    bool RefusedWhileBusy();
    // Runs a drop or the last move that waited for the busy state to end.
    void RunDeferred();
    void RequestDrop(TKOBUControllerStackEntry aScopeEntry);
    int IndexOfModule(const TKOBUModuleBase *aModule) const;
    // The frame of the module on top of the scope stack, if any.
    TKOBUFMXFrame *ScopeFrame() const;

    std::unique_ptr<TKOBUController> FController;
    std::unique_ptr<TKOBUModuleLogin> lm;
    QPointer<TKOBUFMXFrame> actFrame;
    TKOBUModelPersistancyHandler *fErrorHandler = nullptr;
    float fScale = 1;
    float FDisplayScale = 1;
    // The module of the last keyboard move made while busy, and a drop asked for then.
    QPointer<TKOBUModuleBase> fPendingMove;
    std::optional<TKOBUControllerStackEntry> fPendingDrop;
    bool showing = false;
    bool fFilling = false;
    int fBackWidth = 0;
    int fLeftWidth = 0;
    // The column's width at scale 1.
    double fLeftUnscaled = 0;

    QWidget *StatusHeader = nullptr;
    QToolButton *fBackPanel = nullptr;
    QLabel *fVersionPanel = nullptr;
    QProgressBar *fProgress = nullptr;
    QLabel *fDatePanel = nullptr;
    QSplitter *Splitter1 = nullptr;
    QWidget *LayoutLeft = nullptr;
    QTreeWidget *ModuleList = nullptr;
    QLabel *fFooter = nullptr;
    QWidget *PanelData = nullptr;
    QList<QTreeWidgetItem *> fItems;
    QList<QPointer<TKOBUModuleBase>> fItemModules;
    QList<int> fItemCategories;
};
