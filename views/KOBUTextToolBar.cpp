#include "KOBUTextToolBar.h"

#include "KOBUCompEdit.h"

#include <QBoxLayout>
#include <QTextList>
#include <QToolButton>

namespace KOBUTextToolBar {

namespace {

QToolButton *plainButton(QWidget *aParent, const QString &aName, const QString &aHint)
{
    auto *button = new QToolButton(aParent);
    button->setObjectName(aName);
    button->setToolTip(aHint);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus); // the editor keeps the focus and its selection
    button->setIconSize(QSize(20, 20));
    button->setMinimumSize(30, 30);
    return button;
}

} // namespace

QToolButton *Button(QWidget *aParent, const QString &aName, const QString &aHint,
                    const QString &aThemeIcon, const QString &aText)
{
    QToolButton *button = plainButton(aParent, aName, aHint);
    const QIcon icon = QIcon::fromTheme(aThemeIcon);
    if (icon.isNull())
        button->setText(aText);
    else
        button->setIcon(icon);
    return button;
}

QToolButton *Button(QWidget *aParent, const QString &aName, const QString &aHint,
                    const QIcon &aIcon)
{
    QToolButton *button = plainButton(aParent, aName, aHint);
    button->setIcon(aIcon);
    return button;
}

TFormatButtons AddFormatButtons(QBoxLayout *aBar, TKOBUTextEditor *aEditor, bool aWithList)
{
    QWidget *parent = aBar->parentWidget();
    TFormatButtons b;
    b.Bold = plainButton(parent, QStringLiteral("BtnBold"), QStringLiteral("Fett"));
    b.Bold->setText(QStringLiteral("F"));
    QFont bold = b.Bold->font();
    bold.setBold(true);
    b.Bold->setFont(bold);
    b.Underline =
        plainButton(parent, QStringLiteral("BtnUnderline"), QStringLiteral("Unterstreichen"));
    b.Underline->setText(QStringLiteral("U"));
    QFont underline = b.Underline->font();
    underline.setUnderline(true);
    b.Underline->setFont(underline);
    QList<QToolButton *> buttons{b.Bold, b.Underline};
    if (aWithList) {
        b.BulletList = Button(parent, QStringLiteral("BtnBulletList"), QStringLiteral("Aufzählung"),
                              QStringLiteral("format-list-unordered"), QStringLiteral("• ≡"));
        buttons << b.BulletList;
    }
    for (QToolButton *button : buttons) {
        button->setCheckable(true);
        aBar->addWidget(button);
    }

    QObject::connect(b.Bold, &QToolButton::clicked, aEditor, &TKOBUTextEditor::ToggleBold);
    QObject::connect(b.Underline, &QToolButton::clicked, aEditor,
                     &TKOBUTextEditor::ToggleUnderline);
    if (b.BulletList)
        QObject::connect(b.BulletList, &QToolButton::clicked, aEditor,
                         &TKOBUTextEditor::ToggleBulletList);
    const auto sync = [b, aEditor] {
        const QTextCharFormat f = aEditor->currentCharFormat();
        b.Bold->setChecked(f.fontWeight() >= QFont::Bold);
        b.Underline->setChecked(f.fontUnderline());
        if (b.BulletList)
            b.BulletList->setChecked(aEditor->textCursor().currentList() != nullptr);
    };
    QObject::connect(aEditor, &QTextEdit::currentCharFormatChanged, b.Bold, sync);
    QObject::connect(aEditor, &QTextEdit::cursorPositionChanged, b.Bold, sync);
    return b;
}

} // namespace KOBUTextToolBar
