/*
 * Drives the main window: it builds the widgets, shows the login module's frame first and then
 * swaps frames as the user moves through the module list. A scope pushed by the controller fills
 * the list with that scope's modules, and a drop rebuilds the list of the scope below. Every
 * selection ends in SelectItem, which saves the old frame locally, finds or creates the new one
 * and fills it from the models. Because events are pumped while this runs, a busy scope on the
 * controller makes clicks bounce, while moves and drops wait for RunDeferred.
 */
#include "KOBUDlgMain.h"

#include "HvkBasicStringProcs.h"
#include "KOBUAppInfo.h"
#include "KOBUClock.h"
#include "KOBUDlgMessage.h"
#include "KOBUError.h"
#include "KOBUGuiThread.h"
#include "KOBUModuleBase.h"
#include "KOBUPersistancyHandler.h"
#include "KOBUPersistancySyncServer.h"
#include "KOBUPersistancyWindows.h"
#include "KOBUScaling.h"
#include "KOBUUIFMXFrameAdmin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The same colour as the footer's style sheet in BuildForm, which spells it as #077568; a change
// of one needs the other.
const QColor kCategoryFill(0x07, 0x75, 0x68);

const QString &busyText()
{
    static const QString text = QStringLiteral("Ich arbeite noch, bitte warten...");
    return text;
}

void showError(const std::exception &e)
{
    ShowMsgDlg(errorText(e), false, QStringLiteral("Fehler..."));
}

} // namespace

// The order matters: the controller exists before its signal is connected and before frames are
// created for it, and BuildForm makes the panels, labels and list that FormCreate scales and
// fills.
TKOBUMainDlg::TKOBUMainDlg(QWidget *AOwner)
    : QMainWindow(AOwner)
{
    showing = false;
    // closeEvent sets this flag to true for the whole process, so a new window has to take it
    // back.
    KOBUGuiThread::SetClosingDown(false);
    FController = std::make_unique<TKOBUController>();
    // A drop asked for by a view runs once the view's handler has returned: it hides and
    // may free the frame whose handler asks.
    FController->SetDoDisplayChangeDropScope([this](TKOBUControllerStackEntry e) {
        // The entry is captured by value because the caller's copy is gone when the timer fires;
        // with the window as context object the call is dropped if the window dies first.
        QTimer::singleShot(0, this, [this, e] { RequestDrop(e); });
    });
    FController->SetDoDisplayChangePushScope([this](TKOBUControllerStackEntry e) { ScopePush(e); });
    FController->SetDoDisplayChangeSelectModule([this](TKOBUModuleBase *m) { SelectModule(m); });
    // Queued, so RunDeferred starts from the event loop and not inside the code that is just
    // giving up its busy scope.
    connect(FController.get(), &TKOBUController::BusyEnded, this, &TKOBUMainDlg::RunDeferred,
            Qt::QueuedConnection);
    BuildForm();
    KOBUDialogs::SetOwner(this);
    FormCreate();
}

TKOBUMainDlg::~TKOBUMainDlg()
{
    // The frames belong to the data panel, but they may touch their modules while they
    // go, so the panel frees them before the modules die.
    qDeleteAll(PanelData->findChildren<TKOBUFMXFrame *>(Qt::FindDirectChildrenOnly));
    // Reset by hand because members die in reverse order of declaration, which would destroy the
    // module tree before the controller that keeps frames by module.
    FController.reset();
    lm.reset();
    // Cleared only if this window is still the owner, so that an owner set later by someone else
    // stays in place.
    if (KOBUDialogs::Owner() == this)
        KOBUDialogs::SetOwner(nullptr);
}

