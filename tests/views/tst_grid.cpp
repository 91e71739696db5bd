/*
 * Tests the editable grid by itself, on a sample of five columns and three rows that setUp builds.
 * A test opens an editor by call, click or Enter, sends keys to it, and then checks the cell text
 * and the signals. Enter and FinishEditing commit the editor's value in the format of its column,
 * while Escape drops it; both ways end with EditingEnded. Colours are checked by rendering the
 * grid and reading its pixels. The typing history is static and shared by the grids, so init()
 * empties it before each test.
 */
#include "KOBUGrid.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// A window holding the grid that records the keys the grid passes on.
class THost : public QWidget
{
public:
    // The window is the parent of grid and layout and deletes them with itself, so a test just
    // keeps a THost on the stack.
    THost()
    {
        grid = new TKOBUGrid(this);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(grid);
        resize(800, 400);
    }

    TKOBUGrid *grid;
    // Filled with keys that the grid did not accept, since Qt then offers a key event to the
    // parent widget.
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *aEvent) override { keys << aEvent->key(); }
};

// Sets the three fields the sample columns differ in. The rest keep their defaults unless the
// caller changes them on the returned copy.
TKOBUGridColumn column(const QString &aHeader, TKOBUGridEditor aEditor,
                       const QStringList &aItems = {})
{
    TKOBUGridColumn c;
    c.Header = aHeader;
    c.Editor = aEditor;
    c.Items = aItems;
    return c;
}

// The order matters: the combo tests step through it with the arrow keys, from 0 % over 7 % to 19
// %.
const QStringList kRates{QStringLiteral("0 %"), QStringLiteral("7 %"), QStringLiteral("19 %")};

// Columns: text (completer over Box and Paddock, history "t"), money ("€"), integer,
// combo of kRates, read-only text.
void setUp(TKOBUGrid &aGrid)
{
    TKOBUGridColumn text = column(QStringLiteral("Text"), TKOBUGridEditor::Text,
                                  {QStringLiteral("Box"), QStringLiteral("Paddock")});
    // Names the history list that typed texts go to; the completer test reads it back under the
    // same key.
    text.History = QStringLiteral("t");
    TKOBUGridColumn money = column(QStringLiteral("Betrag"), TKOBUGridEditor::Money);
    money.MoneySuffix = QStringLiteral(" €");
    money.Alignment = Qt::AlignRight | Qt::AlignVCenter;
    TKOBUGridColumn fixed = column(QStringLiteral("fest"), TKOBUGridEditor::Text);
    fixed.Editable = false;
    aGrid.SetColumns({text, money, column(QStringLiteral("Anzahl"), TKOBUGridEditor::Integer),
                      column(QStringLiteral("Satz"), TKOBUGridEditor::Combo, kRates), fixed});
    // Text and rate get a value in each row. The money, integer and read-only cells stay empty, so
    // tests that need a start value set it themselves.
    for (int row = 0; row < 3; ++row) {
        aGrid.AddRow();
        aGrid.SetCell(row, 0, QStringLiteral("Zeile %1").arg(row + 1));
        aGrid.SetCell(row, 3, QStringLiteral("0 %"));
    }
}

// Opens the editor by call, without mouse, key or focus. Returns null if the grid opened none;
// callers cast the result to the widget their column uses.
QWidget *openEditor(TKOBUGrid &aGrid, int aRow, int aCol)
{
    aGrid.setCurrentCell(aRow, aCol);
    aGrid.edit(aGrid.model()->index(aRow, aCol));
    return aGrid.Editor();
}

