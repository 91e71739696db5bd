#include "KOBUDlgMessage.h"

#include "KOBUGuiThread.h"
#include "KOBUScaling.h"

#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QThread>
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
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(423, 211);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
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
    LayoutRight->setFixedWidth(width() / 2);
}

void TKOBUMsgDlg::reject()
{
    done(mrCancel);
}

void TKOBUMsgDlg::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TKOBUMsgDlg::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    LayoutRight->setFixedWidth(width() / 2);
}

void TKOBUMsgDlg::FormShow()
{
    const QSize label = Label1->sizeHint();
    const int w = int(std::trunc(fScreenFactor * label.width())) + 200;
    const int h = int(std::trunc(fScreenFactor * label.height())) + 200;
    resize(w, h);
    if (windowTitle().isEmpty() || !isSizeGripEnabled())
        setFixedSize(w, h);
    if (QWidget *main = parentWidget() ? parentWidget()->window() : nullptr) {
        const QRect r = main->frameGeometry();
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
                                               const QString &aFilter)
{
    return QFileDialog::getOpenFileName(KOBUDialogs::Owner(), aCaption, aDir, aFilter);
}

QString TKOBUWidgetDialogService::SaveFileName(const QString &aCaption, const QString &aDir,
                                               const QString &aFilter)
{
    return QFileDialog::getSaveFileName(KOBUDialogs::Owner(), aCaption, aDir, aFilter);
}

std::shared_ptr<TKOBUDialogService> KOBUMakeWidgetDialogService()
{
    return std::make_shared<TKOBUWidgetDialogService>();
}

namespace KOBUDialogs {
namespace {

QPointer<QWidget> &owner()
{
    static QPointer<QWidget> o;
    return o;
}

void assertGuiThread()
{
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
