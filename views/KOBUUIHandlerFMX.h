#pragma once

// Ownership in the views: every object has exactly one owner. Widgets are owned by their
// QObject parent (a frame by the panel it is shown in, a dialog by its window or by
// itself when it closes); other owned objects are held in a std::unique_ptr. Nothing has
// both a parent and an owner that deletes it. What may die while others still point at
// it (frames, modules, controls) is held as QPointer; plain pointers are references
// that never outlive their target. An object whose own handler may still be running
// when it is replaced goes with deleteLater.

#include "KOBUCompInterfaces.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStack>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class TKOBUFMXFrame;
class TKOBUModuleBase;
struct TKOBUSaveReport;

// One scope of the controller's stack.
struct TKOBUControllerStackEntry
{
    TKOBUModuleBase *Module = nullptr;
    int idx = 0;
    // true: on push, select list item idx and show its frame; false: record the list's
    // current index in idx and select nothing.
    bool DoSetIndex = false;
    // Set by the push: the list's current item below this scope, which back selects
    // again (idx may be an index of this scope's own list).
    int BackIdx = -1;
};

using TDisplayChangeProcedure = std::function<void(TKOBUControllerStackEntry aScopeEntry)>;
using TDisplayUpdateProcedure = std::function<void(TKOBUModuleBase *aModule)>;

// The UI controller: the scope stack, the frame of every module shown so far, a running
// frame number and the three display-change events the main window handles. Its
// dictionary finds frames but does not own them: a frame belongs to the widget it is
// shown in, and leaves it when its module is destroyed, so a new module at a reused
// address never finds a stale frame.
class TKOBUController : public QObject
{
    Q_OBJECT

public:
    TKOBUController();
    ~TKOBUController() override;

    QStack<TKOBUControllerStackEntry> &Scopes() { return FScopes; }

    // The frame of aModule, or none.
    TKOBUFMXFrame *Frame(TKOBUModuleBase *aModule) const;
    // Registers aFrame, which must have its owner (parent) already, as the frame of
    // aModule; a frame registered before for aModule goes (later). Raises for a frame
    // without a parent.
    void AddFrame(TKOBUModuleBase *aModule, TKOBUFMXFrame *aFrame);
    int FrameCount() const { return int(FFrames.size()); }

    // 1 on the first call, then 2, 3, ...
    int GetNextFrameNumber() { return ++fNumber; }

    const TDisplayChangeProcedure &DoDisplayChangeDropScope() const
    {
        return FDoDisplayChangeDropScope;
    }
    const TDisplayChangeProcedure &DoDisplayChangePushScope() const
    {
        return FDoDisplayChangePushScope;
    }
    const TDisplayUpdateProcedure &DoDisplayChangeSelectModule() const
    {
        return FDoDisplayChangeSelectModule;
    }
    void SetDoDisplayChangeDropScope(TDisplayChangeProcedure Value)
    {
        FDoDisplayChangeDropScope = std::move(Value);
    }
    void SetDoDisplayChangePushScope(TDisplayChangeProcedure Value)
    {
        FDoDisplayChangePushScope = std::move(Value);
    }
    void SetDoDisplayChangeSelectModule(TDisplayUpdateProcedure Value)
    {
        FDoDisplayChangeSelectModule = std::move(Value);
    }

    // Marks the user interface busy for its lifetime (GUI thread only): a selection, push
    // or drop that runs, or a worker preparing one. Meanwhile the main window turns away
    // clicks, back and closing, and keyboard moves wait.
    class TBusyScope
    {
    public:
        explicit TBusyScope(TKOBUController &aController);
        ~TBusyScope();
        TBusyScope(const TBusyScope &) = delete;
        TBusyScope &operator=(const TBusyScope &) = delete;

    private:
        QPointer<TKOBUController> fController;
    };
    bool Busy() const { return fBusy > 0; }

signals:
    // The last busy scope has ended.
    void BusyEnded();

private:
    QStack<TKOBUControllerStackEntry> FScopes;
    QHash<TKOBUModuleBase *, QPointer<TKOBUFMXFrame>> FFrames;
    TDisplayChangeProcedure FDoDisplayChangeDropScope;
    TDisplayChangeProcedure FDoDisplayChangePushScope;
    int fNumber = 0;
    TDisplayUpdateProcedure FDoDisplayChangeSelectModule;
    int fBusy = 0;
};

// The main window's progress panel ("MyProgress") of the window aWidget is shown in, or
// none.
QProgressBar *KOBUMainProgress(const QWidget *aWidget);
// Shows aPosition (0..100) on aBar in the colour of its range: lime, yellow, orange, red.
void KOBUSetProgress(QProgressBar *aBar, int aPosition);

// Base of every view: bound to one module, it moves data between its bound controls
// and the module's models and offers the save and hand-over buttons.
class TKOBUFMXFrame : public QWidget
{
    Q_OBJECT

public:
    explicit TKOBUFMXFrame(QWidget *AOwner = nullptr);
    ~TKOBUFMXFrame() override;

    TKOBUModuleBase *Module() const { return FModule; }
    // Binds the frame to Value: a new model source over its models, given to every
    // bound control.
    void SetModule(TKOBUModuleBase *Value);
    TKOBUController *Controller() const { return FController; }
    void SetController(TKOBUController *Value) { FController = Value; }
    TKOBUModelSource *ModelSource() const { return FModelSource.get(); }
    void SetModelSource(std::unique_ptr<TKOBUModelSource> Value)
    {
        FModelSource = std::move(Value);
    }
    const std::function<void(QObject *)> &UpdateMethod() const { return FUpdateMethod; }
    void SetUpdateMethod(std::function<void(QObject *)> Value) { FUpdateMethod = std::move(Value); }

    // Registers a bound control (a QObject implementing IKOBUModelEdit) of this frame;
    // controls are served in registration order. Embedded sub-views keep their own.
    void AddBoundControl(QObject *aControl);
    QList<IKOBUModelEdit *> BoundControls() const;

    // The module's title, or "no module".
    virtual QString GetTitle() const;
    virtual void DeliverProjectToLV();
    // Gives each bound control the model source, then loads it.
    virtual void Model2Frame();
    // Writes each bound control back to its model.
    virtual void Frame2Model();
    virtual void ResetFrame();

    // Saves every model of the module locally, then on the sync server. Returns true
    // only when every remote save was delivered; failures are shown to the user.
    bool ButtonSaveClick();
    void ButtonResetDataClick() { Model2Frame(); }
    void ButtonDeliverLVClick();

    QWidget *PanelHeader = nullptr;
    QPushButton *ButtonSave = nullptr;
    QPushButton *ButtonDeliverLV = nullptr;
    QLabel *Label1 = nullptr;
    QProgressBar *ActivityIndicator = nullptr;
    QWidget *PanelData = nullptr;

protected:
    // Shows the local errors of aReport as the save button shows them; nothing without.
    static void ShowLocalSaveErrors(const TKOBUSaveReport &aReport);

    // Re-entrancy guard for subclasses.
    bool ButtonClicked = false;

private:
    TKOBUModuleBase *FModule = nullptr;
    TKOBUController *FController = nullptr;
    std::unique_ptr<TKOBUModelSource> FModelSource;
    std::function<void(QObject *)> FUpdateMethod;
    QList<QPointer<QObject>> fBoundControls;
};
