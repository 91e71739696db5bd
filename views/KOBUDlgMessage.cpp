/*
 * Shows modal messages, alerts, popups that close by themselves, and file choosers, all below one
 * shared owner window. ShowMsgDlg and ShowAlertDlg pass through RunOnGuiThread to the current
 * KOBUDialogs service; the widget service builds the dialog, fills it and blocks in exec().
 * ShowPopupDlg calls the service on the caller's own thread. SetOwner has to run before a message
 * is shown if that message is to have a parent, which gives it its centre and, when the parent is
 * scalable, its screen factor.
 */
#include "KOBUDlgMessage.h"

#include "KOBUGuiThread.h"
#include "KOBUScaling.h"

#include <QApplication>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

QFont buttonFont()
{
    QFont f(QStringLiteral("Arial Rounded MT Bold"));
    f.setPixelSize(12);
    f.setBold(true);
    return f;
}

} // namespace

TKOBUMsgDlg::TKOBUMsgDlg(QWidget *AOwner)
    : QDialog(AOwner)
{
    setWindowTitle(QStringLiteral("Info"));
    // With CustomizeWindowHint only the hints named here apply, so the title bar gets a caption
    // but no close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(423, 211);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    // Plain text keeps characters such as < and & in a message visible instead of having them read
    // as markup.
    Label1->setTextFormat(Qt::PlainText);
    QFont lf = Label1->font();
    lf.setPixelSize(20);
    Label1->setFont(lf);

    auto *buttonBar = new QWidget(this);
    buttonBar->setFixedHeight(50);
    auto *LayoutClient = new QWidget(buttonBar);
    LayoutRight = new QWidget(buttonBar);
    auto *barLayout = new QHBoxLayout(buttonBar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(LayoutClient, 1);
    barLayout->addWidget(LayoutRight);

    ButtonCancel = new QPushButton(QStringLiteral("Abbrechen"), LayoutClient);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonOK = new QPushButton(QStringLiteral("OK"), LayoutRight);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    for (QPushButton *b : {ButtonOK, ButtonCancel}) {
        b->setFixedSize(150, 32);
        b->setFont(buttonFont());
        // Buttons in a QDialog are auto-default unless told otherwise; Enter could then click one
        // directly and bypass keyPressEvent, where FIgnoewKeys is checked.
        b->setAutoDefault(false);
    }
    auto *clientLayout = new QHBoxLayout(LayoutClient);
    clientLayout->addWidget(ButtonCancel, 0, Qt::AlignCenter);
    auto *rightLayout = new QHBoxLayout(LayoutRight);
    rightLayout->addWidget(ButtonOK, 0, Qt::AlignCenter);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1, 1);
    layout->addWidget(buttonBar);

    connect(ButtonOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // The right part is held at half the dialog width (211 of 423) and the stretched left part
    // takes the rest, so each button sits in its own half. Hiding ButtonCancel does not move
    // ButtonOK, because only the button disappears and not its panel.
    LayoutRight->setFixedWidth(width() / 2);
}

// A close request from the window system reaches a dialog as reject(). Ending it with mrCancel
// gives the same result as the button, where the base class would report QDialog::Rejected.
void TKOBUMsgDlg::reject()
{
    done(mrCancel);
}

void TKOBUMsgDlg::showEvent(QShowEvent *event)
{
    // Must come before the base class: QDialog::showEvent positions a dialog that was not moved
    // yet, and the move() in FormShow keeps it from doing so. Without a parent nothing is moved
    // and Qt's placement stands.
    FormShow();
    QDialog::showEvent(event);
}

void TKOBUMsgDlg::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    LayoutRight->setFixedWidth(width() / 2);
}

// Takes the size from the label's hint times the screen factor, plus 200 pixels each way for
// margins and buttons. A hint of 301 x 25 with factor 1.5 gives 451 + 200 = 651 by 37 + 200 = 237.
// The text and the factor therefore have to be set before the dialog is shown.
void TKOBUMsgDlg::FormShow()
{
    const QSize label = Label1->sizeHint();
    const int w = int(std::trunc(fScreenFactor * label.width())) + 200;
    const int h = int(std::trunc(fScreenFactor * label.height())) + 200;
    resize(w, h);
    // makeDialog sets title and size grip from the same caption, so there a message without a
    // caption gets a fixed size and one with a caption stays resizable.
    if (windowTitle().isEmpty() || !isSizeGripEnabled())
        setFixedSize(w, h);
    if (QWidget *main = parentWidget() ? parentWidget()->window() : nullptr) {
        const QRect r = main->frameGeometry();
        // Centres on the parent's top-level window, its frame included: a frame starting at 100
        // and 1000 wide puts a 651 wide dialog at 100 + 500 - 325 = 275.
        move(r.left() + r.width() / 2 - w / 2, r.top() + r.height() / 2 - h / 2);
    }
}

