/*
 * Checks the view that edits a formatted text of a show, together with the remark dialog and the
 * HTML label that use the same kind of text. Most tests build a TFixture, put a stored text in
 * with load(), act on the view through its buttons or methods, and read the editor's HTML;
 * Frame2Model() then writes the text back to the model. Dialogs do not appear on screen but are
 * recorded by the fixture's guard, which also supplies file names. The remark dialog is truly
 * modal, so its tests arm onNextDialog() before the click that opens it.
 */
#include "KOBUCompEdit.h"
#include "KOBUModelSettings.h"
#include "KOBUModelText.h"
#include "KOBUModelTournament.h"
#include "KOBUModuleText.h"
#include "KOBUOpenedShow.h"
#include "KOBURemarkEdit.h"
#include "KOBUSafeTextDocument.h"
#include "KOBUScaling.h"
#include "KOBUTestSupport.h"
#include "KOBUTextFont.h"
#include "KOBUUIFMXFrameText.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

using TView = TKOBUFMXFrameText;

// The show's text blocks: under "BBst" two blocks and a group whose own subgroup is not
// offered, one block for another path.
const char *const kBlocks = R"([{"tbs": {"MTyp": "TEXTE", "name": "Turnier", "path": "CTOU",
  "tbs": [
    {"MTyp": "TEXT", "name": "Haftung", "path": "BBst", "text": "<p>Keine Haftung.</p>"},
    {"MTyp": "TEXT", "name": "Offen", "path": "TNGr", "text": "<p>Alle Vereine.</p>"},
    {"MTyp": "TEXT", "name": "Fett", "path": "BBst", "text": "<p><b>Wichtig</b></p>"}],
  "tbg": [{"MTyp": "TEXTE", "name": "Impfungen", "path": "BBst",
    "tbs": [{"MTyp": "TEXT", "name": "Influenza", "path": "BBst", "text": "<p>Geimpft.</p>"}],
    "tbg": [{"MTyp": "TEXTE", "name": "Tiefer", "path": "BBst", "tbs": [], "tbg": []}]}]}}])";

// The show 4712 as the program opens it, with the view on its "Besondere Bestimmungen".
struct TFixture
{
    // Finds the text module among the sub modules by its title, so they have to be created first.
    // The view is shown because several tests ask isVisible(), which is false for the children of
    // a hidden window.
    TFixture()
    {
        opened.VersionModule->CreateSubModules();
        for (TKOBUModuleBase *m : opened.VersionModule->SubModules()) {
            if (m->GetTitle() == QStringLiteral("Besondere Bestimmungen"))
                module = qobject_cast<TKOBUModuleTournamentText *>(m);
        }
        view.SetModule(module);
        view.resize(1000, 600);
        view.show();
    }

    // Puts the list into the settings of the show, the place the menu is filled from. Tests call
    // it before load() and before the click that opens the menu.
    void setBlocks(const char *aJson)
    {
        opened.Show->Settings()->TextAdmin()->SetAsJSON(
            QJsonDocument::fromJson(QByteArray(aJson)).array());
    }
    TKOBUModelText *text() const { return opened.Show->BesBestimmungen(); }
    TKOBUTextEditor *editor() const { return view.RichEditor; }
    QString html() const { return editor()->ContentAsHTML(); }

    // Loads aStored as the stored text into the view.
    void load(const QString &aStored)
    {
        // The text is set in the model and then shown, so a test starts from the same path as a
        // stored text.
        text()->SetmyText(aStored);
        view.Model2Frame();
    }

    // Members are destroyed in reverse order: the view goes first, while its module and the show
    // still exist, and the recording of dialogs ends last.
    TKOBURecordingDialogs::Guard dialogs;
    TKOBUOpenedShow opened;
    TKOBUModuleTournamentText *module = nullptr;
    TView view;
};

// The menu's entries as name=caption, a submenu's entries after it as name=caption@tag.
QStringList menuEntries(QMenu *aMenu)
{
    QStringList entries;
    for (QAction *a : aMenu->actions()) {
        if (QMenu *sub = a->menu()) {
            // A submenu's name is held by the menu, its caption by the action that opens it. For
            // the group below this gives "mig2=Impfungen", followed by "mig2j0=Influenza@3", where
            // 3 is the action's data.
            entries << sub->objectName() + '=' + a->text();
            for (QAction *c : sub->actions())
                entries << c->objectName() + '=' + c->text() + '@' + c->data().toString();
        } else {
            entries << a->objectName() + '=' + a->text();
        }
    }
    return entries;
}