// The colour of most pixels inside the cell (its fill, whatever text or focus frame is
// drawn on it).
QColor pixelIn(TKOBUGrid &aGrid, int aRow, int aCol)
{
    // Leaves out two pixels on each side, so that grid lines and frames weigh less in the count.
    const QRect cell = aGrid.visualRect(aGrid.model()->index(aRow, aCol)).adjusted(2, 2, -2, -2);
    // Renders the viewport afresh, so pending repaints do not matter. The image is read with
    // viewport coordinates, which match its pixels at a device pixel ratio of 1.
    const QImage image = aGrid.viewport()->grab().toImage();
    QHash<QRgb, int> counts;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x)
            ++counts[image.pixel(x, y)];
    }
    // Starts with a colour that normally has no count, so value() gives 0 for it and the first
    // entry replaces it.
    QRgb most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // Looks up the count of the best colour so far. On a tie the one met first stays, so the
        // result is certain only when the fill clearly covers the cell.
        if (it.value() > counts.value(most))
            most = it.key();
    }
    return QColor::fromRgba(most);
}

} // namespace

class TestGrid : public QObject
{
    Q_OBJECT

private slots:
    // Keeps a text typed in one test out of the completer and the history checks of the next.
    void init() { TKOBUGrid::ClearHistory(); }

    void comboUpAndDownMoveOneEntry()
    {
        THost host;
        setUp(*host.grid);
        host.show();
        auto *combo = qobject_cast<QComboBox *>(openEditor(*host.grid, 0, 3));
        QVERIFY(combo);
        QCOMPARE(combo->currentText(), QStringLiteral("0 %"));
        // The list opens by itself.
        QTRY_VERIFY(combo->view()->isVisible());
        // With the list closed the arrow keys go to the combo itself, which is the case tested
        // here. aChoiceInTheListClosesTheCombo sends them to the open list.
        combo->hidePopup();
        // The second 19 % shows that Down stops at the last entry instead of starting over. The
        // four steps end on 7 %.
        const QList<std::pair<int, QString>> steps{{Qt::Key_Down, QStringLiteral("7 %")},
                                                   {Qt::Key_Down, QStringLiteral("19 %")},
                                                   {Qt::Key_Down, QStringLiteral("19 %")},
                                                   {Qt::Key_Up, QStringLiteral("7 %")}};
        for (const auto &[key, expected] : steps) {
            QTest::keyClick(combo, Qt::Key(key));
            QCOMPARE(combo->currentText(), expected);
        }
        // Moving is no choice: the editor is still open and the cell unchanged.
        QCOMPARE(host.grid->Editor(), combo);
        QCOMPARE(host.grid->Cell(0, 3), QStringLiteral("0 %"));
        // Commits the entry last moved to and returns true because an editor was open.
        QVERIFY(host.grid->FinishEditing());
        QCOMPARE(host.grid->Cell(0, 3), QStringLiteral("7 %"));
    }

    void aChoiceInTheListClosesTheCombo()
    {
        THost host;
        setUp(*host.grid);
        host.show();
        // Connected before the editor opens, so that an early or doubled signal would be counted
        // too.
        QSignalSpy ended(host.grid, &TKOBUGrid::EditingEnded);
        auto *combo = qobject_cast<QComboBox *>(openEditor(*host.grid, 1, 3));
        QVERIFY(combo);
        QTRY_VERIFY(combo->view()->isVisible());
        // Sent to the popup's view: Down goes from 0 % to 7 %, and Return chooses it. Unlike plain
        // moving, this ends the edit without FinishEditing.
        QTest::keyClick(combo->view(), Qt::Key_Down);
        QTest::keyClick(combo->view(), Qt::Key_Return);
        QTRY_COMPARE(ended.count(), 1);
        // Row, column and whether the value was committed.
        QCOMPARE(ended.at(0), (QList<QVariant>{1, 3, true}));
        QCOMPARE(host.grid->Cell(1, 3), QStringLiteral("7 %"));
        QVERIFY(!host.grid->Editor());
    }