// Creates and connects the widgets only; modules, frames, scaling and the starting widths follow
// in FormCreate.
void TKOBUMainDlg::BuildForm()
{
    setWindowTitle(QStringLiteral("KOBU Ortanix"));
    resize(1280, 800);

    StatusHeader = new QWidget(this);
    StatusHeader->setObjectName(QStringLiteral("StatusHeader"));
    StatusHeader->setFixedHeight(24);
    StatusHeader->setAutoFillBackground(true);

    fBackPanel = new QToolButton(StatusHeader);
    fBackPanel->setObjectName(QStringLiteral("BackPanel"));
    fBackPanel->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    fBackPanel->setText(QStringLiteral("zurück zur Veranstaltungsauswahl"));
    fBackPanel->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    fBackPanel->setAutoRaise(true);

    fVersionPanel = new QLabel(StatusHeader);
    fVersionPanel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fVersionPanel->setFixedWidth(100);

    fProgress = new QProgressBar(StatusHeader);
    fProgress->setObjectName(QStringLiteral("MyProgress"));
    fProgress->setRange(0, 100);
    fProgress->setTextVisible(false);
    fProgress->setFixedWidth(100);

    fDatePanel = new QLabel(StatusHeader);
    fDatePanel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fDatePanel->setMinimumWidth(50);
    fDatePanel->setText(KOBUClock::Today().toString(QStringLiteral("dd.MM.yyyy")));

    auto *header = new QHBoxLayout(StatusHeader);
    header->setContentsMargins(2, 0, 6, 0);
    header->setSpacing(8);
    header->addWidget(fBackPanel);
    header->addStretch(1);
    header->addWidget(fVersionPanel);
    header->addWidget(fProgress);
    header->addWidget(fDatePanel);
    // Index 0 is the only one StatusHeaderPanelLeftClick reacts to.
    connect(fBackPanel, &QToolButton::clicked, this, [this] { StatusHeaderPanelLeftClick(0); });

    LayoutLeft = new QWidget;
    LayoutLeft->setObjectName(QStringLiteral("LayoutLeft"));
    ModuleList = new QTreeWidget(LayoutLeft);
    ModuleList->setObjectName(QStringLiteral("ModuleList"));
    ModuleList->setHeaderHidden(true);
    ModuleList->setRootIsDecorated(false);
    ModuleList->setItemsExpandable(false);
    ModuleList->setIndentation(8);
    ModuleList->setUniformRowHeights(true);
    // A permanent scroll bar keeps the width left for the titles the same whether or not the rows
    // overflow.
    ModuleList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ModuleList->setSelectionMode(QAbstractItemView::SingleSelection);
    fFooter = new QLabel(LayoutLeft);
    fFooter->setFixedHeight(20);
    fFooter->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    fFooter->setStyleSheet(QStringLiteral("background: #077568; color: #FFFFFF;"));
    auto *left = new QVBoxLayout(LayoutLeft);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    left->addWidget(ModuleList, 1);
    left->addWidget(fFooter);
    // Moving the current item selects it, by mouse or by keyboard; the list's own
    // changes while it is filled do not count.
    connect(ModuleList, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (!fFilling)
            ModuleListItemMoved(item);
    });
    // Both filters are needed: key presses reach the tree itself, mouse presses reach its
    // viewport, and eventFilter treats the two differently.
    ModuleList->installEventFilter(this);
    ModuleList->viewport()->installEventFilter(this);

    PanelData = new QWidget;
    PanelData->setObjectName(QStringLiteral("PanelData"));
    // A large scale must not squeeze the module list: the data area gives way instead
    // and cuts off what does not fit.
    PanelData->setMinimumSize(1, 1);
    auto *data = new QGridLayout(PanelData);
    data->setContentsMargins(0, 0, 0, 0);

    Splitter1 = new QSplitter(Qt::Horizontal);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(LayoutLeft);
    Splitter1->addWidget(PanelData);
    // Index 1 is the data panel: dragging cannot collapse it, and with the only stretch factor it
    // takes the extra width when the window grows.
    Splitter1->setCollapsible(1, false);
    Splitter1->setStretchFactor(1, 1);
    // A column width the user drags is the one the next scaling starts from.
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] {
        if (LayoutLeft->isVisible()) {
            // Dragging the column to 450 pixels at scale 1.5 stores 450 and an unscaled 300, so a
            // later scale of 2 gives 600.
            fLeftWidth = Splitter1->sizes().value(0);
            fLeftUnscaled = fScale > 0 ? fLeftWidth / double(fScale) : fLeftWidth;
        }
    });

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(StatusHeader);
    layout->addWidget(Splitter1, 1);
    setCentralWidget(central);
}