// The search is recursive, so entries of a submenu are found from the top menu as well. The result
// is null when no action has the name.
QAction *findEntry(QMenu *aMenu, const QString &aName)
{
    return aMenu->findChild<QAction *>(aName);
}

// A failed check here returns from this helper and marks the test as failed, but the calling test
// goes on.
void writeFile(const QString &aPath, const QByteArray &aBytes)
{
    QFile f(aPath);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(aBytes), aBytes.size());
}

const QByteArray kRtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24\n"
                        "Preis 5 \\'80, \\'e4 und \\u8364?\\par\n"
                        "{\\b fett} {\\i kursiv} {\\ul unter}\\line neu\\par\n"
                        "{\\pict\\pngblip 89504e470d0a}Bild\\par\n"
                        "{\\pntext 1.\\tab}Eins\\par{\\pntext 2.\\tab}Zwei\\par\\pard Mitte\\par\n"
                        "{\\pntext \\'b7\\tab}Punkt\\par\\pard Ende\\par}";
// Shared by the file import and the paste test, so both ways must give the same result. Paragraphs
// with "1." and "2." in front become one ordered list, the one with the bullet an unordered list,
// and \pard ends a list.
const QString kRtfHtml = QStringLiteral(
    "<p>Preis 5 €, ä und €</p><p><b>fett</b> <i>kursiv</i> <u>unter</u><br>neu</p>"
    "<p>Bild</p><ol><li>Eins</li><li>Zwei</li></ol><p>Mitte</p><ul><li>Punkt</li></ul>"
    "<p>Ende</p>");

// Runs aEdit on the next remark dialog once it is open, then closes it with aClose.
void onNextDialog(std::function<void(TKobuRemarkEditDlg *)> aEdit,
                  std::function<void(TKobuRemarkEditDlg *)> aClose)
{
    // Must be called before the click that opens the dialog: the click blocks in the dialog's own
    // event loop, and that loop is what fires this timer. The callbacks are copied into the
    // lambda, as this function has returned by then.
    QTimer::singleShot(0, qApp, [aEdit, aClose] {
        auto *dlg = qobject_cast<TKobuRemarkEditDlg *>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        // The edit and its checks run while the dialog is open; the closing step comes after them.
        aEdit(dlg);
        aClose(dlg);
        // A close that did not end the dialog must not leave the test waiting.
        if (dlg->isVisible())
            dlg->done(QDialog::Rejected + 100);
    });
}

} // namespace

// Tests on the view build their own fixture, so a text, a menu or a zoom step does not carry over.
// A function ending in _data supplies the rows for the test of the same name.
class TestTextView : public QObject
{
    Q_OBJECT

private slots:
    void layout()
    {
        TFixture f;
        QCOMPARE(f.view.GetTitle(), QStringLiteral("Besondere Bestimmungen"));
        QCOMPARE(f.view.PanelToolStrip->height(), 51);
        // The tool strip has to end above the data panel without overlapping it.
        QVERIFY(f.view.PanelToolStrip->geometry().bottom() < f.view.PanelData->geometry().top());
        QCOMPARE(f.view.BtnZoomIn->toolTip(), QStringLiteral("Anzeige größer"));
        QCOMPARE(f.view.BtnZoomOut->toolTip(), QStringLiteral("Anzeige kleiner"));
        QVERIFY(!f.view.BtnZoomIn->icon().isNull() && !f.view.BtnZoomOut->icon().isNull());
        QCOMPARE(f.view.ButtonTextBausteine->text(), QStringLiteral("Textbausteine"));
        QCOMPARE(f.view.ButtonNBSP->text(), QStringLiteral("geschütztes Leerzeichen"));
        QCOMPARE(f.view.BtnBold->toolTip(), QStringLiteral("Fett"));
        QCOMPARE(f.view.BtnUnderline->toolTip(), QStringLiteral("Unterstreichen"));
        QVERIFY(f.view.BtnBulletList);
        // The editor fills the data panel and shows the text in the program's text font.
        QCOMPARE(f.editor()->geometry(), f.view.PanelData->rect());
        QCOMPARE(f.editor()->document()->defaultFont().families(), KOBUTextFont().families());
        QCOMPARE(f.editor()->document()->defaultFont().pixelSize(), KOBUTextFontPixels);

        // The format buttons act on the editor.
        f.load(QStringLiteral("<p>wort</p>"));
        // The buttons act on the selection, so the word is selected before the clicks.
        f.editor()->selectAll();
        f.view.BtnBold->click();
        f.view.BtnUnderline->click();
        QCOMPARE(f.html(), QStringLiteral("<p><b><u>wort</u></b></p>"));
        // The list button is a switch: the first click makes the paragraph a list item, the second
        // turns it back, and bold and underline survive both.
        f.view.BtnBulletList->click();
        QCOMPARE(f.html(), QStringLiteral("<ul><li><b><u>wort</u></b></li></ul>"));
        f.view.BtnBulletList->click();
        QCOMPARE(f.html(), QStringLiteral("<p><b><u>wort</u></b></p>"));
    }