    // F2 is left to the surrounding view, so the grid must neither open an editor nor swallow the
    // key. Enter and a single click are the ways in.
    void f2OpensNoEditorEnterAndAClickDo()
    {
        THost host;
        setUp(*host.grid);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        host.grid->setFocus();
        host.grid->setCurrentCell(1, 0);

        QTest::keyClick(host.grid, Qt::Key_F2);
        QVERIFY(!host.grid->Editor());
        QCOMPARE(host.keys, QList<int>{Qt::Key_F2}); // passed on to the view

        QTest::keyClick(host.grid, Qt::Key_Return);
        QVERIFY(host.grid->Editor());
        QCOMPARE(host.grid->EditRow(), 1);
        // Sent to the editor, which has the keyboard while it is open.
        QTest::keyClick(host.grid->Editor(), Qt::Key_Escape);
        QVERIFY(!host.grid->Editor());

        // Clicks go to the viewport, since visualRect gives its coordinates.
        const QRect cell = host.grid->visualRect(host.grid->model()->index(2, 1));
        QTest::mouseClick(host.grid->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(host.grid->Editor());
        QCOMPARE(host.grid->EditRow(), 2);
        QCOMPARE(host.grid->EditColumn(), 1);
        // Closes the editor before the next click, so that one found afterwards could only come
        // from the read-only cell.
        QVERIFY(host.grid->FinishEditing());

        // A column that is not editable opens nothing.
        const QRect fixed = host.grid->visualRect(host.grid->model()->index(0, 4));
        QTest::mouseClick(host.grid->viewport(), Qt::LeftButton, {}, fixed.center());
        QVERIFY(!host.grid->Editor());
    }

    // Follows one edit through its signals: EditBegun when the editor opens, then EditDone and
    // EditingEnded once each when the text is committed.
    void finishEditingCommitsTypedText()
    {
        THost host;
        setUp(*host.grid);
        host.show();
        QSignalSpy begun(host.grid, &TKOBUGrid::EditBegun);
        QSignalSpy done(host.grid, &TKOBUGrid::EditDone);
        QSignalSpy ended(host.grid, &TKOBUGrid::EditingEnded);
        auto *edit = qobject_cast<QLineEdit *>(openEditor(*host.grid, 2, 0));
        QVERIFY(edit);
        QCOMPARE(begun.count(), 1);
        // The third argument carries the editor, which lets a listener adjust it as it opens.
        QCOMPARE(begun.at(0).at(2).value<QWidget *>(), edit);
        // Selects "Zeile 3", so that the typed text replaces it instead of being added to it.
        edit->selectAll();
        QTest::keyClicks(edit, "Reithalle");
        QVERIFY(host.grid->FinishEditing());
        QCOMPARE(host.grid->Cell(2, 0), QStringLiteral("Reithalle"));
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.at(0), (QList<QVariant>{2, 0}));
        QCOMPARE(ended.count(), 1);
        QCOMPARE(ended.at(0), (QList<QVariant>{2, 0, true}));
        QVERIFY(!host.grid->Editor());
        // With no editor left there is nothing to commit and the call returns false, so calling it
        // at any time does no harm to the cells.
        QVERIFY(!host.grid->FinishEditing());
    }

    // EditingEnded comes after a cancel as well, with false as its last argument, while EditDone
    // stays silent. Code that has to clean up after every edit belongs to the first, code that
    // uses a new value to the second.
    void escapeReportsEndedCancelled()
    {
        THost host;
        setUp(*host.grid);
        host.show();
        QSignalSpy done(host.grid, &TKOBUGrid::EditDone);
        QSignalSpy ended(host.grid, &TKOBUGrid::EditingEnded);
        auto *edit = qobject_cast<QLineEdit *>(openEditor(*host.grid, 0, 0));
        QVERIFY(edit);
        QTest::keyClicks(edit, "xyz");
        QTest::keyClick(edit, Qt::Key_Escape);
        QCOMPARE(ended.count(), 1);
        QCOMPARE(ended.at(0), (QList<QVariant>{0, 0, false}));
        QCOMPARE(done.count(), 0);
        QCOMPARE(host.grid->Cell(0, 0), QStringLiteral("Zeile 1"));
    }

