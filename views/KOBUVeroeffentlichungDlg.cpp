/*
 * Builds the modal window in which an announcement is edited as rich text and written out as PDF
 * or HTML. The constructor creates the widgets, wires the tools and places the window; the text
 * handed over through SetHTML enters fDocument only at the first show. From then on the format
 * tools change the document through MergeFormat, and ShowCurrentFormat carries the format at the
 * cursor back to the tools. Both exports ask ChooseTarget for a path and then write DocumentHTML,
 * which takes the display zoom out while the HTML is made.
 */
#include "KOBUVeroeffentlichungDlg.h"

#include "KOBUCaptions.h"
#include "KOBUDlgMessage.h"
#include "KOBUError.h"
#include "KOBUSafeTextDocument.h"
#include "KOBUTextFont.h"

#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

std::shared_ptr<const KOBUPdfReader::TOpen> KOBUPdfReader::MakeDesktopReader()
{
    // The platform is asked for at each call, not when the reader is made, so making the reader
    // does not depend on the application object.
    return std::make_shared<const TOpen>([](const QString &aPath) {
        const QString platform = QGuiApplication::platformName();
        if (platform == u"offscreen" || platform == u"minimal")
            return;
        // fromLocalFile keeps characters such as # as part of the file name; parsed as a URL,
        // "a#1.pdf" would lose everything from the # on.
        QDesktopServices::openUrl(QUrl::fromLocalFile(aPath));
    });
}

namespace {

// The editor of the publication: the wheel always scrolls (a plain text edit zooms
// with Ctrl, through the font that would then go into the HTML).
class TPublicationEditor : public QTextEdit
{
public:
    using QTextEdit::QTextEdit;

protected:
    // The qualified call passes over QTextEdit's own handler, which is where Ctrl with the wheel
    // zooms.
    void wheelEvent(QWheelEvent *event) override { QAbstractScrollArea::wheelEvent(event); }
};

QAction *toolAction(QToolBar *aBar, const QString &aName, const QString &aText,
                    const QIcon &aIcon = {})
{
    // The bar becomes the action's parent and deletes it with itself.
    auto *action = aBar->addAction(aIcon, aText);
    action->setObjectName(aName);
    return action;
}

} // namespace

