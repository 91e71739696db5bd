/*
 * Shows one text of a text module in a rich-text editor under a strip of buttons and hands it back
 * as HTML. Model2Frame moves the text from the model into the editor, Frame2Model moves it back,
 * and both ask AsTextModule afresh. A file import runs through LoadTextFile, which picks a reader
 * by the extension and replaces the editor's content only once the file has been read and decoded.
 * The text-block menu and tbs belong together: the entries carry indexes into that list, so both
 * are emptied and filled in the same step. The zoom step is display state kept in the frame alone.
 */
#include "KOBUUIFMXFrameText.h"

#include "HvkBasicStringProcs.h"
#include "KOBUCaptions.h"
#include "KOBUCompEdit.h"
#include "KOBUDlgMessage.h"
#include "KOBUError.h"
#include "KOBUModelText.h"
#include "KOBUModuleText.h"
#include "KOBUScaling.h"
#include "KOBUText.h"
#include "KOBUTextBlockMenu.h"
#include "KOBUTextFont.h"
#include "KOBUTextToolBar.h"

#include <QAction>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace {

const QString kCannotInsert = QStringLiteral("Datei kann nicht eingefügt werden: \r\n");
const QString kChooseOther = QStringLiteral("Bitte eine .rtf oder .txt Datei auswählen.");
const QString kOpenError = QStringLiteral("Fehler beim Öffnen der Datei: ");

