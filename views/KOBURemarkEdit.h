#pragma once

#include "KOBUModelsBase.h"

#include <QDialog>
#include <QList>

class QMenu;
class QPushButton;
class QToolButton;
class TKOBUTextEditor;

// The editor dialog of a remark: a top bar with bold, underline, the text blocks on offer
// and the no-break space, "Speichern & Schließen" at its right, and the rich-text editor
// below. There is no cancel button: closing the dialog otherwise (Escape, the window's
// close button) cancels.
class TKobuRemarkEditDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TKobuRemarkEditDlg(QWidget *AOwner = nullptr);

    TKOBUTextEditor *Editor = nullptr;
    QToolButton *BtnBold = nullptr;
    QToolButton *BtnUnderline = nullptr;
    QToolButton *ButtonTextbausteine = nullptr;
    QToolButton *ButtonNBSP = nullptr;
    QPushButton *BtnSave = nullptr;
    // Filled by the caller.
    QMenu *PopupMenuTextbausteine = nullptr;
    // The blocks the menu entries point at by their tag; not owned.
    QList<TKOBUModelBase *> TextBausteine;

    // Opens the text-block menu at the mouse position.
    void ButtonTextbausteineClick();
    void ButtonNBSPClick();
    // Appends the text block that the menu entry aSender stands for to the end of the
    // text, after a blank.
    void TextBausteinClick(QObject *aSender);

protected:
    void showEvent(QShowEvent *event) override;
};