// The order matters in places: fDocument must exist before ApplyZoom writes its font, and the
// widgets must exist before they are connected.
TKobuVeroeffentlichungDlg::TKobuVeroeffentlichungDlg(QWidget *AOwner)
    : QDialog(AOwner)
{
    setObjectName(QStringLiteral("KobuVeroeffentlichungDlg"));
    setWindowTitle(QStringLiteral("Veröffentlichung"));
    setModal(true);

    PanelTop = new QWidget(this);
    PanelTop->setObjectName(QStringLiteral("PanelTop"));
    TMSFNCButton1 = new QPushButton(QStringLiteral("PDF erzeugen"), PanelTop);
    TMSFNCButton1->setObjectName(QStringLiteral("TMSFNCButton1"));
    TMSFNCButton1->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    TMSFNCButton2 = new QPushButton(QStringLiteral("Drucken"), PanelTop);
    TMSFNCButton2->setObjectName(QStringLiteral("TMSFNCButton2"));
    TMSFNCButton2->setVisible(false);
    BusyIndicator = new QProgressBar(PanelTop);
    BusyIndicator->setObjectName(QStringLiteral("BusyIndicator"));
    // An empty range (0 to 0) makes the bar show endless movement instead of a percentage.
    BusyIndicator->setRange(0, 0);
    BusyIndicator->setTextVisible(false);
    BusyIndicator->setFixedSize(50, 12);
    BusyIndicator->setVisible(false);
    BtnExit = new QPushButton(QStringLiteral("          Schließen"), PanelTop);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    BtnExit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    // Push buttons in a dialog are auto-default; left so, Enter in another field, such as the size
    // box, could press one of them.
    BtnExit->setAutoDefault(false);
    TMSFNCButton1->setAutoDefault(false);
    auto *top = new QHBoxLayout(PanelTop);
    top->setContentsMargins(8, 6, 8, 6);
    top->addWidget(TMSFNCButton1);
    top->addWidget(TMSFNCButton2);
    top->addStretch(1);
    top->addWidget(BusyIndicator);
    top->addWidget(BtnExit);

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(20, 20));
    ActSave = toolAction(ToolBar, QStringLiteral("ActSave"), QStringLiteral("Speichern"),
                         style()->standardIcon(QStyle::SP_DialogSaveButton));
    ActCopy = toolAction(ToolBar, QStringLiteral("ActCopy"), QStringLiteral("Kopieren"),
                         QIcon::fromTheme(QStringLiteral("edit-copy")));
    ActPaste = toolAction(ToolBar, QStringLiteral("ActPaste"), QStringLiteral("Einfügen"),
                          QIcon::fromTheme(QStringLiteral("edit-paste")));
    ActUndo = toolAction(ToolBar, QStringLiteral("ActUndo"), QStringLiteral("Rückgängig"),
                         QIcon::fromTheme(QStringLiteral("edit-undo")));
    ActRedo = toolAction(ToolBar, QStringLiteral("ActRedo"), QStringLiteral("Wiederherstellen"),
                         QIcon::fromTheme(QStringLiteral("edit-redo")));
    ToolBar->addSeparator();
    BtnZoomIn = new QToolButton(ToolBar);
    BtnZoomIn->setObjectName(QStringLiteral("BtnZoomIn"));
    BtnZoomIn->setIcon(KOBUCaptions::PictureIcon(QStringLiteral("Plus.png")));
    BtnZoomIn->setToolTip(QStringLiteral("Anzeige größer"));
    BtnZoomOut = new QToolButton(ToolBar);
    BtnZoomOut->setObjectName(QStringLiteral("BtnZoomOut"));
    BtnZoomOut->setIcon(KOBUCaptions::PictureIcon(QStringLiteral("Minus.png")));
    BtnZoomOut->setToolTip(QStringLiteral("Anzeige kleiner"));
    ToolBar->addWidget(BtnZoomIn);
    ToolBar->addWidget(BtnZoomOut);
    ToolBar->addSeparator();
    FontName = new QFontComboBox(ToolBar);
    FontName->setObjectName(QStringLiteral("FontName"));
    // Reached by click only, so Tab does not stop at the two font boxes; MergeFormat hands the
    // focus back to the editor afterwards.
    FontName->setFocusPolicy(Qt::ClickFocus);
    FontSize = new QComboBox(ToolBar);
    FontSize->setObjectName(QStringLiteral("FontSize"));
    FontSize->setEditable(true);
    FontSize->setFocusPolicy(Qt::ClickFocus);
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36})
        FontSize->addItem(QString::number(size));
    ToolBar->addWidget(FontName);
    ToolBar->addWidget(FontSize);
    // Makes a toggle whose letter is drawn in the style it switches: aSet is the QFont setter
    // applied to a copy of the bar's font, so "F" appears bold and "K" italic.
    const auto checkable = [this](const QString &aName, const QString &aText,
                                  void (QFont::*aSet)(bool)) {
        QAction *action = toolAction(ToolBar, aName, aText);
        action->setCheckable(true);
        QFont font = ToolBar->font();
        (font.*aSet)(true);
        action->setFont(font);
        return action;
    };
    ActBold = checkable(QStringLiteral("ActBold"), QStringLiteral("F"), &QFont::setBold);
    ActItalic = checkable(QStringLiteral("ActItalic"), QStringLiteral("K"), &QFont::setItalic);
    ActUnderline =
        checkable(QStringLiteral("ActUnderline"), QStringLiteral("U"), &QFont::setUnderline);
    ActStrikeOut =
        checkable(QStringLiteral("ActStrikeOut"), QStringLiteral("S"), &QFont::setStrikeOut);
    ActTextColor = toolAction(ToolBar, QStringLiteral("ActTextColor"), QStringLiteral("A"));
    ActBackgroundColor =
        toolAction(ToolBar, QStringLiteral("ActBackgroundColor"), QStringLiteral("▮"));

    RichEditor = new TPublicationEditor(this);
    RichEditor->setObjectName(QStringLiteral("RichEditor"));
    // A child of the editor, because setDocument does not take ownership; the editor deletes it
    // with itself.
    fDocument = new TKOBUSafeTextDocument(RichEditor);
    fDocument->setDocumentMargin(10);
    RichEditor->setDocument(fDocument);
    RichEditor->setAcceptRichText(true);
    // Typing stays literal: a star at the start of a line does not turn into a bullet list.
    RichEditor->setAutoFormatting(QTextEdit::AutoNone);
    ApplyZoom();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PanelTop);
    layout->addWidget(ToolBar);
    layout->addWidget(RichEditor, 1);

    connect(TMSFNCButton1, &QPushButton::clicked, this,
            &TKobuVeroeffentlichungDlg::TMSFNCButton1Click);
    connect(BtnExit, &QPushButton::clicked, this, &TKobuVeroeffentlichungDlg::BtnExitClick);
    connect(BtnZoomIn, &QToolButton::clicked, this, &TKobuVeroeffentlichungDlg::BtnZoomInClick);
    connect(BtnZoomOut, &QToolButton::clicked, this, &TKobuVeroeffentlichungDlg::BtnZoomOutClick);
    connect(ActSave, &QAction::triggered, this, &TKobuVeroeffentlichungDlg::SaveAsClick);
    connect(ActCopy, &QAction::triggered, RichEditor, &QTextEdit::copy);
    connect(ActPaste, &QAction::triggered, RichEditor, &QTextEdit::paste);
    connect(ActUndo, &QAction::triggered, RichEditor, &QTextEdit::undo);
    connect(ActRedo, &QAction::triggered, RichEditor, &QTextEdit::redo);
    // textActivated comes only from a choice by the user. ShowCurrentFormat sets the same boxes by
    // code, and with a signal that also reports such changes it would format the text whenever the
    // cursor moves.
    connect(FontName, &QFontComboBox::textActivated, this, [this](const QString &aFamily) {
        MergeFormat([&](QTextCharFormat &f) { f.setFontFamilies({aFamily}); });
    });
    connect(FontSize, &QComboBox::textActivated, this, [this](const QString &aSize) {
        bool ok = false;
        const double points = aSize.toDouble(&ok);
        // The box is editable, so the text may be anything: "10.5" is applied, while "abc", "0",
        // "-3" and "500" leave the text as it is.
        if (ok && points > 0 && points <= 400)
            MergeFormat([&](QTextCharFormat &f) { f.setFontPointSize(points); });
    });
    // triggered, unlike toggled, is not sent by setChecked, so ShowCurrentFormat can set the four
    // toggles without changing the text. aOn is the state after the click.
    connect(ActBold, &QAction::triggered, this, [this](bool aOn) {
        MergeFormat(
            [&](QTextCharFormat &f) { f.setFontWeight(aOn ? QFont::Bold : QFont::Normal); });
    });
    connect(ActItalic, &QAction::triggered, this,
            [this](bool aOn) { MergeFormat([&](QTextCharFormat &f) { f.setFontItalic(aOn); }); });
    connect(ActUnderline, &QAction::triggered, this, [this](bool aOn) {
        MergeFormat([&](QTextCharFormat &f) { f.setFontUnderline(aOn); });
    });
    connect(ActStrikeOut, &QAction::triggered, this, [this](bool aOn) {
        MergeFormat([&](QTextCharFormat &f) { f.setFontStrikeOut(aOn); });
    });
    connect(ActTextColor, &QAction::triggered, this, [this] {
        const QColor c = QColorDialog::getColor(RichEditor->textColor(), this);
        // A cancelled colour dialog returns an invalid colour; the text then keeps the one it has.
        if (c.isValid())
            MergeFormat([&](QTextCharFormat &f) { f.setForeground(c); });
    });
    connect(ActBackgroundColor, &QAction::triggered, this, [this] {
        // The choice starts at yellow each time, whatever background the text at the cursor has.
        const QColor c = QColorDialog::getColor(Qt::yellow, this);
        if (c.isValid())
            MergeFormat([&](QTextCharFormat &f) { f.setBackground(c); });
    });
    // Keeps the font boxes and toggles in step with the text as the cursor moves or the format
    // changes.
    connect(RichEditor, &QTextEdit::currentCharFormatChanged, this,
            &TKobuVeroeffentlichungDlg::ShowCurrentFormat);
    connect(RichEditor, &QTextEdit::copyAvailable, ActCopy, &QAction::setEnabled);
    connect(RichEditor, &QTextEdit::undoAvailable, ActUndo, &QAction::setEnabled);
    connect(RichEditor, &QTextEdit::redoAvailable, ActRedo, &QAction::setEnabled);
    // The three signals above report changes only, so the starting state is set by hand: nothing
    // is selected and there is nothing to undo or redo.
    ActCopy->setEnabled(false);
    ActUndo->setEnabled(false);
    ActRedo->setEnabled(false);

    FormCreate();
}

