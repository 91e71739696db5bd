#pragma once

#include "KOBUUIHandlerFMX.h"

#include <QList>
#include <QString>

class QMenu;
class QToolButton;
class TKOBUModelBase;
class TKOBUModuleTournamentText;
class TKOBUTextEditor;

// The view of one free text of a show ("Besondere Bestimmungen", "Teilnehmerkreis",
// "Beschaffenheit Plätze"): a tool strip over a rich-text editor that fills the data
// panel. Texts can be imported from files, text blocks of the show appended, and the
// display zoomed.
class TKOBUFMXFrameText : public TKOBUFMXFrame
{
    Q_OBJECT

public:
    // Files larger than this are not imported.
    static constexpr qint64 MaxImportBytes = qint64(16) * 1024 * 1024;

    explicit TKOBUFMXFrameText(QWidget *AOwner = nullptr);

    // The filter of the open-file question and the entry selected at first.
    static QString OpenFileFilter();
    static QString OpenFileInitialFilter();

    // The module as a text module, or none.
    TKOBUModuleTournamentText *AsTextModule() const;

    // Loads the text model's text into the editor; the editor stays empty for a module
    // that is no text module.
    void Model2Frame() override;
    // Stores the editor's content in the program's compact HTML as the text model's text
    // (always, so the stored form settles); nothing for another module.
    void Frame2Model() override;

    // Zoom the display by one step of 1.1 within KOBUTextZoom's bounds (the stored text is
    // untouched).
    void BtnZoomInClick();
    void BtnZoomOutClick();
    int ZoomStep() const { return fZoomStep; }
    // 1.1 to the power of the zoom step.
    double ZoomFactor() const;

    void ButtonNBSPClick();
    // Builds the text-block menu anew from the module's blocks and opens it at the mouse
    // position; without a list of blocks the button is hidden.
    void ButtonTextBausteineClick();
    // The open command of the tool strip: asks for a file and loads it.
    void EditToolBarOpenFile();
    // Appends the block of the menu entry aSender as a new last paragraph.
    void InsertTextBlock(QObject *Sender);
    // Replaces the editor's content by the file's: ".txt" as plain text, ".rtf" as RTF,
    // any other as the program's HTML. A file that does not exist is ignored; errors are
    // shown and leave the content as it was.
    void LoadTextFile(const QString &aFileName);
    // Replaces the editor's content by the RTF file's text; raises EKOBUError when the
    // file cannot be read or is too large.
    void ImportRTFFile(const QString &aFileName);

    // The key of the module's text blocks, set on Model2Frame.
    QString Textbausteine;
    // The blocks the menu entries point at by their tag (rebuilt on every click).
    QList<TKOBUModelBase *> tbs;

    QWidget *PanelToolStrip = nullptr;
    QToolButton *BtnOpenFile = nullptr;
    QToolButton *BtnCut = nullptr;
    QToolButton *BtnCopy = nullptr;
    QToolButton *BtnPaste = nullptr;
    QToolButton *BtnUndo = nullptr;
    QToolButton *BtnRedo = nullptr;
    QToolButton *BtnZoomIn = nullptr;
    QToolButton *BtnZoomOut = nullptr;
    QToolButton *BtnBold = nullptr;
    QToolButton *BtnUnderline = nullptr;
    QToolButton *BtnBulletList = nullptr;
    QToolButton *ButtonTextBausteine = nullptr;
    QToolButton *ButtonNBSP = nullptr;
    QMenu *PopupMenuTextBausteine = nullptr;
    TKOBUTextEditor *RichEditor = nullptr;

private:
    void applyZoom();

    int fZoomStep = 0;
};
