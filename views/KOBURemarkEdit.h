#pragma once

#include "KOBUModelsBase.h"

#include <QDialog>
#include <QList>

class QMenu;
class QToolButton;
class TKOBUTextEditor;

// The editor dialog of a remark: a rich-text editor, the text blocks on offer, OK and
// Abbrechen.
class TKobuRemarkEditDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TKobuRemarkEditDlg(QWidget *AOwner = nullptr);

    TKOBUTextEditor *Editor = nullptr;
    QToolButton *ButtonTextBausteine = nullptr;
    QMenu *PopupMenuTB = nullptr;
    // The blocks the menu entries point at by their tag; not owned.
    QList<TKOBUModelBase *> TextBausteine;

    // Inserts the text block that the menu entry aSender stands for.
    void TextBausteinClick(QObject *aSender);
};