// Shows the login frame directly, without SelectItem, because there is no scope and no list yet.
// The module is selected before Model2Frame copies its models into the controls, the same order as
// in SelectItem and ScopePush.
void TKOBUMainDlg::FormCreate()
{
    setUpdatesEnabled(false);

    const QString version = KOBUProgramVersion();
    fFooter->setText(QStringLiteral("  KOBU ") + version);
    fVersionPanel->setText(QStringLiteral("   KOBU ") + version);

    // Narrowed to float here and in resizeEvent, so the comparison there is between equally
    // rounded values and an unchanged screen gives no difference.
    const auto f = float(ScreenFactor());
    fScale = f;
    FDisplayScale = f;
    ApplyScale(f);

    // The root carries the two persistence handlers that every module finds through its
    // parent chain; crash reports go to the server through the remote one.
    lm = std::make_unique<TKOBUModuleLogin>();
    lm->SetPersistancyHandler(std::make_unique<TKOBUPersistancyHandlerSync>(QString()));
    lm->SetPersistancyHandlerLocal(
        std::make_unique<TKOBUModelPersistancyHandlerwindows>(QString()));
    // A plain pointer to the handler handed over just above; it is valid only as long as the root
    // module keeps that handler.
    fErrorHandler = lm->GetPersistancyHandler();
    lm->CreateSubModules();

    TKOBUFMXFrame *frame = FrameFor(lm.get());
    lm->Select();
    actFrame = frame;
    if (frame) {
        frame->Model2Frame();
        ScaleFrame(frame);
        frame->setVisible(true);
    }
    fScale = float(DataScale());

    // Zero widths hide the back button, the module list and the splitter handle, leaving the login
    // frame alone. ScopePush takes a width of 0 as the sign that it has to open the column and the
    // handle.
    SetBackButtonWidth(0);
    SetLeftWidth(0);
    SetSplitterWidth(0);
    setUpdatesEnabled(true);
    SetProgress(0);
}

double TKOBUMainDlg::ScreenFactor() const
{
    const QScreen *screen = this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Without a usable screen the last applied factor stays, which is 1 at the start. Otherwise a
    // work area 2560 pixels wide gives 1.333 and one of 1536 gives 0.8.
    if (!screen || screen->availableGeometry().width() <= 0)
        return FDisplayScale;
    return screen->availableGeometry().width() / 1920.0;
}

// Scales the data panel and the list but records nothing: fScale and FDisplayScale are up to the
// caller. Rows are 25 pixels at scale 1, so 1.5 gives 37.5, rounded to 38.
void TKOBUMainDlg::ApplyScale(float aFactor)
{
    // Written as a negation so that NaN is turned away as well as zero and negative factors.
    if (!(aFactor > 0))
        return;
    KOBUScaling::SetScale(PanelData, aFactor);
    KOBUScaling::SetScale(ModuleList, aFactor);
    // The list's rows have a height of their own that no font reaches.
    ModuleList->setStyleSheet(
        QStringLiteral("QTreeWidget { background: #FFFFFF; color: #000000; border: none; }"
                       "QTreeWidget::item { height: %1px; }"
                       "QTreeWidget::item:selected { background: #D3D3D3; color: #000000; }")
            .arg(qMax(1, int(std::lround(25 * aFactor)))));
    // Category rows carry a font of their own, set in ShowModules, so it is renewed here: 16
    // pixels become 24 at 1.5. Modules without a category are top-level rows too; being absent
    // from fItems is what marks a category.
    for (int i = 0; i < ModuleList->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = ModuleList->topLevelItem(i);
        if (!fItems.contains(top)) {
            QFont font = top->font(0);
            font.setPixelSize(qMax(1, int(std::lround(16 * aFactor))));
            top->setFont(0, font);
        }
    }
}

void TKOBUMainDlg::ScaleFrame(TKOBUFMXFrame *aFrame)
{
    if (aFrame)
        KOBUScaling::Rescale(aFrame);
}

double TKOBUMainDlg::DataScale() const
{
    return KOBUScaling::Scale(PanelData);
}