// The bytes of a file to import, at most TKOBUFMXFrameText::MaxImportBytes.
QByteArray readImport(const QString &aFileName)
{
    if (QFileInfo(aFileName).isDir())
        throw EKOBUError(QStringLiteral("Die Datei ist ein Ordner."));
    QFile file(aFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EKOBUError(file.errorString());
    // The size is checked on what was read: a file may grow while it is read.
    QByteArray bytes = file.read(TKOBUFMXFrameText::MaxImportBytes + 1);
    // One byte more than the limit was asked for, so a file of exactly 16777216 bytes passes and
    // any longer one yields 16777217 and is refused, without reading the rest of it.
    if (bytes.size() > TKOBUFMXFrameText::MaxImportBytes)
        throw EKOBUError(QStringLiteral("Die Datei ist größer als 16 MiB."));
    // A failed read can return fewer bytes or none, which the size check lets through; only the
    // file's error state tells that from a short or empty file.
    if (file.error() != QFileDevice::NoError)
        throw EKOBUError(file.errorString());
    return bytes;
}

// The text of a text file: by its byte-order mark (UTF-8, UTF-16), else as UTF-8 when it
// is valid UTF-8, else in the Windows code page.
QString decodeText(const QByteArray &aBytes)
{
    // A mark decides without a validity check: malformed bytes after it become replacement
    // characters and do not lead to the Windows code page.
    if (aBytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(aBytes.mid(3));
    const auto utf16 = [&aBytes](QStringConverter::Encoding aEncoding) {
        QStringDecoder decoder(aEncoding, QStringConverter::Flag::Default);
        return QString(decoder(aBytes.mid(2)));
    };
    if (aBytes.startsWith("\xFF\xFE"))
        return utf16(QStringConverter::Utf16LE);
    if (aBytes.startsWith("\xFE\xFF"))
        return utf16(QStringConverter::Utf16BE);
    // This test must come before the code page, which would accept UTF-8 bytes as well and show
    // two wrong characters for each umlaut. A lone byte E4 ("ä" in the code page) is not valid
    // UTF-8 and falls through, while C3 A4 is valid and is read as "ä" here.
    if (KOBUText::IsValidUtf8(aBytes))
        return QString::fromUtf8(aBytes);
    return KOBUText::FromCp1252(aBytes);
}

// The program's own rich format in a file: HTML, that is a text beginning with "<".
std::optional<QString> htmlOf(const QByteArray &aBytes)
{
    const QString text = decodeText(aBytes);
    // Leading white space is skipped for the test only; the text is returned with it. An empty or
    // blank file ends the loop at the text's size and counts as no HTML.
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    if (i < text.size() && text[i] == u'<')
        return text;
    return std::nullopt;
}

} // namespace

TKOBUFMXFrameText::TKOBUFMXFrameText(QWidget *AOwner)
    : TKOBUFMXFrame(AOwner)
{
    // The editor comes first because the format buttons and the connections below are given its
    // pointer.
    RichEditor = new TKOBUTextEditor(PanelData);
    RichEditor->setObjectName(QStringLiteral("RichEditor"));
    RichEditor->setFrameShape(QFrame::NoFrame);
    auto *data = new QVBoxLayout(PanelData);
    data->setContentsMargins(0, 0, 0, 0);
    data->addWidget(RichEditor);

    // The tool strip lies between the header and the data panel.
    PanelToolStrip = new QWidget(this);
    PanelToolStrip->setObjectName(QStringLiteral("PanelToolStrip"));
    PanelToolStrip->setFixedHeight(51);
    if (auto *frameLayout = qobject_cast<QVBoxLayout *>(layout()))
        frameLayout->insertWidget(1, PanelToolStrip);
    auto *strip = new QHBoxLayout(PanelToolStrip);
    strip->setContentsMargins(8, 4, 8, 4);
    strip->setSpacing(2);

    using KOBUTextToolBar::Button;
    QWidget *p = PanelToolStrip;
    BtnOpenFile = Button(p, QStringLiteral("BtnOpenFile"), QStringLiteral("Datei öffnen"),
                         QStringLiteral("document-open"), QStringLiteral("Öffnen"));
    BtnCut = Button(p, QStringLiteral("BtnCut"), QStringLiteral("Ausschneiden"),
                    QStringLiteral("edit-cut"), QStringLiteral("Ausschneiden"));
    BtnCopy = Button(p, QStringLiteral("BtnCopy"), QStringLiteral("Kopieren"),
                     QStringLiteral("edit-copy"), QStringLiteral("Kopieren"));
    BtnPaste = Button(p, QStringLiteral("BtnPaste"), QStringLiteral("Einfügen"),
                      QStringLiteral("edit-paste"), QStringLiteral("Einfügen"));
    BtnUndo = Button(p, QStringLiteral("BtnUndo"), QStringLiteral("Rückgängig"),
                     QStringLiteral("edit-undo"), QStringLiteral("Rückgängig"));
    BtnRedo = Button(p, QStringLiteral("BtnRedo"), QStringLiteral("Wiederholen"),
                     QStringLiteral("edit-redo"), QStringLiteral("Wiederholen"));
    BtnZoomIn = Button(p, QStringLiteral("BtnZoomIn"), QStringLiteral("Anzeige größer"),
                       KOBUCaptions::PictureIcon(QStringLiteral("Plus.png")));
    BtnZoomOut = Button(p, QStringLiteral("BtnZoomOut"), QStringLiteral("Anzeige kleiner"),
                        KOBUCaptions::PictureIcon(QStringLiteral("Minus.png")));
    for (QToolButton *b :
         {BtnOpenFile, BtnCut, BtnCopy, BtnPaste, BtnUndo, BtnRedo, BtnZoomIn, BtnZoomOut})
        strip->addWidget(b);
    strip->addSpacing(16);

    const KOBUTextToolBar::TFormatButtons format =
        KOBUTextToolBar::AddFormatButtons(strip, RichEditor, true);
    BtnBold = format.Bold;
    BtnUnderline = format.Underline;
    BtnBulletList = format.BulletList;
    strip->addSpacing(16);

    ButtonTextBausteine = new QToolButton(p);
    ButtonTextBausteine->setObjectName(QStringLiteral("ButtonTextBausteine"));
    ButtonTextBausteine->setText(QStringLiteral("Textbausteine"));
    // Without a focus policy the button leaves the keyboard focus in the editor when it is
    // clicked, so typing can go on at once.
    ButtonTextBausteine->setFocusPolicy(Qt::NoFocus);
    PopupMenuTextBausteine = new QMenu(this);
    PopupMenuTextBausteine->setObjectName(QStringLiteral("PopupMenuTextBausteine"));
    ButtonNBSP = new QToolButton(p);
    ButtonNBSP->setObjectName(QStringLiteral("ButtonNBSP"));
    ButtonNBSP->setText(QStringLiteral("geschütztes Leerzeichen"));
    ButtonNBSP->setFocusPolicy(Qt::NoFocus);
    strip->addWidget(ButtonTextBausteine);
    strip->addWidget(ButtonNBSP);
    strip->addStretch(1);

    connect(BtnOpenFile, &QToolButton::clicked, this, &TKOBUFMXFrameText::EditToolBarOpenFile);
    connect(BtnCut, &QToolButton::clicked, RichEditor, &QTextEdit::cut);
    connect(BtnCopy, &QToolButton::clicked, RichEditor, &QTextEdit::copy);
    connect(BtnPaste, &QToolButton::clicked, RichEditor, &QTextEdit::paste);
    connect(BtnUndo, &QToolButton::clicked, RichEditor, &QTextEdit::undo);
    connect(BtnRedo, &QToolButton::clicked, RichEditor, &QTextEdit::redo);
    connect(RichEditor, &QTextEdit::undoAvailable, BtnUndo, &QWidget::setEnabled);
    connect(RichEditor, &QTextEdit::redoAvailable, BtnRedo, &QWidget::setEnabled);
    // The two signals above report changes only, so the state of the still empty history has to be
    // set by hand.
    BtnUndo->setEnabled(false);
    BtnRedo->setEnabled(false);
    connect(BtnZoomIn, &QToolButton::clicked, this, &TKOBUFMXFrameText::BtnZoomInClick);
    connect(BtnZoomOut, &QToolButton::clicked, this, &TKOBUFMXFrameText::BtnZoomOutClick);
    connect(ButtonTextBausteine, &QToolButton::clicked, this,
            &TKOBUFMXFrameText::ButtonTextBausteineClick);
    connect(ButtonNBSP, &QToolButton::clicked, this, &TKOBUFMXFrameText::ButtonNBSPClick);
}

QString TKOBUFMXFrameText::OpenFileFilter()
{
    return QStringLiteral(
        "Text files (*.txt);;RTE files (*.rte);;RTF files (*.rtf);;All files (*)");
}

QString TKOBUFMXFrameText::OpenFileInitialFilter()
{
    return QStringLiteral("RTF files (*.rtf)");
}

TKOBUModuleTournamentText *TKOBUFMXFrameText::AsTextModule() const
{
    return qobject_cast<TKOBUModuleTournamentText *>(Module());
}

void TKOBUFMXFrameText::Model2Frame()
{
    TKOBUFMXFrame::Model2Frame();
    TKOBUModuleTournamentText *module = AsTextModule();
    // The old entries and block pointers go before anything else, so that none of a former
    // module's blocks can be chosen after a refill, even when the method returns early.
    tbs.clear();
    PopupMenuTextBausteine->clear();
    if (!module || !module->TextModel()) {
        Textbausteine.clear();
        RichEditor->clear();
        ButtonTextBausteine->setVisible(false);
        return;
    }
    Textbausteine = module->TextBausteine();
    // Only a missing list hides the button; a list that is present but empty keeps it visible.
    ButtonTextBausteine->setVisible(module->GetBuildingBlocks(Textbausteine).has_value());
    // Read through the editor's safe document; the text takes the editor's font.
    RichEditor->setHtml(module->TextModel()->myText());
    // The user's undo starts at the loaded text and cannot step back to the content shown before
    // it.
    RichEditor->document()->clearUndoRedoStacks();
    RichEditor->moveCursor(QTextCursor::Start);
}

void TKOBUFMXFrameText::Frame2Model()
{
    TKOBUModuleTournamentText *module = AsTextModule();
    if (!module || !module->TextModel())
        return;
    module->TextModel()->SetmyText(RichEditor->ContentAsHTML());
}

double TKOBUFMXFrameText::ZoomFactor() const
{
    return KOBUTextZoom::Factor(fZoomStep);
}

void TKOBUFMXFrameText::BtnZoomInClick()
{
    // The step is changed only here and in BtnZoomOutClick, so a refill by Model2Frame keeps the
    // chosen zoom.
    fZoomStep = KOBUTextZoom::In(fZoomStep);
    applyZoom();
}

void TKOBUFMXFrameText::BtnZoomOutClick()
{
    fZoomStep = KOBUTextZoom::Out(fZoomStep);
    applyZoom();
}

void TKOBUFMXFrameText::applyZoom()
{
    // The zoom is set as the widget's font and not as a character format in the document, which is
    // what Frame2Model reads.
    KOBUScaling::SetDesignFont(RichEditor, KOBUTextZoom::Font(fZoomStep));
}

void TKOBUFMXFrameText::ButtonNBSPClick()
{
    RichEditor->InsertNoBreakSpace();
}

void TKOBUFMXFrameText::ButtonTextBausteineClick()
{
    TKOBUModuleTournamentText *module = AsTextModule();
    // The blocks are fetched on every click, not kept from Model2Frame, so the menu follows
    // changes made since. Without a module an empty optional takes the same path as a module
    // without a list.
    const auto blocks = module ? module->GetBuildingBlocks(Textbausteine)
                               : std::optional<QList<TKOBUModelBase *>>();
    PopupMenuTextBausteine->clear();
    tbs.clear();
    if (!blocks) {
        ButtonTextBausteine->setVisible(false);
        return;
    }
    tbs = *blocks;
    FillTextBlockMenu(PopupMenuTextBausteine, tbs, Textbausteine, this,
                      [this](QAction *aAction) { InsertTextBlock(aAction); });
    // popup returns at once, before an entry is chosen. The list the entries index must therefore
    // outlive this method, which is why it is the member tbs and not a local.
    PopupMenuTextBausteine->popup(QCursor::pos());
}

void TKOBUFMXFrameText::InsertTextBlock(QObject *Sender)
{
    const auto *action = qobject_cast<QAction *>(Sender);
    if (!action)
        return;
    // value() gives a null pointer for an index outside the list, which the next check catches.
    TKOBUModelBase *block = tbs.value(action->data().toInt());
    if (!block)
        return;
    // The text is read by property name, so this view needs no knowledge of the block's class; a
    // block without such a property gives an empty string.
    RichEditor->AppendAsParagraph(block->property("Text").toString());
    RichEditor->setFocus();
}

void TKOBUFMXFrameText::EditToolBarOpenFile()
{
    const QString name = KOBUDialogs::Service::Get()->OpenFileName(
        QStringLiteral("Datei öffnen"), QString(), OpenFileFilter(), OpenFileInitialFilter());
    if (!name.isEmpty())
        LoadTextFile(name);
}

void TKOBUFMXFrameText::LoadTextFile(const QString &aFileName)
{
    if (!QFileInfo::exists(aFileName))
        return;
    try {
        // The suffix is what follows the last dot, in upper case: "Plan.v2.Txt" gives "TXT". A
        // name without a dot gives an empty suffix and is tried as HTML below.
        const QString extension = KOBUText::Upper(QFileInfo(aFileName).suffix());
        if (extension == u"TXT") {
            const QString text = decodeText(readImport(aFileName));
            RichEditor->ReplaceContent([&text](QTextCursor &c) {
                QString lines = text;
                // The pair is replaced first, since replacing single "\r" first would turn each
                // Windows line end into two breaks. "a\r\nb\rc" becomes "a\nb\nc".
                lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
                c.insertText(lines);
            });
        } else if (extension == u"RTF") {
            ImportRTFFile(aFileName);
        } else {
            // ".rte" files and all unknown extensions arrive here; the content decides, and
            // without a leading "<" the editor is left untouched.
            const std::optional<QString> html = htmlOf(readImport(aFileName));
            if (!html) {
                ShowAlertDlg(kCannotInsert + aFileName + QStringLiteral("\r\n") + kChooseOther);
                return;
            }
            RichEditor->ReplaceContent([&html](QTextCursor &c) { c.insertHtml(*html); });
        }
    } catch (const std::exception &e) {
        ShowAlertDlg(kOpenError + aFileName + QStringLiteral("\r\n\r\n") + errorText(e));
    }
}

void TKOBUFMXFrameText::ImportRTFFile(const QString &aFileName)
{
    // "\r\n" stands first in the alternation, so a Windows line end splits once and leaves no
    // empty line behind it.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    // Line by line, as the editor's paste rebuilds RTF; a euro sign written as the
    // Windows code "\'80" is read as such even where the RTF names another code page.
    QStringList lines = KOBUText::FromCp1252(readImport(aFileName)).split(lineEnd);
    for (QString &line : lines)
        line = MultiReplace(line, {QStringLiteral("\\'80")}, {QStringLiteral("€")}, false);
    // The lines are joined with a plain "\n" whatever line ends the file had. Everything that can
    // fail on the file itself has happened by now, so a read error reaches LoadTextFile with the
    // old content still in place.
    const QString rtf = TKOBUTextEditor::RebuildRtfLines(lines.join(u'\n'));
    RichEditor->ReplaceContent([&rtf](QTextCursor &c) { TKOBUTextEditor::InsertRtfAt(c, rtf); });
}