    // The column settled is what the model holds after one write-back. For a text already in the
    // program's compact form it equals stored.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("settled");
        QTest::newRow("compact text stays as it is")
            << "<p>Start <b>fett</b> &amp; <i>mehr</i><br>Zeile</p><ul><li>eins</li></ul>"
            << "<p>Start <b>fett</b> &amp; <i>mehr</i><br>Zeile</p><ul><li>eins</li></ul>";
        // Style sheet, margin, font face and size are dropped; weight 700 becomes <b>, and the
        // <div> becomes a paragraph of its own.
        QTest::newRow("foreign HTML")
            << "<html><head><style>p{color:red}</style></head><body><p style=\"margin:9px\">"
               "<font face=\"Arial\" size=\"7\">Hallo</font> <span "
               "style=\"font-weight:700\">Welt</span></p><div>zwei</div></body></html>"
            << "<p>Hallo <b>Welt</b></p><p>zwei</p>";
        QTest::newRow("empty") << ""
                               << "<p></p>";
    }

    void roundTrip()
    {
        QFETCH(QString, stored);
        QFETCH(QString, settled);
        TFixture f;
        // Fill and write back without an edit between them, as when a user just opens the text and
        // leaves it.
        f.load(stored);
        f.view.Frame2Model();
        QCOMPARE(f.text()->myText(), settled);
        // A second round trip changes nothing more.
        f.view.Model2Frame();
        // The settled form has to be a fixed point, or a text would change again with each visit.
        f.view.Frame2Model();
        QCOMPARE(f.text()->myText(), settled);
    }

    void otherModuleLeavesTheTextAlone()
    {
        TFixture f;
        f.load(QStringLiteral("<p>bleibt</p>"));
        TKOBUModuleBase other;
        // The other module holds the very same text model, so what keeps the view off the text is
        // the type of the module and not a missing model.
        other.Models().AddOrSetValue(QString(), f.text());
        f.view.SetModule(&other);
        f.view.Model2Frame();
        QVERIFY(!f.view.AsTextModule());
        QCOMPARE(f.editor()->toPlainText(), QString());
        QVERIFY(!f.view.ButtonTextBausteine->isVisible());
        // Text typed while no text module is set must not reach the model at the write-back.
        f.editor()->setPlainText(QStringLiteral("neu"));
        f.view.Frame2Model();
        QCOMPARE(f.text()->myText(), QStringLiteral("<p>bleibt</p>"));
        // Puts the fixture's module back before the local module is destroyed at the end of the
        // function; the view would otherwise keep a pointer to it.
        f.view.SetModule(f.module);
    }

    void textBlocksInTheView()
    {
        TFixture f;
        f.setBlocks(kBlocks);
        f.load(QStringLiteral("<p>Erste</p><ul><li>Punkt</li></ul>"));
        QVERIFY(f.view.ButtonTextBausteine->isVisible());
        // The click fills the menu. "Offen" belongs to another path and takes no number, so "Fett"
        // is mi1 and the group follows as mig2; the block inside the group carries 3 as its data.
        f.view.ButtonTextBausteine->click();
        QMenu *menu = f.view.PopupMenuTextBausteine;
        // Blocks and the group's blocks for "BBst"; the group inside the group is left out.
        QCOMPARE(menuEntries(menu),
                 (QStringList{"mi0=Haftung", "mi1=Fett", "mig2=Impfungen", "mig2j0=Influenza@3"}));
        // The popup is closed but its actions stay alive, so the test can trigger them by name
        // without mouse events.
        menu->close();

        // With the cursor at the start the block lands in a new last paragraph, no list item.
        f.editor()->moveCursor(QTextCursor::Start);
        findEntry(menu, QStringLiteral("mi1"))->trigger();
        QCOMPARE(f.html(),
                 QStringLiteral("<p>Erste</p><ul><li>Punkt</li></ul><p><b>Wichtig</b></p>"));
        // A second block gets its own paragraph after the first and does not run on in the bold
        // one.
        findEntry(menu, QStringLiteral("mig2j0"))->trigger();
        QCOMPARE(f.html(), QStringLiteral("<p>Erste</p><ul><li>Punkt</li></ul><p><b>Wichtig</b></p>"
                                          "<p>Geimpft.</p>"));
        f.view.Frame2Model();
        QVERIFY(f.text()->myText().endsWith(QStringLiteral("<p>Geimpft.</p>")));

        // An empty text gets the block as its first line.
        f.load(QString());
        f.view.ButtonTextBausteine->click();
        menu->close();
        // Here the block replaces the blank first paragraph; an empty line above it would show up
        // in the comparison.
        findEntry(menu, QStringLiteral("mi0"))->trigger();
        QCOMPARE(f.html(), QStringLiteral("<p>Keine Haftung.</p>"));
    }

    void textBlockButton()
    {
        // The show offers an empty list: the button stays, the menu is empty.
        TFixture f;
        f.load(QStringLiteral("<p>a</p>"));
        QVERIFY(f.view.ButtonTextBausteine->isVisible());
        // Opening the menu with nothing to offer must not hide the button afterwards.
        f.view.ButtonTextBausteine->click();
        QVERIFY(f.view.PopupMenuTextBausteine->actions().isEmpty());
        QVERIFY(f.view.ButtonTextBausteine->isVisible());
        f.view.PopupMenuTextBausteine->close();

        // A text without a show gives no list: the button goes.
        TKOBUModelText loose;
        loose.SetmyText(QStringLiteral("<p>lose</p>"));
        // The module has a text and a path for its blocks. What it lacks is the show, so the
        // hidden button can be put down to that alone.
        TKOBUModuleTournamentText module;
        module.SetTextModel(&loose);
        module.SetTextBausteine(QStringLiteral("BBst"));
        f.view.SetModule(&module);
        f.view.Model2Frame();
        QCOMPARE(f.editor()->toPlainText(), QStringLiteral("lose"));
        QVERIFY(!f.view.ButtonTextBausteine->isVisible());
        // Calls the handler directly, since the button is hidden; without a list it has to leave
        // the menu empty.
        f.view.ButtonTextBausteineClick();
        QVERIFY(f.view.PopupMenuTextBausteine->actions().isEmpty());
        // The local module and its text end with this function, so the view is set back to the
        // fixture's module first.
        f.view.SetModule(f.module);
    }

    void remarkDialog()
    {
        TKobuRemarkEditDlg dlg;
        QCOMPARE(dlg.size(), QSize(739, 278));
        QCOMPARE(dlg.BtnSave->text(), QStringLiteral("Speichern && Schließen"));
        QCOMPARE(dlg.BtnBold->toolTip(), QStringLiteral("Fett"));
        QCOMPARE(dlg.BtnUnderline->toolTip(), QStringLiteral("Unterstreichen"));
        QCOMPARE(dlg.ButtonTextbausteine->text(), QStringLiteral("Textbausteine"));
        QCOMPARE(dlg.ButtonNBSP->text(), QStringLiteral("geschütztes Leerzeichen"));
        // "Speichern & Schließen" is the only push button: no OK/Abbrechen pair.
        QCOMPARE(dlg.findChildren<QPushButton *>(), QList<QPushButton *>{dlg.BtnSave});
        QCOMPARE(dlg.Editor->document()->defaultFont().families(), KOBUTextFont().families());
        QCOMPARE(dlg.Editor->document()->defaultFont().pixelSize(), KOBUTextFontPixels);

        // A block goes after a blank at the end of the last line, wherever the cursor is.
        TKOBUTextBlock block;
        // The list holds pointers to blocks, and an action's data is the index into that list: 0
        // is this block. The block stays on the stack and is not handed over.
        block.Text = QStringLiteral("<p><b>Block</b></p>");
        dlg.TextBausteine = {&block};
        QAction entry;
        entry.setData(0);
        dlg.Editor->setHtml(QStringLiteral("<p>Erste</p><p>Zweite</p>"));
        dlg.Editor->moveCursor(QTextCursor::Start);
        dlg.TextBausteinClick(&entry);
        // The block continues the last paragraph here, while in the view it starts a paragraph of
        // its own.
        QCOMPARE(dlg.Editor->ContentAsHTML(),
                 QStringLiteral("<p>Erste</p><p>Zweite <b>Block</b></p>"));
        // An entry without a block does nothing.
        QAction none;
        // The list has one entry, so index 7 lies past its end; the click must be ignored instead
        // of reading beyond the list.
        none.setData(7);
        dlg.TextBausteinClick(&none);
        QCOMPARE(dlg.Editor->ContentAsHTML(),
                 QStringLiteral("<p>Erste</p><p>Zweite <b>Block</b></p>"));
        // The no-break space goes to the cursor.
        dlg.Editor->moveCursor(QTextCursor::Start);
        dlg.ButtonNBSP->click();
        // toRawText() keeps U+00A0, whereas toPlainText() would turn it into an ordinary blank and
        // hide the difference.
        QVERIFY(dlg.Editor->document()->toRawText().startsWith(QChar(0x00A0)));
    }

    void remarkDialogEndings()
    {
        TKOBUTextEdit t;
        // The control opens the dialog on a click and takes the text over when the dialog is
        // saved. The callbacks are armed before both clicks.
        t.SetMyText(QStringLiteral("<p>alt</p>"));
        bool focused = false;
        // Escape cancels: the control keeps its text.
        onNextDialog(
            [&](TKobuRemarkEditDlg *d) {
                // Focus arrives through the event loop, so it is waited for, up to two seconds.
                // The result is kept and checked after the dialog has closed.
                focused = QTest::qWaitFor([d] { return d->Editor->hasFocus(); }, 2000);
                // The text is changed before Escape; otherwise an unchanged control would prove
                // nothing about cancelling.
                d->Editor->setPlainText(QStringLiteral("neu"));
            },
            [](TKobuRemarkEditDlg *d) { QTest::keyClick(d, Qt::Key_Escape); });
        t.click();
        QVERIFY(focused);
        QCOMPARE(t.MyText(), QStringLiteral("<p>alt</p>"));
        // "Speichern & Schließen" takes the new text.
        onNextDialog([](TKobuRemarkEditDlg *d) { d->Editor->setPlainText(QStringLiteral("neu")); },
                     [](TKobuRemarkEditDlg *d) { d->BtnSave->click(); });
        t.click();
        // The plain word typed into the dialog comes back as a paragraph in HTML.
        QCOMPARE(t.MyText(), QStringLiteral("<p>neu</p>"));
    }

    void files_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("html");    // the content afterwards
        QTest::addColumn<QString>("message"); // %1 is the file's path

        const QString before = QStringLiteral("<p>vorher</p>");
        // The literal is split before the "e" because a hex escape takes in all hex digits that
        // follow, and "\x9fe" would be read as one character. The line end \r\n gives a new
        // paragraph.
        QTest::newRow("txt UTF-8") << "a.txt"
                                   << QByteArray("Gr\xc3\xbc\xc3\x9f"
                                                 "e\r\nZeile 2")
                                   << "<p>Grüße</p><p>Zeile 2</p>"
                                   << "";
        // The bytes FC and DF are not valid UTF-8 here, so the text is read as Windows-1252. The
        // mixed case of the extension must not matter either.
        QTest::newRow(".Txt Windows-1252") << "b.Txt"
                                           << QByteArray("Gr\xfc\xdf"
                                                         "e")
                                           << "<p>Grüße</p>"
                                           << "";
        // The encoder writes a byte order mark in front, by which the import can tell UTF-16 from
        // the one-byte encodings.
        QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        const QByteArray marked = utf16(QStringLiteral("Grüße"));
        QTest::newRow("txt UTF-16 with mark") << "c.txt" << marked << "<p>Grüße</p>"
                                              << "";
        QTest::newRow("rtf") << "d.rtf" << kRtf << kRtfHtml << "";
        // A UTF-8 mark and two blanks stand before the first tag; the content still has to be
        // recognised as HTML.
        QTest::newRow("rte with HTML")
            << "e.rte" << QByteArray("\xEF\xBB\xBF  <p><b>fett</b> text</p>")
            << "<p><b>fett</b> text</p>"
            << "";
        // The length is given because the data contains a zero byte: without it the array would
        // end after four of the six bytes. The refused file leaves the old text in place.
        QTest::newRow("binary rte")
            << "f.rte" << QByteArray("PK\x03\x04\x00\x01", 6) << before
            << "Datei kann nicht eingefügt werden: \r\n%1\r\nBitte eine .rtf oder .txt Datei "
               "auswählen.";
        // 17 MiB are 17825792 bytes, above the limit of 16777216 that the message names.
        QTest::newRow("17 MiB")
            << "g.txt" << QByteArray(17 * 1024 * 1024, 'x') << before
            << "Fehler beim Öffnen der Datei: %1\r\n\r\nDie Datei ist größer als 16 MiB.";
        // A row without bytes gets no file on disk. Loading a path that does not exist changes
        // nothing and brings no message.
        QTest::newRow("missing") << "h.txt" << QByteArray() << before << "";
        QTest::newRow("folder") << "x.txt" << QByteArray() << before
                                << "Fehler beim Öffnen der Datei: %1\r\n\r\nDie Datei ist ein "
                                   "Ordner.";
    }

    void files()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, html);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        // The name x.txt marks the row whose path is a folder; an extension that fits must not be
        // enough to open it.
        if (name == u"x.txt")
            QVERIFY(QDir(dir.path()).mkdir(name));
        else if (!bytes.isEmpty())
            writeFile(path, bytes);

        TFixture f;
        f.load(QStringLiteral("<p>vorher</p>"));
        // Calls the import with the path directly, so no file dialog is involved.
        f.view.LoadTextFile(path);
        QCOMPARE(f.html(), html);
        QStringList expected;
        if (!message.isEmpty())
            expected << message.arg(path);
        // The whole list is compared, so a second message would fail the test as well as a missing
        // one.
        QCOMPARE(f.dialogs->texts(), expected);
        for (const auto &m : f.dialogs->messages) {
            QVERIFY(m.alert);
            QCOMPARE(m.caption, QString());
        }
        // A load is one step the user can take back.
        if (html != u"<p>vorher</p>") {
            // One undo has to bring back the old text in full, which holds if clearing and
            // inserting form a single edit step.
            f.editor()->undo();
            QCOMPARE(f.html(), QStringLiteral("<p>vorher</p>"));
        }
    }

    void openCommandAsksForTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.rtf"));
        writeFile(path, "{\\rtf1 aus der Datei\\par}");
        TFixture f;
        // Queues the answer for the file dialog. The second click further down finds the queue
        // empty, which counts as a cancelled dialog.
        f.dialogs->fileNames.enqueue(path);
        f.view.BtnOpenFile->click();
        QCOMPARE(f.dialogs->openAsked.size(), 1);
        const QStringList asked = f.dialogs->openAsked.first();
        // Entry 2 of the recorded call is the filter list, entry 3 the filter chosen at the start:
        // RTF, although it is third in the list.
        QCOMPARE(asked.at(2), QStringLiteral("Text files (*.txt);;RTE files (*.rte);;RTF files "
                                             "(*.rtf);;All files (*)"));
        QCOMPARE(asked.at(3), QStringLiteral("RTF files (*.rtf)"));
        QCOMPARE(f.html(), QStringLiteral("<p>aus der Datei</p>"));
        // Cancelled: nothing changes.
        f.view.BtnOpenFile->click();
        QCOMPARE(f.html(), QStringLiteral("<p>aus der Datei</p>"));
        QVERIFY(f.dialogs->messages.isEmpty());
    }

    // Rich texts from a block, from the show and from a file never read local images.
    void imagesStayOut()
    {
        QTemporaryDir dir;
        const QString image = dir.filePath(QStringLiteral("x.png"));
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // The picture really exists and measures 40 x 30, so the size of 1 x 1 found later cannot
        // come from a file that was missing.
        QVERIFY(picture.save(image));
        const QString html = QStringLiteral("<p>Bild <img src=\"%1\"></p>").arg(image);
        const QUrl url(image);
        // Called after each way of bringing the HTML in. The cast checks that the widget works on
        // the document class that refuses resources.
        const auto notLoaded = [&url](QTextDocument *aDocument, QWidget *aShown) {
            auto *safe = qobject_cast<TKOBUSafeTextDocument *>(aDocument);
            QVERIFY(safe);
            aShown->grab(); // lays out and paints, which asks for the image
            // A count above zero shows that the image was asked for and refused; otherwise the
            // test could pass because nothing had been painted.
            QVERIFY(safe->RefusedResources() > 0);
            QCOMPARE(aDocument->resource(QTextDocument::ImageResource, url).value<QImage>().size(),
                     QSize(1, 1));
        };

        TFixture f;
        f.load(html);
        notLoaded(f.editor()->document(), &f.view);

        // The quotes around the image path are escaped, as the HTML becomes a string inside JSON.
        const QByteArray blocks = QStringLiteral(
                                      R"([{"tbs": {"MTyp": "TEXTE", "name": "T", "path": "CTOU",
            "tbs": [{"MTyp": "TEXT", "name": "Bild", "path": "BBst", "text": "%1"}], "tbg": []}}])")
                                      .arg(QString(html).replace('"', "\\\""))
                                      .toUtf8();
        f.setBlocks(blocks.constData());
        f.load(QString());
        f.view.ButtonTextBausteine->click();
        f.view.PopupMenuTextBausteine->close();
        findEntry(f.view.PopupMenuTextBausteine, QStringLiteral("mi0"))->trigger();
        // Makes sure that the block has arrived in the editor before its image is looked at.
        QCOMPARE(f.editor()->toPlainText().left(4), QStringLiteral("Bild"));
        notLoaded(f.editor()->document(), &f.view);

        // An .rte file with HTML content is accepted by the import, so the image reference reaches
        // the document this way too.
        const QString rte = dir.filePath(QStringLiteral("bild.rte"));
        writeFile(rte, html.toUtf8());
        f.load(QString());
        f.view.LoadTextFile(rte);
        QVERIFY(f.dialogs->messages.isEmpty());
        notLoaded(f.editor()->document(), &f.view);

        // The remark control's editor and the HTML label.
        TKOBUTextEdit t;
        // The check runs inside the open dialog, on the dialog's own editor; the dialog is then
        // rejected.
        t.SetMyText(html);
        onNextDialog([&](TKobuRemarkEditDlg *d) { notLoaded(d->Editor->document(), d); },
                     [](TKobuRemarkEditDlg *d) { d->reject(); });
        t.click();
        TKOBUHTMLLabel label;
        label.setText(html);
        label.show();
        // The label hands back the HTML as it was set, image tag included: what is held back is
        // the loading, not the text.
        QCOMPARE(label.text(), html);
        notLoaded(label.document(), &label);
    }

    // The HTML label keeps the alignment its paragraphs name and is as high as its text.
    void htmlLabel()
    {
        TKOBUHTMLLabel label;
        // The label's alignment applies to paragraphs that name none. The first paragraph asks for
        // right and keeps it, the last one is centred.
        label.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label.setText(QStringLiteral("<p align=\"right\">rechts</p><p>Mitte</p><p>drei</p>"));
        QVERIFY(label.document()->begin().blockFormat().alignment() & Qt::AlignRight);
        QCOMPARE(label.document()->lastBlock().blockFormat().alignment(), Qt::AlignHCenter);
        // A later change has to reach the text already set, not just the next one.
        label.setAlignment(Qt::AlignLeft);
        QCOMPARE(label.document()->lastBlock().blockFormat().alignment(), Qt::AlignLeft);
        // Without wrapping, the height depends on the number of paragraphs and not on the width.
        // Despite its name, oneLine holds the height of three paragraphs, which five must exceed.
        label.setWordWrap(false);
        const int oneLine = label.sizeHint().height();
        label.setText(label.text() + QStringLiteral("<p>vier</p><p>fünf</p>"));
        QVERIFY(label.sizeHint().height() > oneLine);
        QVERIFY(label.sizeHint().width() >= label.fontMetrics().horizontalAdvance("rechts"));
        QCOMPARE(label.focusPolicy(), Qt::NoFocus);
        QVERIFY(label.isReadOnly());
    }

    void rtfPaste()
    {
        TFixture f;
        f.load(QStringLiteral("<p>vorher</p>"));
        // The selection makes the paste replace the old text instead of adding to it.
        f.editor()->selectAll();
        // The clipboard offers both RTF and plain text, and the RTF has to win. The clipboard
        // takes ownership of the object, so it is not deleted here.
        auto *data = new QMimeData;
        data->setData(QStringLiteral("text/rtf"), kRtf);
        data->setText(QStringLiteral("nur Text"));
        QApplication::clipboard()->setMimeData(data);
        f.editor()->paste();
        // The same as the import of the file.
        QCOMPARE(f.html(), kRtfHtml);
        f.editor()->undo();
        QCOMPARE(f.html(), QStringLiteral("<p>vorher</p>"));

        // At the cursor, with a line end escaped by a backslash as a line break.
        f.editor()->moveCursor(QTextCursor::End);
        // The second data set uses the other MIME type for RTF, which has to be accepted as well.
        auto *line = new QMimeData;
        line->setData(QStringLiteral("application/rtf"),
                      "{\\rtf1\\ansi {\\b eins}\\\r\n\\qc zwei\\par}");
        QApplication::clipboard()->setMimeData(line);
        f.editor()->paste();
        // The pasted text continues the paragraph of the cursor, and the escaped line end becomes
        // <br>. The centring from \qc does not appear in the HTML, so the block format is checked
        // next.
        QCOMPARE(f.html(), QStringLiteral("<p>vorher<b>eins</b><br>zwei</p>"));
        QCOMPARE(f.editor()->document()->lastBlock().blockFormat().alignment(), Qt::AlignHCenter);
        // Backslash and line end turn into \line, the bare line end after the closing brace goes,
        // and a carriage return is put in front.
        QCOMPARE(TKOBUTextEditor::RebuildRtfLines(QStringLiteral("{\\b a\\\n\\par b}\n")),
                 QStringLiteral("\r{\\b a\\line\\par b}"));
    }

    void zoom()
    {
        TFixture f;
        f.load(QStringLiteral("<p>Text in <b>Größe</b></p>"));
        const QFont before = f.editor()->font();
        // Writes the text back once before zooming, so that the later comparison shows the effect
        // of the zoom and not that of the first settling.
        f.view.Frame2Model();
        const QString stored = f.text()->myText();

        f.view.BtnZoomIn->click();
        f.view.BtnZoomIn->click();
        // Two steps of 1.1 multiply to 1.21. The sizes fit a base of 14 px: 14 x 1.21 = 16.94,
        // which rounds to 17.
        QCOMPARE(f.view.ZoomStep(), 2);
        QVERIFY(qFuzzyCompare(f.view.ZoomFactor(), 1.21));
        QCOMPARE(f.editor()->font().pixelSize(), 17);
        // Zoom changes the widget font and the document's default font together, yet it must not
        // get into the stored HTML.
        QCOMPARE(f.editor()->document()->defaultFont().pixelSize(), 17);
        f.view.Frame2Model();
        QCOMPARE(f.text()->myText(), stored);

        f.view.BtnZoomOut->click();
        f.view.BtnZoomOut->click();
        QCOMPARE(f.view.ZoomFactor(), 1.0);
        QCOMPARE(f.editor()->font(), before);
        // In and out once more from the start: rounding to whole pixels must not add up over
        // several steps.
        f.view.BtnZoomIn->click();
        f.view.BtnZoomOut->click();
        QCOMPARE(f.view.ZoomFactor(), 1.0);
        QCOMPARE(f.editor()->font(), before);

        // Under a display scale of 1.1 the zoom comes on top: one step in is 15 px by
        // design, 17 px on the screen (the 15 px shown before must not stop it).
        QWidget container;
        f.view.setParent(&container);
        KOBUScaling::SetScale(&container, 1.1);
        // At zoom step 0 the display scale alone gives 14 x 1.1 = 15.4, so 15 px; one step in then
        // goes from 15 to 15 x 1.1 = 16.5, so 17 px.
        QCOMPARE(f.editor()->font().pixelSize(), 15);
        f.view.BtnZoomIn->click();
        QCOMPARE(f.editor()->font().pixelSize(), 17);
        f.view.BtnZoomOut->click();
        QCOMPARE(f.editor()->font().pixelSize(), 15);
        // Takes the view out of the container before the container is destroyed. A parent deletes
        // its children, but this view is a member of the fixture and is destroyed with it.
        f.view.setParent(nullptr);
    }

    void noBreakSpace()
    {
        TFixture f;
        f.load(QStringLiteral("<p>5 km</p>"));
        QTextCursor c = f.editor()->textCursor();
        // Positions 1 to 2 select the blank in "5 km", so the button has to replace the selection
        // and not insert a second space beside it.
        c.setPosition(1);
        c.setPosition(2, QTextCursor::KeepAnchor);
        f.editor()->setTextCursor(c);
        f.view.ButtonNBSP->click();
        QCOMPARE(f.editor()->document()->toRawText(), QStringLiteral("5\u00A0km"));
        f.view.Frame2Model();
        // In the stored HTML the character is written as an entity, where it can be told from a
        // normal blank.
        QCOMPARE(f.text()->myText(), QStringLiteral("<p>5&nbsp;km</p>"));
    }
};

QTEST_MAIN(TestTextView)
#include "tst_textview.moc"