// Leaves FDisplayScale alone, so a scale set here survives resizing until the screen factor itself
// changes. The column goes through ApplyLeftWidth because SetLeftWidth would derive the unscaled
// width from rounded pixels: 301 at 1.5 is shown as 452, and dividing back would give 301.33.
void TKOBUMainDlg::SetDisplayScale(double aScale)
{
    if (!(aScale > 0) || !std::isfinite(aScale))
        return;
    ApplyScale(float(aScale));
    fScale = float(aScale);
    // The module list's column grows and shrinks with the scale from its unscaled width,
    // which stays as it is, so no pixel is lost however often the scale changes.
    if (fLeftWidth > 0)
        ApplyLeftWidth(int(std::lround(aScale * fLeftUnscaled)));
}

void TKOBUMainDlg::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Set once and not taken back; until then resizeEvent does no scaling, so the resize in
    // BuildForm has no effect on it and FormCreate applies the first factor.
    showing = true;
}

void TKOBUMainDlg::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (!showing)
        return;
    const auto f = float(ScreenFactor());
    if (f != FDisplayScale) {
        ApplyScale(f);
        FDisplayScale = f;
    }
}

void TKOBUMainDlg::SetProgress(int aPosition)
{
    KOBUSetProgress(fProgress, aPosition);
}

// Handles waiting events in the middle of the caller's work, so clicks, keys and a close request
// can arrive here. During a selection the busy state turns them away or defers them; code after
// such a call must not assume that frames and modules are unchanged.
void TKOBUMainDlg::ProcessMessages()
{
    QCoreApplication::processEvents();
}

void TKOBUMainDlg::SetBackButtonWidth(int aWidth)
{
    fBackWidth = aWidth;
    fBackPanel->setFixedWidth(aWidth);
    fBackPanel->setVisible(aWidth > 0);
}

void TKOBUMainDlg::SetLeftWidth(int aWidth)
{
    // 300 pixels at scale 1.25 are remembered as 240; a scale of 0 would divide by zero, so the
    // width is then taken as it is.
    fLeftUnscaled = fScale > 0 ? aWidth / double(fScale) : aWidth;
    ApplyLeftWidth(aWidth);
}

void TKOBUMainDlg::ApplyLeftWidth(int aWidth)
{
    fLeftWidth = aWidth;
    LayoutLeft->setVisible(aWidth > 0);
    // The total is at least one pixel more than the column, so the panel's share stays positive
    // even before the splitter has its real size: a column of 300 in a splitter 200 wide gives 300
    // and 1.
    const int total = qMax(Splitter1->width(), aWidth + 1);
    Splitter1->setSizes({aWidth, total - aWidth});
}

int TKOBUMainDlg::SplitterWidth() const
{
    return Splitter1->handleWidth();
}

void TKOBUMainDlg::SetSplitterWidth(int aWidth)
{
    Splitter1->setHandleWidth(aWidth);
}

// Looks the frame class up by the module's runtime class and returns null when none is registered,
// which callers must allow for. The new frame is a child of PanelData, stays hidden until a caller
// shows it, and is entered in the controller so that FrameFor finds it again.
TKOBUFMXFrame *TKOBUMainDlg::CreateFrameForModule(TKOBUModuleBase *aModule)
{
    const TKOBUFMXFRameClass frameClass =
        TKOBUFrameAdmin::Registry().GetFrameClass(aModule->metaObject());
    // 30 and 40 fit between the 20 and 50 that SelectItem reports around its call of FrameFor.
    SetProgress(30);
    ProcessMessages();
    if (frameClass.IsNone())
        return nullptr;
    TKOBUFMXFrame *frame = frameClass.Create(PanelData);
    SetProgress(40);
    ProcessMessages();
    // The running number keeps object names apart when a module class has several frames:
    // TKOBUModuleLogin with number 3 gives "FTKOBUModuleLogin3".
    frame->setObjectName(QStringLiteral("F") +
                         QString::fromLatin1(aModule->metaObject()->className()) +
                         QString::number(FController->GetNextFrameNumber()));
    // All frames share the one grid cell, so switching means hiding one and showing another.
    static_cast<QGridLayout *>(PanelData->layout())->addWidget(frame, 0, 0);
    frame->SetModule(aModule);
    frame->setVisible(false);
    frame->SetController(FController.get());
    frame->Label1->setText(frame->GetTitle());
    ScaleFrame(frame);
    FController->AddFrame(aModule, frame);
    return frame;
}

