#pragma once

#include <QIcon>
#include <QString>

class QBoxLayout;
class QToolButton;
class QWidget;
class TKOBUTextEditor;

// The tool buttons of the free-text editors (the text view and the remark dialog).
namespace KOBUTextToolBar {

// A flat tool button named aName with the hint aHint; it shows the theme icon aThemeIcon
// where the desktop has one, else aText.
QToolButton *Button(QWidget *aParent, const QString &aName, const QString &aHint,
                    const QString &aThemeIcon, const QString &aText);
// A flat tool button with an icon of its own.
QToolButton *Button(QWidget *aParent, const QString &aName, const QString &aHint,
                    const QIcon &aIcon);

struct TFormatButtons
{
    QToolButton *Bold = nullptr;
    QToolButton *Underline = nullptr;
    QToolButton *BulletList = nullptr; // none unless asked for
};

// Bold ("Fett"), underline ("Unterstreichen") and, with aWithList, the bullet list
// ("Aufzählung") for aEditor, appended to aBar. They are checked while the text at the
// cursor has the format.
TFormatButtons AddFormatButtons(QBoxLayout *aBar, TKOBUTextEditor *aEditor, bool aWithList);

} // namespace KOBUTextToolBar