    // What the line editors make of what was typed.
    void editorsWriteTheirCells_data()
    {
        // Each row holds the column, the cell text before, what the editor shows for it, what is
        // typed and the cell text after Enter.
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("cell");
        // The comma marks the decimals, so the point is a thousands separator and is dropped.
        QTest::newRow("money, thousands") << 1 << ""
                                          << ""
                                          << "1.234,5"
                                          << "1234,50 €";
        // Without a comma the point is the decimal sign: 12.5 and not 1250.
        QTest::newRow("money, decimal point") << 1 << ""
                                              << ""
                                              << "12.50"
                                              << "12,50 €";
        // Typed text that is no number counts as 0.
        QTest::newRow("money, no amount") << 1 << ""
                                          << ""
                                          << "abc"
                                          << "0,00 €";
        // An empty editor leaves the cell empty, which differs from the 0,00 € that a text like
        // abc gives.
        QTest::newRow("money, left empty") << 1 << ""
                                           << ""
                                           << ""
                                           << "";
        // The suffix of the column is taken off when the editor opens and put back when the cell
        // is written.
        QTest::newRow("money shows the plain amount") << 1 << "12,50 €"
                                                      << "12,50"
                                                      << "3"
                                                      << "3,00 €";
        // The letter and the minus sign are refused as they are typed, so 1a2- leaves 12 and no
        // negative number can be entered by key.
        QTest::newRow("integer takes digits only") << 2 << ""
                                                   << ""
                                                   << "1a2-"
                                                   << "12";
        // Clearing the cell gives an empty text and not 0.
        QTest::newRow("integer left empty") << 2 << "5"
                                            << "5"
                                            << ""
                                            << "";
        // Blanks at both ends are kept; a text cell is not trimmed.
        QTest::newRow("text as typed") << 0 << ""
                                       << ""
                                       << " Strom "
                                       << " Strom ";
    }
    void editorsWriteTheirCells()
    {
        QFETCH(int, col);
        QFETCH(QString, before);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(QString, cell);
        THost host;
        setUp(*host.grid);
        host.show();
        // Set before the editor opens, because the editor takes its text from the cell at that
        // moment.
        host.grid->SetCell(0, col, before);
        auto *edit = qobject_cast<QLineEdit *>(openEditor(*host.grid, 0, col));
        QVERIFY(edit);
        QCOMPARE(edit->text(), shown);
        edit->selectAll();
        // Empties the editor by key, so that the rows with nothing to type still commit an empty
        // text and not the old one.
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, typed);
        // Enter commits (on the next turn of the event loop).
        QTest::keyClick(edit, Qt::Key_Return);
        // Waits for the editor to close before the cell is read.
        QTRY_VERIFY(!host.grid->Editor());
        QCOMPARE(host.grid->Cell(0, col), cell);
    }

    // The fees view depends on this order to replace quotes: the hook gets a key before the editor
    // does and decides whether the editor sees it at all.
    void theKeyHookSeesEditorKeysFirst()
    {
        THost host;
        setUp(*host.grid);
        host.show();
        QList<QWidget *> seen;
        host.grid->SetEditorKeyHook([&](QWidget *aEditor, QKeyEvent *aEvent) {
            seen << aEditor;
            // Returning false passes the key on, so a and b are typed normally.
            if (aEvent->text() != QLatin1String("\""))
                return false;
            // The blank is inserted into the editor directly and sends no new key event, so the
            // hook is not called again for it.
            qobject_cast<QLineEdit *>(aEditor)->insert(QStringLiteral(" "));
            return true;
        });
        auto *edit = qobject_cast<QLineEdit *>(openEditor(*host.grid, 0, 0));
        QVERIFY(edit);
        edit->clear();
        QTest::keyClicks(edit, "a\"b");
        QCOMPARE(edit->text(), QStringLiteral("a b"));
        // Three keys, three calls, the swallowed quote included.
        QCOMPARE(seen, (QList<QWidget *>{edit, edit, edit}));
    }

    void aRowsObjectFreedReadsNone()
    {
        // Used without a window, as rows and their objects need no painting.
        TKOBUGrid grid;
        setUp(grid);
        auto first = std::make_unique<QObject>();
        auto second = std::make_unique<QObject>();
        // The grid just refers to the object; the unique_ptr here stays its owner.
        grid.SetRowObject(0, first.get());
        grid.SetRowObject(1, second.get());
        QCOMPARE(grid.RowObject(0), first.get());
        // Frees the object behind the grid's back. The row must notice this by itself and not hand
        // out a dangling pointer.
        first.reset();
        QCOMPARE(grid.RowObject(0), nullptr);
        // The object moves with its row.
        grid.DeleteRow(0);
        // Row 1 has moved up to row 0 and brought its object along.
        QCOMPARE(grid.RowObject(0), second.get());
        // This was row 2, which never had an object.
        QCOMPARE(grid.RowObject(1), nullptr);
        // A row outside the grid reads as having no object, so callers need not check the range
        // first.
        QCOMPARE(grid.RowObject(7), nullptr);
    }

    void cellAndRowColours()
    {
        THost host;
        setUp(*host.grid);
        TKOBUGrid &grid = *host.grid;
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // A selected cell is painted in the selection colour, which would hide the fill. Selection
        // and current cell therefore both have to go before the pixels are compared.
        grid.clearSelection();
        grid.setCurrentCell(-1, -1);
        grid.SetCellBackground(0, 1, QColor::fromRgba(TKOBUGrid::CellRed));
        grid.SetRowTextColor(1, QColor::fromRgba(TKOBUGrid::RowViolet));
        QCOMPARE(pixelIn(grid, 0, 1), QColor::fromRgba(TKOBUGrid::CellRed));
        QCOMPARE(pixelIn(grid, 0, 0), QColor(Qt::white));
        // The text colour belongs to a whole row and must not reach the row above.
        for (int col = 0; col < grid.ColumnCount(); ++col) {
            QCOMPARE(grid.item(1, col)->foreground().color(),
                     QColor::fromRgba(TKOBUGrid::RowViolet));
            QCOMPARE(grid.item(0, col)->foreground().color(), QColor(Qt::black));
        }
        // The cells are smaller than the editors, which use 20 pixels.
        QCOMPARE(grid.font().pixelSize(), 16);

        // A selected cell is light green, with or without the focus, also a red one; white
        // comes back.
        grid.setCurrentCell(0, 1);
        QCOMPARE(pixelIn(grid, 0, 1), QColor::fromRgba(TKOBUGrid::SelectedColor));
        // Moving on also takes the selection off the red cell, so its own fill can be checked
        // again further down.
        grid.setCurrentCell(2, 0);
        QCOMPARE(pixelIn(grid, 2, 0), QColor::fromRgba(TKOBUGrid::SelectedColor));
        grid.setFocus();
        QCOMPARE(pixelIn(grid, 2, 0), QColor::fromRgba(TKOBUGrid::SelectedColor));
        grid.SetCellBackground(0, 1, QColor::fromRgba(TKOBUGrid::CellWhite));
        QCOMPARE(pixelIn(grid, 0, 1), QColor(Qt::white));
        // An invalid colour removes the cell's background entry altogether, whereas CellWhite
        // stores white as a colour of its own.
        grid.SetCellBackground(0, 1, QColor());
        QVERIFY(!grid.item(0, 1)->data(Qt::BackgroundRole).isValid());
    }

    void editorsAreBlackAtTwentyPixels()
    {
        THost host;
        setUp(*host.grid);
        host.show();
        // One column for each kind of editor. Column 4 is left out because it is read-only and
        // opens none.
        for (int col : {0, 1, 2, 3}) {
            QWidget *editor = openEditor(*host.grid, 0, col);
            QVERIFY(editor);
            QCOMPARE(editor->font().pixelSize(), 20);
            QCOMPARE(editor->palette().color(QPalette::Text), QColor(Qt::black));
            // Ends this edit before the next column's editor is opened.
            host.grid->FinishEditing();
        }
    }

    void aHiddenColumnStaysHiddenAfterARefill()
    {
        TKOBUGrid grid;
        setUp(grid);
        // Width 0 means hidden, and ColumnWidth reports hidden columns as 0.
        grid.SetColumnWidth(2, 0);
        QCOMPARE(grid.ColumnWidth(2), 0);
        grid.ClearRows();
        QCOMPARE(grid.rowCount(), 0);
        grid.AddRow();
        grid.AddRow();
        // Clearing and adding rows must leave the column state alone, as a view refills its grid
        // again and again while a column is hidden.
        QVERIFY(grid.isColumnHidden(2));
        QCOMPARE(grid.ColumnWidth(2), 0);
        QCOMPARE(grid.ColumnWidth(1), 100);
        // A width above 0 shows the column again, so no separate call is needed.
        grid.SetColumnWidth(2, 120);
        QVERIFY(!grid.isColumnHidden(2));
        QCOMPARE(grid.ColumnWidth(2), 120);
    }

    void theCompleterOffersWordsAndHistoryIgnoringCase()
    {
        THost host;
        setUp(*host.grid);
        host.show();
        auto *edit = qobject_cast<QLineEdit *>(openEditor(*host.grid, 0, 0));
        QVERIFY(edit && edit->completer());
        edit->completer()->setCompletionPrefix(QStringLiteral("pad"));
        QCOMPARE(edit->completer()->currentCompletion(), QStringLiteral("Paddock"));
        // Committing a text that is not among the column's words adds it to the history.
        edit->setText(QStringLiteral("Reithalle"));
        host.grid->FinishEditing();
        QCOMPARE(TKOBUGrid::History(QStringLiteral("t")), QStringList{"Reithalle"});

        // Opened in another row: the history belongs to the column's key and not to the cell.
        edit = qobject_cast<QLineEdit *>(openEditor(*host.grid, 1, 0));
        QVERIFY(edit && edit->completer());
        edit->completer()->setCompletionPrefix(QStringLiteral("REIT"));
        QCOMPARE(edit->completer()->currentCompletion(), QStringLiteral("Reithalle"));
        // A word of the column is not kept twice.
        edit->setText(QStringLiteral("box"));
        host.grid->FinishEditing();
        // "box" equals the column word Box when case is ignored, so the history still holds one
        // entry.
        QCOMPARE(TKOBUGrid::History(QStringLiteral("t")), QStringList{"Reithalle"});
    }

    void readOnlySelectsWholeRowsAndNeverEdits()
    {
        THost host;
        setUp(*host.grid);
        TKOBUGrid &grid = *host.grid;
        // Switches editing off for the whole grid, even for columns that are editable themselves,
        // and makes a click select the full row.
        grid.SetReadOnly(true);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const QRect cell = grid.visualRect(grid.model()->index(1, 2));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(!grid.Editor());
        QTest::keyClick(&grid, Qt::Key_Return);
        QVERIFY(!grid.Editor());
        QCOMPARE(grid.SelectedRow(), 1);
        // One cell of each column, so exactly the clicked row is selected.
        QCOMPARE(grid.selectionModel()->selectedIndexes().size(), grid.ColumnCount());
        const QRect other = grid.visualRect(grid.model()->index(2, 0));
        // Ctrl and click would add a second row in a grid with multiple selection. Here the
        // selection moves, so SelectedRow always has a single answer.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, other.center());
        QCOMPARE(grid.SelectedRow(), 2);
        QCOMPARE(grid.selectionModel()->selectedRows().size(), 1);
    }
};

// The editors, clicks and pixel checks need a widget application, which this main() creates.
QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