// Frames are created on first use and then reused. A module class without a frame is looked up
// again on each call and gives null again.
TKOBUFMXFrame *TKOBUMainDlg::FrameFor(TKOBUModuleBase *aModule)
{
    if (TKOBUFMXFrame *frame = FController->Frame(aModule))
        return frame;
    return CreateFrameForModule(aModule);
}

// Rebuilds the rows together with fItems, fItemModules and fItemCategories, where one index means
// the same row in all three. No row is current afterwards, so callers that want one set it
// themselves.
void TKOBUMainDlg::ShowModules(TKOBUModuleBase *aModule)
{
    fFilling = true;
    ModuleList->setUpdatesEnabled(false);
    // A guard because the loop below can throw; otherwise the list would stay frozen and ignore
    // the user's moves.
    const auto endUpdate = qScopeGuard([this] {
        ModuleList->setUpdatesEnabled(true);
        fFilling = false;
    });
    // Clearing deletes the row objects, so the raw pointers in fItems must go with them.
    ModuleList->clear();
    fItems.clear();
    fItemModules.clear();
    fItemCategories.clear();

    // Categories are a ;-list whose names may be quoted (and then hold a ";").
    const QStringList categories = SemiFields(aModule->CategoriesToShow());
    // A move the user made in the list that is rebuilt now is over.
    fPendingMove = nullptr;
    QList<QTreeWidgetItem *> categoryItems;
    QFont categoryFont = ModuleList->font();
    categoryFont.setPixelSize(qMax(1, int(std::lround(16 * KOBUScaling::Scale(ModuleList)))));
    categoryFont.setBold(true);
    for (const QString &name : categories) {
        auto *c = new QTreeWidgetItem(ModuleList, {name});
        // Enabled but not selectable; such a row can still become the current one, which is why
        // ModuleListItemMoved checks for it.
        c->setFlags(Qt::ItemIsEnabled);
        c->setBackground(0, kCategoryFill);
        c->setForeground(0, Qt::white);
        c->setFont(0, categoryFont);
        categoryItems << c;
    }

    QList<TKOBUModuleBase *> list;
    for (TKOBUModuleBase *S : aModule->SubModules()) {
        S->CreateSubModules();
        // Emptied for each sub module, so that the modules of the one before are not listed a
        // second time.
        list.clear();
        S->AddModulesToShow(list);
        for (int i = 0; i < list.size(); ++i) {
            TKOBUModuleBase *M = list[i];
            try {
                // The last matching category counts; names match without regard to case.
                int category = -1;
                // Counts from 1, with -1 for no match: for "A;B" a module of category "b" gets 2
                // and goes under categoryItems[1], while one without a match becomes a top-level
                // row.
                for (int c = 0; c < categories.size(); ++c) {
                    if (QString::compare(categories[c], M->Category(), Qt::CaseInsensitive) == 0)
                        category = c + 1;
                }
                QTreeWidgetItem *parent =
                    category > 0 ? categoryItems[category - 1] : ModuleList->invisibleRootItem();
                auto *item = new QTreeWidgetItem(parent, {M->GetTitle()});
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                // Subscribing is what lets a module reach ReceiveNotification, which rebuilds this
                // list.
                M->Subscribe(this);
                // Appended together, after the calls into the module, so an exception there leaves
                // the three lists equally long.
                fItems << item;
                fItemModules << M;
                fItemCategories << category;
            } catch (const std::exception &e) {
                // Adds the sub module's class, the position and the module's class and title to
                // the original text, and ends the rebuild.
                throw EKOBUError(QStringLiteral("Showmodules vms:") +
                                 QString::fromLatin1(S->metaObject()->className()) +
                                 QStringLiteral("\r\nShowModules[") + QString::number(i) +
                                 QStringLiteral("]:") +
                                 QString::fromLatin1(M->metaObject()->className()) +
                                 QStringLiteral("\r\nTitel: ") + M->GetTitle() +
                                 QStringLiteral("\r\n") + errorText(e));
            }
        }
    }
    // The user cannot expand rows, as BuildForm switched that off, so modules under a category
    // would otherwise stay out of sight.
    ModuleList->expandAll();
}

// -1 when nothing or a category row is current; ItemModule and Item turn that into null.
int TKOBUMainDlg::ItemIndex() const
{
    return int(fItems.indexOf(ModuleList->currentItem()));
}