// Enter and Escape act on key press (Qt's convention), so the release of a key that
// committed something elsewhere never closes a message unseen.
void TKOBUMsgDlg::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!FIgnoewKeys)
            done(mrOk);
        // Accepted even when FIgnoewKeys suppressed the answer. Passed on to QDialog instead, an
        // ignored Escape would still close the dialog through reject().
        event->accept();
        return;
    case Qt::Key_Escape:
        if (!FIgnoewKeys)
            done(mrCancel);
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

TKOBUPopupDlg::TKOBUPopupDlg(QWidget *AOwner)
    : QDialog(AOwner)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    PanelMessage = new QFrame(this);
    PanelMessage->setObjectName(QStringLiteral("PanelMessage"));
    static_cast<QFrame *>(PanelMessage)->setFrameShape(QFrame::Box);
    LblError = new QLabel(PanelMessage);
    LblError->setObjectName(QStringLiteral("LblError"));
    LblError->setAlignment(Qt::AlignCenter);
    LblError->setTextFormat(Qt::PlainText);
    QFont lf = LblError->font();
    lf.setPixelSize(16);
    lf.setBold(true);
    LblError->setFont(lf);

    ButtonOK = new QPushButton(QStringLiteral("OK"), PanelMessage);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonCancel = new QPushButton(QStringLiteral("Abbrechen"), PanelMessage);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->setVisible(false);
    for (QPushButton *b : {ButtonOK, ButtonCancel}) {
        b->setFont(buttonFont());
        b->setAutoDefault(false);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonCancel);
    buttons->addWidget(ButtonOK);
    buttons->addStretch(1);
    auto *panelLayout = new QVBoxLayout(PanelMessage);
    panelLayout->addWidget(LblError, 1);
    panelLayout->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PanelMessage);

    // A click on the message closes the popup as read.
    PanelMessage->installEventFilter(this);
    LblError->installEventFilter(this);

    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(kTimeoutMs);
    connect(Timer1, &QTimer::timeout, this, [this] { done(mrNone); });
    connect(ButtonOK, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

// Text and cancel button are set first because the size hints read below depend on them. A given
// aWidth is raised to at least two OK buttons plus 30: with a button hint of 80, a width of 100
// becomes 190 and 250 stays. With aWidth 0 or less the layout's own width is used.
void TKOBUPopupDlg::Prepare(const QString &aText, bool aWithCancel, QWidget *aAnchor, int aWidth)
{
    LblError->setText(aText);
    ButtonCancel->setVisible(aWithCancel);
    const QSize content = layout()->sizeHint();
    const int w =
        aWidth > 0 ? std::max(aWidth, ButtonOK->sizeHint().width() * 2 + 30) : content.width();
    // The text's height plus room above and below it, and the buttons.
    const int h = LblError->sizeHint().height() + 30 + ButtonOK->sizeHint().height() + 20;
    setFixedSize(w, h);
    if (aAnchor) {
        // Places the popup's left edge at the anchor's right edge, vertically centred on it. An
        // anchor of 120 x 40 at screen position (300, 200) gives (420, 220), so a popup 94 high
        // starts at y = 173.
        const QPoint rightCentre =
            aAnchor->mapToGlobal(QPoint(aAnchor->width(), aAnchor->height() / 2));
        move(rightCentre.x(), rightCentre.y() - h / 2);
    }
}

void TKOBUPopupDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Started here and not in the constructor, so the time runs from when the popup is shown.
    Timer1->start();
}

void TKOBUPopupDlg::done(int aResult)
{
    // The buttons, a click on the message and reject() all end here, so stopping the timer keeps a
    // late timeout from calling done() again on a closed popup.
    Timer1->stop();
    QDialog::done(aResult);
}