// Widgets, actions and the document all hang below the dialog as Qt children, so nothing is left
// to delete here.
TKobuVeroeffentlichungDlg::~TKobuVeroeffentlichungDlg() = default;

// A 1920 x 1080 screen at (0, 0) gives 1820 x 880 at (50, 100); the same screen to the right of
// it, starting at x = 1920, gives the same size at (1970, 100). The minimum width applies to
// screens narrower than 1124, the minimum height to those lower than 500.
QRect TKobuVeroeffentlichungDlg::PublicationGeometry(const QRect &aScreen)
{
    // Qt's sizes are logical pixels already: no division by the screen's scale.
    const int width = std::max(aScreen.width() - 100, 1024);
    const int height = std::max(aScreen.height() - 200, 300);
    return {aScreen.left() + 50, aScreen.top() + 100, width, height};
}

void TKobuVeroeffentlichungDlg::FormCreate()
{
    // The owner may be a widget deep inside a window, so the window around it is what counts.
    const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen *screen =
        owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    // Without any screen the dialog keeps the geometry Qt gives it.
    if (screen)
        setGeometry(PublicationGeometry(screen->geometry()));
}

// Show events come again when the dialog is hidden and shown or restored from minimised. fShown
// lets FormShow run for the first one only; otherwise fHTML would be loaded again over the user's
// edits. For the same reason a SetHTML after the first show no longer reaches the editor.
void TKobuVeroeffentlichungDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!fShown) {
        fShown = true;
        FormShow();
    }
}