TKOBUModuleBase *TKOBUMainDlg::ItemModule(int idx) const
{
    return fItemModules.value(idx).data();
}

QString TKOBUMainDlg::ItemText(int idx) const
{
    QTreeWidgetItem *item = fItems.value(idx);
    return item ? item->text(0) : QString();
}

QStringList TKOBUMainDlg::CategoryTexts() const
{
    QStringList texts;
    for (int i = 0; i < ModuleList->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = ModuleList->topLevelItem(i);
        if (!fItems.contains(top))
            texts << top->text(0);
    }
    return texts;
}

QString TKOBUMainDlg::FooterText() const
{
    return fFooter->text();
}

QString TKOBUMainDlg::VersionPanelText() const
{
    return fVersionPanel->text();
}

// Moves the current row without starting a selection, since fFilling mutes the change handler. An
// index outside the list, such as -1, leaves no row current.
void TKOBUMainDlg::SetItemIndex(int idx)
{
    fFilling = true;
    ModuleList->setCurrentItem(fItems.value(idx));
    fFilling = false;
}

// Copies the controls into the models first, then hands each model to the module's local handler.
// Errors go to the caller; those in this class show them and carry on.
void TKOBUMainDlg::SaveActiveFrameLocally()
{
    if (!actFrame)
        return;
    actFrame->Frame2Model();
    TKOBUModuleBase *module = actFrame->Module();
    if (!module)
        return;
    TKOBUModelPersistancyHandler *local = module->GetPersistancyHandlerLocal();
    if (!local)
        return;
    for (TKOBUModelBase *model : module->Models().Values())
        local->SaveModel(model->GetModelToSave(), {});
}

bool TKOBUMainDlg::RefusedWhileBusy()
{
    if (!FController->Busy())
        return false;
    ShowMsgDlg(busyText(), false);
    return true;
}

void TKOBUMainDlg::ModuleListItemSelected(QTreeWidgetItem *AItem)
{
    if (RefusedWhileBusy())
        return;
    SelectListItem(AItem);
}

void TKOBUMainDlg::ModuleListItemMoved(QTreeWidgetItem *AItem)
{
    // A category row selects nothing.
    if (!fItems.contains(AItem))
        return;
    // A move during a running selection waits for it; the last move wins.
    if (FController->Busy()) {
        // The module is kept and not the row, because a rebuild deletes the rows; the QPointer
        // turns null if the module dies while the move waits.
        fPendingMove = ItemModule(int(fItems.indexOf(AItem)));
        return;
    }
    SelectListItem(AItem);
}

void TKOBUMainDlg::RunDeferred()
{
    // Another busy scope may have begun since the signal was queued; what is pending then stays
    // stored for a later call.
    if (FController->Busy())
        return;
    if (fPendingDrop) {
        // Taken out before it runs, so events handled during the drop cannot start it twice. A
        // waiting move is given up, as it belongs to the list the drop replaces.
        const TKOBUControllerStackEntry entry = *std::exchange(fPendingDrop, std::nullopt);
        fPendingMove = nullptr;
        ScopeDrop(entry);
        return;
    }
    if (TKOBUModuleBase *module = std::exchange(fPendingMove, nullptr)) {
        // The move counts only if its module is still listed and still current: a move to row 4 is
        // forgotten if the running work has since put the user back on row 2.
        const int idx = int(fItemModules.indexOf(module));
        if (idx >= 0 && ItemIndex() == idx)
            SelectListItem(fItems[idx]);
    }
}

void TKOBUMainDlg::SelectListItem(QTreeWidgetItem *AItem)
{
    // Declared before the progress guard and therefore released after it, so the bar is back at 0
    // before the busy state ends. Push and drop hold a scope of their own around this one.
    TKOBUController::TBusyScope busy(*FController);
    const auto idleProgress = qScopeGuard([this] { SetProgress(0); });
    if (!AItem)
        return;
    try {
        SelectItem(AItem);
    } catch (const std::exception &e) {
        showError(e);
    }
}

int TKOBUMainDlg::IndexOfModule(const TKOBUModuleBase *aModule) const
{
    // Null is never searched for: an entry whose module has died also compares equal to null and
    // would be reported as a match.
    for (int i = 0; aModule && i < fItemModules.size(); ++i) {
        if (fItemModules[i] == aModule)
            return i;
    }
    return -1;
}