bool TKOBUPopupDlg::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == PanelMessage || watched == LblError) &&
        event->type() == QEvent::MouseButtonRelease) {
        done(mrOk);
        // Consumes the release, so one on the label does not travel on to the panel and end the
        // popup a second time.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

namespace {

// Builds the dialog as both helpers need it: owner, caption and sizeable border. The
// dialog belongs to the owner window while it is open and frees itself when exec()
// returns; without an owner it belongs to itself. So an owner closed while the dialog is
// open takes the dialog along, and exec() answers "cancel".
QPointer<TKOBUMsgDlg> makeDialog(const QString &aText, const QString &aCaption)
{
    QWidget *owner = KOBUDialogs::Owner();
    QPointer<TKOBUMsgDlg> dlg = new TKOBUMsgDlg(owner);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    if (const auto *scalable = qobject_cast<IKOBUScalable *>(owner)) {
        // A factor of 0 would shrink every message to 200 x 200 whatever its text, so only a
        // positive one replaces the dialog's own. The cast yields null for a missing owner, which
        // skips this step too.
        if (const double f = scalable->ScreenFactor(); f > 0)
            dlg->SetScreenFactor(f);
    }
    dlg->setSizeGripEnabled(!aCaption.isEmpty());
    dlg->setWindowTitle(aCaption);
    dlg->Label1->setText(aText);
    return dlg;
}

} // namespace

int TKOBUWidgetDialogService::MessageDlg(const QString &aText, bool aWithCancel,
                                         const QString &aCaption, bool aIgnoreKeys)
{
    auto dlg = makeDialog(aText, aCaption);
    dlg->SetIgnoreKeys(aIgnoreKeys);
    dlg->ButtonCancel->setVisible(aWithCancel);
    const int result = dlg->exec();
    // The dialog may already be deleted here, so only the saved number is used. Whatever is not
    // mrOk counts as cancel, including the QDialog::Rejected that exec() returns when the owner
    // was destroyed meanwhile.
    return result == mrOk ? mrOk : mrCancel;
}

void TKOBUWidgetDialogService::AlertDlg(const QString &aText, const QString &aCaption)
{
    auto dlg = makeDialog(aText, aCaption);
    dlg->ButtonCancel->setVisible(false);
    dlg->Label1->setStyleSheet(QStringLiteral("color: #FFA500;"));
    dlg->exec();
}

QString TKOBUWidgetDialogService::OpenFileName(const QString &aCaption, const QString &aDir,
                                               const QString &aFilter,
                                               const QString &aInitialFilter)
{
    // Qt preselects this filter and writes the user's choice back into the variable; being a local
    // copy, that choice is dropped. A cancelled dialog returns an empty string.
    QString selected = aInitialFilter;
    return QFileDialog::getOpenFileName(KOBUDialogs::Owner(), aCaption, aDir, aFilter, &selected);
}

QString TKOBUWidgetDialogService::SaveFileName(const QString &aCaption, const QString &aDir,
                                               const QString &aFilter,
                                               const QString &aDefaultSuffix)
{
    QFileDialog dialog(KOBUDialogs::Owner(), aCaption, aDir, aFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Added only to a name typed without a suffix: with "txt", "liste" becomes "liste.txt" while
    // "liste.csv" stays.
    dialog.setDefaultSuffix(aDefaultSuffix);
    // An existing file is accepted without a question, so a caller that must not replace one has
    // to check the returned name itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

int TKOBUWidgetDialogService::PopupDlg(const QString &aText, bool aWithCancel, QWidget *aAnchor,
                                       int aWidth)
{
    // The anchor's window goes first, so the popup belongs to the window the user is working in,
    // even if that is not the shared owner.
    QWidget *owner = aAnchor ? aAnchor->window() : KOBUDialogs::Owner();
    QPointer<TKOBUPopupDlg> dlg = new TKOBUPopupDlg(owner);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->Prepare(aText, aWithCancel, aAnchor, aWidth);
    const int result = dlg->exec();
    // Closed with its owner: nobody answered.
    return dlg ? result : mrNone;
}

std::shared_ptr<TKOBUDialogService> KOBUMakeWidgetDialogService()
{
    return std::make_shared<TKOBUWidgetDialogService>();
}

namespace KOBUDialogs {
namespace {

QPointer<QWidget> &owner()
{
    // The QPointer turns null when the window is destroyed, so later dialogs open without a parent
    // instead of using a dangling one.
    static QPointer<QWidget> o;
    return o;
}

void assertGuiThread()
{
    // Passes while no application object exists, since there is no GUI thread to compare with
    // then. Release builds normally compile Q_ASSERT out.
    Q_ASSERT(!QCoreApplication::instance() ||
             QThread::currentThread() == QCoreApplication::instance()->thread());
}

} // namespace

void SetOwner(QWidget *aOwner)
{
    assertGuiThread();
    owner() = aOwner;
}

QWidget *Owner()
{
    assertGuiThread();
    return owner().data();
}

} // namespace KOBUDialogs

int ShowMsgDlg(const QString &aText, bool aWithCancel, const QString &aCaption, bool aIgnoreKeys)
{
    // The lambda refers to this variable and to the parameters by reference, so it has to finish
    // before the function returns. If it never runs, the answer is cancel.
    int result = mrCancel;
    RunOnGuiThread(
        [&] {
            result =
                KOBUDialogs::Service::Get()->MessageDlg(aText, aWithCancel, aCaption, aIgnoreKeys);
        },
        true);
    return result;
}

void ShowAlertDlg(const QString &aText, const QString &aCaption)
{
    RunOnGuiThread([&] { KOBUDialogs::Service::Get()->AlertDlg(aText, aCaption); }, true);
}

int ShowPopupDlg(const QString &aText, bool aWithCancel, QWidget *aAnchor, int aWidth)
{
    // There is no switch to the GUI thread here, and widgets may be used only there, so the caller
    // must already be on it.
    return KOBUDialogs::Service::Get()->PopupDlg(aText, aWithCancel, aAnchor, aWidth);
}
