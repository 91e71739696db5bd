/*
 * Builds the remark editor dialog and passes the clicks of its top bar on to the rich-text editor.
 * Saving is plain acceptance of the dialog: nothing is stored here, so the caller takes the text
 * from Editor afterwards. The caller also fills the text-block menu and TextBausteine, and the two
 * must match, because a menu entry carries only a position in that list.
 */
#include "KOBURemarkEdit.h"

#include "KOBUCompEdit.h"
#include "KOBUTextToolBar.h"

#include <QAction>
#include <QCursor>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TKobuRemarkEditDlg::TKobuRemarkEditDlg(QWidget *AOwner)
    : QDialog(AOwner)
{
    // Title and system menu with the close button only.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    resize(739, 278);

    Editor = new TKOBUTextEditor(this);
    Editor->setObjectName(QStringLiteral("Editor"));

    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("PanelTop"));
    top->setFixedHeight(36);
    auto *bar = new QHBoxLayout(top);
    bar->setContentsMargins(4, 2, 4, 2);
    bar->setSpacing(4);
    const KOBUTextToolBar::TFormatButtons format =
        KOBUTextToolBar::AddFormatButtons(bar, Editor, false);
    BtnBold = format.Bold;
    BtnUnderline = format.Underline;

    ButtonTextbausteine = new QToolButton(top);
    ButtonTextbausteine->setObjectName(QStringLiteral("ButtonTextbausteine"));
    ButtonTextbausteine->setText(QStringLiteral("Textbausteine"));
    // Without a focus policy a click leaves the keyboard focus, and so the typing position, in the
    // editor.
    ButtonTextbausteine->setFocusPolicy(Qt::NoFocus);
    PopupMenuTextbausteine = new QMenu(this);
    PopupMenuTextbausteine->setObjectName(QStringLiteral("PopupMenuTextbausteine"));
    ButtonNBSP = new QToolButton(top);
    ButtonNBSP->setObjectName(QStringLiteral("ButtonNBSP"));
    ButtonNBSP->setText(QStringLiteral("geschütztes Leerzeichen"));
    ButtonNBSP->setFocusPolicy(Qt::NoFocus);
    BtnSave = new QPushButton(QStringLiteral("Speichern && Schließen"), top);
    BtnSave->setObjectName(QStringLiteral("BtnSave"));
    // Keeps the dialog from making this its default button, which Enter would press.
    BtnSave->setAutoDefault(false);

    bar->addSpacing(8);
    bar->addWidget(ButtonTextbausteine);
    bar->addWidget(ButtonNBSP);
    bar->addStretch(1);
    bar->addWidget(BtnSave);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(Editor, 1);

    connect(ButtonTextbausteine, &QToolButton::clicked, this,
            &TKobuRemarkEditDlg::ButtonTextbausteineClick);
    connect(ButtonNBSP, &QToolButton::clicked, this, &TKobuRemarkEditDlg::ButtonNBSPClick);
    connect(BtnSave, &QPushButton::clicked, this, &QDialog::accept);
}

void TKobuRemarkEditDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Typing can start at once, without a click into the text first.
    Editor->setFocus();
}

void TKobuRemarkEditDlg::ButtonTextbausteineClick()
{
    PopupMenuTextbausteine->popup(QCursor::pos());
}

void TKobuRemarkEditDlg::ButtonNBSPClick()
{
    Editor->InsertNoBreakSpace();
}

void TKobuRemarkEditDlg::TextBausteinClick(QObject *aSender)
{
    const auto *action = qobject_cast<QAction *>(aSender);
    if (!action)
        return;
    // The entry's data is the index into TextBausteine; value() gives a null pointer for an index
    // outside the list. An entry without data would read as 0, the first block, so each entry
    // needs its tag.
    TKOBUModelBase *block = TextBausteine.value(action->data().toInt());
    if (!block)
        return;
    // A text block carries its text as HTML.
    Editor->AppendToLastParagraph(block->property("Text").toString());
}