void TKOBUMainDlg::SelectItem(QTreeWidgetItem *AItem)
{
    // A row that is not in fItems gives -1, which value() turns into a null module, so nothing
    // happens.
    const int idx = int(fItems.indexOf(AItem));
    TKOBUModuleBase *M = fItemModules.value(idx).data();
    if (!M)
        return;
    SetItemIndex(idx);
    ModuleList->scrollToItem(AItem);
    SetProgress(10);
    ProcessMessages();
    // What the frame left could not save locally is shown; the user still gets where
    // they asked to go.
    try {
        SaveActiveFrameLocally();
    } catch (const std::exception &e) {
        showError(e);
    }
    SetProgress(20);
    ProcessMessages();
    TKOBUFMXFrame *frame = FrameFor(M);
    SetProgress(50);
    ProcessMessages();
    // A guarded pointer, because the events and the module's Select below may free the frame
    // before the error path wants it back.
    const QPointer<TKOBUFMXFrame> previous = actFrame;
    if (previous && previous != frame)
        previous->setVisible(false);
    if (frame)
        frame->setVisible(true);
    SetProgress(60);
    ProcessMessages();
    try {
        M->Select();
        if (frame) {
            frame->Model2Frame();
            ScaleFrame(frame);
        }
    } catch (...) {
        // A frame that was not filled must not stay on screen (leaving it would write
        // its stale controls into the models): the frame shown before comes back.
        TKOBUFMXFrame *keep = previous ? previous.data() : ScopeFrame();
        if (frame && frame != keep)
            frame->setVisible(false);
        if (keep)
            keep->setVisible(true);
        actFrame = keep;
        // When the frame that returns belongs to a module outside the list, such as the scope's
        // own, the index is -1 and no row stays current.
        SetItemIndex(IndexOfModule(keep ? keep->Module() : nullptr));
        throw;
    }
    SetProgress(70);
    // Set only after filling has succeeded, because SaveActiveFrameLocally writes whatever frame
    // is active back into its models.
    actFrame = frame;
    SetBackButtonWidth(M->ShowBackButton() ? 250 : 0);
}

TKOBUFMXFrame *TKOBUMainDlg::ScopeFrame() const
{
    return FController->Scopes().isEmpty() ? nullptr
                                           : FController->Frame(FController->Scopes().top().Module);
}

void TKOBUMainDlg::ScopePush(TKOBUControllerStackEntry aScopeEntry)
{
    // Nothing to show: an open that gave no module.
    if (!aScopeEntry.Module)
        return;
    TKOBUController::TBusyScope busy(*FController);
    TKOBUControllerStackEntry entry = aScopeEntry;
    // Opened by the first push after the login frame: a screen factor of 1.333 gives a column of
    // 400 pixels.
    if (fLeftWidth == 0)
        SetLeftWidth(int(std::lround(ScreenFactor() * 300)));
    if (SplitterWidth() == 0)
        SetSplitterWidth(5);
    // Read before ShowModules replaces the list; ScopeDrop uses it to return to this row. It is -1
    // if no row was current.
    entry.BackIdx = ItemIndex();
    if (!entry.DoSetIndex)
        entry.idx = entry.BackIdx;
    // Pushed before the list is built, because ReceiveNotification and ScopeFrame take the current
    // scope from the top of the stack.
    FController->Scopes().push(entry);
    HideDataControls();

    TKOBUModuleBase *module = entry.Module;
    TKOBUFMXFrame *frame = FrameFor(module);
    // The sub modules must exist before ShowModules walks through them.
    module->CreateSubModules();
    module->Select();
    if (frame) {
        frame->Model2Frame();
        ScaleFrame(frame);
        frame->setVisible(true);
        // The scope's frame is the one on screen now, so the next selection hides it.
        actFrame = frame;
    }
    ShowModules(module);
    if (entry.DoSetIndex) {
        SetItemIndex(entry.idx);
        SelectListItem(Item(entry.idx));
    }
    SetProgress(0);
}

