#pragma once

#include "KOBUPublication.h"
#include "KOBUService.h"

#include <QDialog>
#include <QRect>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QFontComboBox;
class QProgressBar;
class QTextCharFormat;
class QPushButton;
class QTextEdit;
class QToolBar;
class QToolButton;
class TKOBUSafeTextDocument;

namespace KOBUPdfReader {

using TOpen = std::function<void(const QString &aPath)>;

// The desktop's PDF reader; does nothing on a platform without a desktop (offscreen,
// minimal).
std::shared_ptr<const TOpen> MakeDesktopReader();

// Where a written PDF is opened (GUI thread; tests install their own).
using Service = TKOBUService<const TOpen, TKOBUServiceThreads::GuiThread, &MakeDesktopReader>;

} // namespace KOBUPdfReader

// The publication dialog: the announcement of the show in a rich-text editor, from which
// the user writes a PDF (or saves the HTML). The text is a copy: edits change neither the
// show nor its texts. The editor shows it through the safe text document, so nothing is
// read from files or the network, and neither is the PDF.
class TKobuVeroeffentlichungDlg : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString HTML READ HTML WRITE SetHTML)

public:
    explicit TKobuVeroeffentlichungDlg(QWidget *AOwner = nullptr);
    ~TKobuVeroeffentlichungDlg() override;

    // The place of the dialog on a screen of geometry aScreen (logical pixels): 50 from
    // its left, 100 from its top; its width 100 less, but at least 1024; its height 200
    // less, but at least 300.
    static QRect PublicationGeometry(const QRect &aScreen);

    // The text to show; loaded into the editor when the dialog is shown.
    QString HTML() const { return fHTML; }
    void SetHTML(const QString &Value) { fHTML = Value; }

    // Places the dialog on the screen of its owner's window (else the primary screen).
    void FormCreate();
    // The tool hints, then the HTML into the editor.
    void FormShow();
    // "PDF erzeugen": asks for the file, writes the editor's text as PDF at zoom 1 and
    // opens it in the PDF reader. A write error is shown; the dialog stays open.
    void TMSFNCButton1Click();
    // "Drucken" is hidden and not wired.
    void TMSFNCButton2Click() {}
    // Zoom of the display only, by factors of 1.1.
    void BtnZoomInClick();
    void BtnZoomOutClick();
    void BtnExitClick();
    // The editor's "save to file": the editor's text as HTML at zoom 1.
    void SaveAsClick();

    // The zoom step n (factor 1.1^n).
    int ZoomStep() const { return fZoomStep; }
    // The editor's text as HTML at zoom 1.
    QString DocumentHTML();
    // The document the editor shows.
    TKOBUSafeTextDocument *Document() const { return fDocument; }

    // The title written into the PDF.
    QString PdfTitle = QStringLiteral("Veröffentlichung");
    // Makes the files the PDF and the HTML are written through (tests hand in failing
    // ones); none: plain save files.
    TKOBUSaveFileFactory SaveFileFactory;

    QWidget *PanelTop = nullptr;
    QPushButton *TMSFNCButton1 = nullptr;
    QPushButton *TMSFNCButton2 = nullptr;
    QPushButton *BtnExit = nullptr;
    QProgressBar *BusyIndicator = nullptr;
    QToolBar *ToolBar = nullptr;
    QAction *ActSave = nullptr;
    QAction *ActCopy = nullptr;
    QAction *ActPaste = nullptr;
    QAction *ActUndo = nullptr;
    QAction *ActRedo = nullptr;
    QToolButton *BtnZoomIn = nullptr;
    QToolButton *BtnZoomOut = nullptr;
    QFontComboBox *FontName = nullptr;
    QComboBox *FontSize = nullptr;
    QAction *ActBold = nullptr;
    QAction *ActItalic = nullptr;
    QAction *ActUnderline = nullptr;
    QAction *ActStrikeOut = nullptr;
    QAction *ActTextColor = nullptr;
    QAction *ActBackgroundColor = nullptr;
    QTextEdit *RichEditor = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Asks for a file to write (existing ones only after the user's OK); "" when the user
    // did not choose one.
    QString ChooseTarget(const QString &aFilter, const QString &aSuffix);
    void ApplyZoom();
    // The format tools act on the selection (or the word under the cursor).
    void MergeFormat(const std::function<void(QTextCharFormat &)> &aChange);
    void ShowCurrentFormat();

    QString fHTML;
    TKOBUSafeTextDocument *fDocument = nullptr;
    int fZoomStep = 0;
    bool fShown = false;
};