void TKobuVeroeffentlichungDlg::FormShow()
{
    ActSave->setToolTip(QStringLiteral("Speichern unter"));
    ActCopy->setToolTip(QStringLiteral("Kopieren"));
    ActPaste->setToolTip(QStringLiteral("Einfügen"));
    ActUndo->setToolTip(QStringLiteral("Rückgängig"));
    ActRedo->setToolTip(QStringLiteral("Wiederherstellen"));
    ActBackgroundColor->setToolTip(QStringLiteral("Hintergrundfarbe"));
    ActTextColor->setToolTip(QStringLiteral("Textfarbe"));
    ActBold->setToolTip(QStringLiteral("Fett"));
    ActItalic->setToolTip(QStringLiteral("Kursiv"));
    ActUnderline->setToolTip(QStringLiteral("Unterstreichen"));
    ActStrikeOut->setToolTip(QStringLiteral("Durchstreichen"));
    FontName->setToolTip(QStringLiteral("Schriftart"));
    FontSize->setToolTip(QStringLiteral("Schriftgröße"));
    fDocument->setHtml(fHTML);
    // Undo begins at the loaded text, so the user cannot step back to an empty editor.
    fDocument->clearUndoRedoStacks();
    RichEditor->moveCursor(QTextCursor::Start);
    // Called directly, since loading need not change the current format and then no signal would
    // fill the tools.
    ShowCurrentFormat();
}

// Computes the font afresh from the step, so zooming in and back out piles up no rounding. Only
// the default font changes: text with a point size of its own keeps it.
void TKobuVeroeffentlichungDlg::ApplyZoom()
{
    const QFont font = KOBUTextZoom::Font(fZoomStep);
    // The widget's font becomes the document's default font.
    RichEditor->setFont(font);
    // Set here as well because a widget that already has this font sends no font change on to its
    // document.
    fDocument->setDefaultFont(font);
}

void TKobuVeroeffentlichungDlg::BtnZoomInClick()
{
    fZoomStep = KOBUTextZoom::In(fZoomStep);
    ApplyZoom();
}

void TKobuVeroeffentlichungDlg::BtnZoomOutClick()
{
    fZoomStep = KOBUTextZoom::Out(fZoomStep);
    ApplyZoom();
}

void TKobuVeroeffentlichungDlg::BtnExitClick()
{
    close();
}