// Touches direct children only: widgets hidden inside a frame would stay hidden when the frame is
// shown again.
void TKOBUMainDlg::HideDataControls()
{
    for (QWidget *w : PanelData->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        w->setVisible(false);
}

void TKOBUMainDlg::RequestDrop(TKOBUControllerStackEntry aScopeEntry)
{
    // There is one slot, so a later request replaces an earlier one that still waits.
    if (FController->Busy())
        fPendingDrop = aScopeEntry;
    else
        ScopeDrop(aScopeEntry);
}

// Expects aScopeEntry to be off the stack already: the top is taken as the scope to return to, and
// the entry only supplies BackIdx.
void TKOBUMainDlg::ScopeDrop(TKOBUControllerStackEntry aScopeEntry)
{
    if (FController->Scopes().isEmpty())
        return;
    TKOBUController::TBusyScope busy(*FController);
    // What the user entered in the scope that is left is kept first; that frame is then
    // no longer the active one.
    try {
        SaveActiveFrameLocally();
    } catch (const std::exception &e) {
        showError(e);
    }
    // With no active frame, SelectItem below does not save the old one again, and on an error it
    // falls back to the scope's own frame.
    actFrame = nullptr;
    TKOBUModuleBase *M = FController->Scopes().top().Module;
    HideDataControls();
    // Called only to make sure the frame exists, so that ScopeFrame can find it.
    FrameFor(M);
    M->Select();
    ShowModules(M);
    // Back in the scope below, select the item the user came from.
    const int idx =
        aScopeEntry.BackIdx >= 0 && aScopeEntry.BackIdx < ItemCount() ? aScopeEntry.BackIdx : 0;
    // A BackIdx of 3 is kept in a list of 5 but becomes 0 in a list of 2, as does -1. In an empty
    // list Item gives null and SelectListItem does nothing.
    SetItemIndex(idx);
    SelectListItem(Item(idx));
}

void TKOBUMainDlg::StatusHeaderPanelLeftClick(int PanelIndex)
{
    // At least two scopes are needed, so this click cannot remove the bottom one; the busy check
    // comes before the pop, so a refused click leaves the stack as it was.
    if (PanelIndex != 0 || FController->Scopes().size() < 2)
        return;
    if (RefusedWhileBusy())
        return;
    ScopeDrop(FController->Scopes().pop());
}

void TKOBUMainDlg::SelectModule(TKOBUModuleBase *aModule)
{
    const int idx = IndexOfModule(aModule);
    if (idx < 0)
        return;
    ModuleListItemSelected(fItems[idx]);
    SetItemIndex(idx);
}

void TKOBUMainDlg::ReceiveNotification(int)
{
    if (FController->Scopes().isEmpty())
        return;
    // The item on which the user stands stays current in the rebuilt list.
    const QPointer<TKOBUModuleBase> current = ItemModule(ItemIndex());
    // Rebuilds the whole list whatever the message was. Restoring the row does not select it
    // again, so the frame on screen is not refilled.
    ShowModules(FController->Scopes().top().Module);
    if (current)
        SetItemIndex(IndexOfModule(current));
}

bool TKOBUMainDlg::FormCloseQuery()
{
    // Closing now would have to wait for the work that runs.
    if (RefusedWhileBusy())
        return false;
    // The local save happens whether or not the user then closes.
    try {
        SaveActiveFrameLocally();
    } catch (const std::exception &e) {
        showError(e);
    }
    return ShowMsgDlg(QStringLiteral("KOBU beenden?"), true) == mrOk;
}

bool TKOBUMainDlg::eventFilter(QObject *watched, QEvent *event)
{
    // RefusedWhileBusy comes last because it opens a dialog; the tests before it limit that to
    // mouse presses on the list.
    if (watched == ModuleList->viewport() && event->type() == QEvent::MouseButtonPress &&
        RefusedWhileBusy()) {
        // A click while busy is turned away before it moves the current item.
        return true;
    }
    // Only Enter is consumed; arrow keys go on to the list, whose change of current row then leads
    // to ModuleListItemMoved.
    if (watched == ModuleList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter selects the current item again, or later, like a move.
            ModuleListItemMoved(ModuleList->currentItem());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TKOBUMainDlg::closeEvent(QCloseEvent *event)
{
    if (FormCloseQuery()) {
        // From now on no worker waits for a dialog: the window goes.
        KOBUGuiThread::SetClosingDown(true);
        event->accept();
    } else {
        event->ignore();
    }
}
