/*
 * Builds the remark dialog in code, with the editor above a bar that holds the text block button
 * and the two dialog buttons. The constructor leaves the menu and TextBausteine empty. A menu
 * entry has to carry an index into TextBausteine as its data, and TextBausteinClick uses it to
 * insert the block's text at the editor's cursor.
 */
#include "KOBURemarkEdit.h"

#include "KOBUCompEdit.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TKobuRemarkEditDlg::TKobuRemarkEditDlg(QWidget *AOwner)
    : QDialog(AOwner)
{
    resize(700, 450);
    Editor = new TKOBUTextEditor(this);
    Editor->setObjectName(QStringLiteral("Editor"));

    ButtonTextBausteine = new QToolButton(this);
    ButtonTextBausteine->setText(QStringLiteral("Textbausteine"));
    // The button has no action of its own, so a click opens the menu at once.
    ButtonTextBausteine->setPopupMode(QToolButton::InstantPopup);
    PopupMenuTB = new QMenu(ButtonTextBausteine);
    ButtonTextBausteine->setMenu(PopupMenuTB);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *bar = new QHBoxLayout;
    bar->addWidget(ButtonTextBausteine);
    bar->addStretch(1);
    bar->addWidget(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Editor, 1);
    layout->addLayout(bar);
}

void TKobuRemarkEditDlg::TextBausteinClick(QObject *aSender)
{
    const auto *action = qobject_cast<QAction *>(aSender);
    if (!action)
        return;
    // value() gives null for an index outside the list, which the next check catches. Data that is
    // not a number converts to 0 and so means the first block.
    TKOBUModelBase *block = TextBausteine.value(action->data().toInt());
    if (!block)
        return;
    // A text block carries its text as HTML.
    Editor->textCursor().insertHtml(block->property("Text").toString());
}