// Swaps in the unzoomed font, writes, and puts the zoomed one back, so the display keeps its zoom
// step. Both exports must take their text from here and not from toHtml directly.
QString TKobuVeroeffentlichungDlg::DocumentHTML()
{
    // toHtml writes the default font into the body's style: the zoom must not go along.
    const QFont zoomed = fDocument->defaultFont();
    fDocument->setDefaultFont(KOBUTextFont());
    const QString html = fDocument->toHtml();
    fDocument->setDefaultFont(zoomed);
    return html;
}

QString TKobuVeroeffentlichungDlg::ChooseTarget(const QString &aFilter, const QString &aSuffix)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // An empty folder is passed on when the documents folder is unknown or does not exist.
    const QString folder = QFileInfo(documents).isDir() ? documents : QString();
    const QString path = KOBUDialogs::Service::Get()->SaveFileName(
        QStringLiteral("Speichern unter"), folder, aFilter, aSuffix);
    // A cancelled choice and a refused overwrite both end in an empty path, so callers have one
    // case to check.
    if (path.isEmpty())
        return {};
    // Anything but OK, closing the question included, counts as a no. Native separators are for
    // the message only; the path is returned as chosen.
    if (QFileInfo::exists(path) &&
        ShowMsgDlg(QStringLiteral("Die Datei ") + QDir::toNativeSeparators(path) +
                       QStringLiteral(" existiert bereits.") + QStringLiteral("\r\n") +
                       QStringLiteral("Überschreiben?"),
                   true, QStringLiteral("Überschreiben bestätigen ...")) != mrOk)
        return {};
    return path;
}

// The busy bar is hidden on success and on error alike, and the error branch returns before the
// reader, so a PDF that could not be written is never opened.
void TKobuVeroeffentlichungDlg::TMSFNCButton1Click()
{
    const QString path = ChooseTarget(QStringLiteral("PDF-Dateien (*.pdf)"), QStringLiteral("pdf"));
    if (path.isEmpty())
        return;
    BusyIndicator->setVisible(true);
    try {
        WritePDFFile(DocumentHTML(), path, PdfTitle, SaveFileFactory);
    } catch (const std::exception &e) {
        BusyIndicator->setVisible(false);
        ShowAlertDlg(errorText(e), QStringLiteral("Fehler beim Speichern ..."));
        return;
    }
    BusyIndicator->setVisible(false);
    // Both the pointer and the function in it may be empty; calling an empty std::function would
    // throw, here outside the try block.
    if (const auto reader = KOBUPdfReader::Service::Get(); reader && *reader)
        (*reader)(path);
}

// Same course as the PDF export, but the written file is not opened afterwards.
void TKobuVeroeffentlichungDlg::SaveAsClick()
{
    const QString path =
        ChooseTarget(QStringLiteral("HTML-Dateien (*.html *.htm)"), QStringLiteral("html"));
    if (path.isEmpty())
        return;
    try {
        WriteTextFile(DocumentHTML(), path, SaveFileFactory);
    } catch (const std::exception &e) {
        ShowAlertDlg(errorText(e), QStringLiteral("Fehler beim Speichern ..."));
    }
}

// aChange fills an empty format, so only the property it sets is merged: making red text bold
// leaves it red.
void TKobuVeroeffentlichungDlg::MergeFormat(const std::function<void(QTextCharFormat &)> &aChange)
{
    QTextCharFormat format;
    aChange(format);
    QTextCursor cursor = RichEditor->textCursor();
    // textCursor returns a copy, so selecting the word here does not show as a selection in the
    // editor.
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    cursor.mergeCharFormat(format);
    // Makes text typed next take the format too, even where the cursor touches no word.
    RichEditor->mergeCurrentCharFormat(format);
    RichEditor->setFocus();
}

void TKobuVeroeffentlichungDlg::ShowCurrentFormat()
{
    const QTextCharFormat format = RichEditor->currentCharFormat();
    // The font drawn (the first installed family of the list), in points.
    const QFontInfo drawn(RichEditor->currentFont());
    FontName->setCurrentFont(QFont(drawn.family()));
    // Whole points only: 12.4 shows as 12 and 10.5 as 11. The text itself keeps its exact size.
    FontSize->setEditText(QString::number(std::lround(drawn.pointSizeF())));
    // Weights heavier than bold also show as bold.
    ActBold->setChecked(format.fontWeight() >= QFont::Bold);
    ActItalic->setChecked(format.fontItalic());
    ActUnderline->setChecked(format.fontUnderline());
    ActStrikeOut->setChecked(format.fontStrikeOut());
}
