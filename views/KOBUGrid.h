#pragma once

#include <QAbstractItemDelegate>
#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTableWidget>

#include <functional>

class QKeyEvent;
class TKOBUGridDelegate;

// How the cells of a grid column are edited.
enum class TKOBUGridEditor {
    None,    // not at all
    Text,    // a line edit, with a completer when the column has words or a history
    Money,   // a line edit showing the plain amount; the cell gets the money text
    Integer, // a line edit that takes digits only (empty is allowed)
    Combo,   // a drop-down list of the column's items
};

// One column of a TKOBUGrid.
struct TKOBUGridColumn
{
    QString Header;
    // In pixels; 0 hides the column.
    int Width = 100;
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool Editable = true;
    TKOBUGridEditor Editor = TKOBUGridEditor::Text;
    // Combo: the choices. Text: the words the completer offers (ignoring case).
    QStringList Items;
    // Text: the name under which the texts committed in this column are kept while the
    // program runs; the completer offers them after the column's words. None without.
    QString History;
    // Money: written after the amount ("12,50" + " €").
    QString MoneySuffix;
};

// The editing grid of the views: one row per object, one column per property. A data
// row keeps a guarded pointer to its object. Cells show black text at 16 pixels,
// selected cells a light-green fill; editors black text at 20 pixels with a black caret.
//
// Editing starts with Enter, a click on a cell or a typed character, never with F2 (the
// key stays with the view). Enter and leaving the editor commit, Escape cancels. Every
// edit ends with EditingEnded, a committed one before that with EditDone. A money
// editor reads what was typed with KOBUText::ReadMoney and writes the amount as money
// text with the column's suffix (0 for a text that is no amount; an empty one stays
// empty). Combo editors open
// their list at once and close as soon as a choice is made; Up and Down move the choice
// by one entry.
class TKOBUGrid : public QTableWidget
{
    Q_OBJECT

public:
    // Colours as alpha, red, green, blue.
    static constexpr QRgb SelectedColor = 0xFF90EE90; // light green
    static constexpr QRgb CellRed = 0xFFFF0000;
    static constexpr QRgb CellWhite = 0xFFFFFFFF;
    static constexpr QRgb RowViolet = 0xFF9400D3;

    // Sees every key press of an open editor before the grid does (Enter, Tab and Escape
    // included); returns true when it has handled the key.
    using TKeyHook = std::function<bool(QWidget *aEditor, QKeyEvent *aEvent)>;

    explicit TKOBUGrid(QWidget *aParent = nullptr);
    ~TKOBUGrid() override;

    // Replaces the columns (and drops the rows).
    void SetColumns(const QList<TKOBUGridColumn> &aColumns);
    int ColumnCount() const { return int(fColumns.size()); }
    const TKOBUGridColumn &Column(int aCol) const { return fColumns.at(aCol); }
    // 0 hides the column; the width stays when the rows are filled again.
    void SetColumnWidth(int aCol, int aWidth);
    // The column's width; 0 while it is hidden.
    int ColumnWidth(int aCol) const;
    // Widens each of the shown columns aCols to what its header and the rows in view need
    // (a 40-pixel column cannot show "DRE" at 16 pixels); never below its set width, and
    // a hidden column stays hidden.
    void FitColumnWidths(const QList<int> &aCols);
    // The choices of a combo column or the completer's words of a text column; for the
    // next editor opened.
    void SetColumnItems(int aCol, const QStringList &aItems);

    // Appends an empty row for aObject; its index.
    int AddRow(QObject *aObject = nullptr);
    // Removes every row; an open editor is closed without committing.
    void ClearRows();
    void DeleteRow(int aRow);
    // The cell's text; "" outside the grid.
    QString Cell(int aRow, int aCol) const;
    void SetCell(int aRow, int aCol, const QString &aText);
    // The row's object; none when there is none, it was freed, or aRow is outside.
    QObject *RowObject(int aRow) const;
    void SetRowObject(int aRow, QObject *aObject);
    // The row of the selected cell (the current one when several are), or -1.
    int SelectedRow() const;
    // Whether one cell can be edited, within what its column allows (a column that is not
    // editable stays so). Kept until the row is filled anew.
    void SetCellEditable(int aRow, int aCol, bool aEditable);

    // An invalid colour gives the cell its normal background back.
    void SetCellBackground(int aRow, int aCol, const QColor &aColor);
    // The text colour of every cell of the row; an invalid colour gives black back.
    void SetRowTextColor(int aRow, const QColor &aColor);

    // The open editor, or none.
    QWidget *Editor() const { return fEditor; }
    // The cell of the open editor; -1 without one.
    int EditRow() const;
    int EditColumn() const;
    // Commits and closes an open editor (EditDone, then EditingEnded). False when none
    // was open.
    bool FinishEditing();

    // Read-only: no editing, whole rows selected, one at a time.
    void SetReadOnly(bool aReadOnly);
    bool ReadOnly() const { return fReadOnly; }

    void SetEditorKeyHook(TKeyHook aHook) { fKeyHook = std::move(aHook); }

    // The texts kept under a history name since the program started.
    static QStringList History(const QString &aName);
    // Forgets every history (a test's fresh start).
    static void ClearHistory();

signals:
    // An editor was opened and filled with the cell's value; a view may replace what it
    // shows.
    void EditBegun(int aRow, int aCol, QWidget *aEditor);
    // The editor's value was written to the cell.
    void EditDone(int aRow, int aCol);
    // The editor closes: after a commit (aCommitted) or cancelled.
    void EditingEnded(int aRow, int aCol, bool aCommitted);

protected:
    void keyPressEvent(QKeyEvent *aEvent) override;
    void commitData(QWidget *aEditor) override;
    void closeEditor(QWidget *aEditor, QAbstractItemDelegate::EndEditHint aHint) override;

private:
    friend class TKOBUGridDelegate;

    Qt::ItemFlags itemFlags(int aCol) const;
    QTableWidgetItem *newItem(int aCol) const;
    void applyEditTriggers();
    // Called by the delegate.
    void editorOpened(QWidget *aEditor, const QModelIndex &aIndex);
    void editorFilled(QWidget *aEditor);
    void remember(int aCol, const QString &aText);
    QStringList completions(int aCol) const;

    QList<TKOBUGridColumn> fColumns;
    TKOBUGridDelegate *fDelegate = nullptr;
    TKeyHook fKeyHook;
    bool fReadOnly = false;

    QPointer<QWidget> fEditor;
    QPersistentModelIndex fEditIndex;
    bool fEditorFresh = false;
    bool fCommitted = false;
};
