/*
 * Shows rows of text cells in a table and edits them with an editor chosen per column, where a row
 * can also carry a pointer to a program object. The delegate builds and fills an editor and writes
 * its text back, while the grid tracks the single open edit in fEditor, fEditIndex, fEditorFresh
 * and fCommitted. One edit runs createEditor, editorOpened, setEditorData, editorFilled
 * (EditBegun), commitData (EditDone) and closeEditor (EditingEnded); a cancelled edit skips the
 * commit. SetColumns has to come before AddRow, because new items take alignment and flags from
 * the columns. Typed words go into a history that grids share by name.
 */
#include "KOBUGrid.h"

#include "KOBUScaling.h"
#include "KOBUText.h"

#include <QComboBox>
#include <QCompleter>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTimer>

#include <utility>

namespace {

constexpr int kCellPixels = 16;
constexpr int kHeaderPixels = 13;
constexpr int kEditorPixels = 20;
constexpr int kRowHeight = 32;
constexpr int kRowObjectRole = Qt::UserRole + 1;

// The row object, stored with the row's header item so that it moves with the row.
struct TRowObject
{
    // Becomes null by itself when the object is destroyed, so RowObject returns null then and not
    // a dangling pointer. The row does not own the object.
    QPointer<QObject> Object;
};

// One table for the whole process, keyed by the column's History name, so columns with the same
// name share their words even across grids. It is handed out by reference because remember and
// ClearHistory change it in place.
QHash<QString, QStringList> &histories()
{
    static QHash<QString, QStringList> lists;
    return lists;
}

// Case is ignored, so "Lack" and "lack" count as one word and the spelling that came first is
// kept.
bool containsText(const QStringList &aList, const QString &aText)
{
    return aList.contains(aText, Qt::CaseInsensitive);
}

// Black text on white with a black caret (a line edit's caret has the text colour).
void styleEditor(QWidget *aEditor)
{
    QFont font = aEditor->font();
    font.setPixelSize(kEditorPixels);
    aEditor->setFont(font);
    QPalette palette = aEditor->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Text, Qt::black);
        palette.setColor(group, QPalette::WindowText, Qt::black);
        palette.setColor(group, QPalette::ButtonText, Qt::black);
        palette.setColor(group, QPalette::Base, Qt::white);
    }
    aEditor->setPalette(palette);
}

// The money text of a cell: the amount read from aText (0 when it is none) in cents.
QString moneyCell(const QString &aText, const QString &aSuffix)
{
    // The suffix becomes part of the stored cell text, so setEditorData has to get the amount back
    // out of it with ReadMoney.
    return KOBUText::MoneyText(KOBUText::ReadMoney(aText).value_or(0)) + aSuffix;
}

} // namespace

// Lets a QVariant hold the struct, which SetRowObject and RowObject rely on. The macro has to
// stand outside any namespace and ahead of the first use of the type in a QVariant.
Q_DECLARE_METATYPE(TRowObject)

// A drop-down editor whose Up and Down keys move the choice by exactly one entry, without
// choosing it (choosing closes the editor).
class TKOBUGridCombo : public QComboBox
{
public:
    using QComboBox::QComboBox;

protected:
    void keyPressEvent(QKeyEvent *aEvent) override
    {
        const bool up = aEvent->key() == Qt::Key_Up;
        // With Alt held, the keys go on to QComboBox, which opens its list with them.
        if ((up || aEvent->key() == Qt::Key_Down) && !(aEvent->modifiers() & Qt::AltModifier)) {
            // Clamped at both ends without wrapping: with three entries, Down on index 2 gives
            // qBound(0, 3, 2) = 2. With nothing chosen (index -1), either key lands on entry 0.
            // setCurrentIndex does not emit activated, so the editor stays open.
            if (count() > 0)
                setCurrentIndex(qBound(0, currentIndex() + (up ? -1 : 1), count() - 1));
            aEvent->accept();
            return;
        }
        QComboBox::keyPressEvent(aEvent);
    }
};

// Has no edit state of its own: it reports each editor to the grid through editorOpened and
// editorFilled, and reads the column settings afresh from the grid on each call.
class TKOBUGridDelegate : public QStyledItemDelegate
{
public:
    explicit TKOBUGridDelegate(TKOBUGrid *aGrid)
        : QStyledItemDelegate(aGrid)
        , fGrid(aGrid)
    {}

    // Returning null means that no edit starts; editorOpened is then not called and the grid's
    // edit state stays as it was.
    QWidget *createEditor(QWidget *aParent, const QStyleOptionViewItem &,
                          const QModelIndex &aIndex) const override
    {
        if (aIndex.column() >= fGrid->ColumnCount())
            return nullptr;
        const TKOBUGridColumn &column = fGrid->Column(aIndex.column());
        QWidget *editor = nullptr;
        switch (column.Editor) {
        case TKOBUGridEditor::None:
            return nullptr;
        case TKOBUGridEditor::Combo: {
            auto *combo = new TKOBUGridCombo(aParent);
            combo->addItems(column.Items);
            // Choosing closes the editor at once.
            connect(combo, &QComboBox::activated, this, [this, combo] {
                // The signals are not const but createEditor is, hence the cast. The commit must
                // come before the close: closeEditor clears fEditor, and a later commit would no
                // longer raise EditDone.
                auto *self = const_cast<TKOBUGridDelegate *>(this);
                emit self->commitData(combo);
                emit self->closeEditor(combo, QAbstractItemDelegate::NoHint);
            });
            // The list opens at once (once the editor is placed and shown).
            QTimer::singleShot(0, combo, [combo] {
                // The combo is the timer's context object, so the call is dropped if the editor is
                // destroyed first; the check covers an editor that is merely hidden by then.
                if (combo->isVisible())
                    combo->showPopup();
            });
            editor = combo;
            break;
        }
        case TKOBUGridEditor::Text: {
            auto *edit = new QLineEdit(aParent);
            // Taken once when the editor opens; words remembered later appear in the next editor.
            // With no words there is no completer at all.
            const QStringList words = fGrid->completions(aIndex.column());
            if (!words.isEmpty()) {
                auto *completer = new QCompleter(words, edit);
                completer->setCaseSensitivity(Qt::CaseInsensitive);
                completer->setCompletionMode(QCompleter::PopupCompletion);
                edit->setCompleter(completer);
            }
            editor = edit;
            break;
        }
        case TKOBUGridEditor::Money:
        case TKOBUGridEditor::Integer: {
            auto *edit = new QLineEdit(aParent);
            edit->setAlignment(column.Alignment);
            // At most nine digits, so the largest value, 999999999, still fits a 32-bit int.
            if (column.Editor == TKOBUGridEditor::Integer) {
                // Empty is allowed (and reads as 0), so that Enter always commits.
                edit->setValidator(new QRegularExpressionValidator(
                    QRegularExpression(QStringLiteral("[0-9]{0,9}")), edit));
            }
            editor = edit;
            break;
        }
        }
        // Must run before Rescale: it sets a fixed pixel size, which would overwrite a font that
        // is already scaled.
        styleEditor(editor);
        // Under the window's display scale like every other font.
        KOBUScaling::Rescale(editor);
        // The view fills the editor after this method returns, and editorFilled ignores an editor
        // that the grid does not know yet.
        fGrid->editorOpened(editor, aIndex);
        return editor;
    }

    void setEditorData(QWidget *aEditor, const QModelIndex &aIndex) const override
    {
        const QString text = aIndex.data(Qt::EditRole).toString();
        const TKOBUGridEditor kind = fGrid->Column(aIndex.column()).Editor;
        if (auto *combo = qobject_cast<QComboBox *>(aEditor)) {
            // findText gives -1 for a text that is not in the list, and the combo then starts with
            // no entry chosen.
            combo->setCurrentIndex(combo->findText(text));
        } else if (auto *edit = qobject_cast<QLineEdit *>(aEditor)) {
            // The money editor shows the plain amount ("12,50"), an empty cell stays empty.
            const std::optional<double> amount =
                kind == TKOBUGridEditor::Money ? KOBUText::ReadMoney(text) : std::nullopt;
            edit->setText(amount ? KOBUText::MoneyText(*amount) : text);
        }
        // Called last, so that a handler of EditBegun finds the cell's text already in the editor.
        fGrid->editorFilled(aEditor);
    }

    // The editor's class decides how the text is read, the column's kind how it is normalised. For
    // example, "abc" in a money column is no amount and is stored as the money text of 0 plus the
    // suffix.
    void setModelData(QWidget *aEditor, QAbstractItemModel *aModel,
                      const QModelIndex &aIndex) const override
    {
        const TKOBUGridColumn &column = fGrid->Column(aIndex.column());
        QString text;
        if (auto *combo = qobject_cast<QComboBox *>(aEditor))
            text = combo->currentText();
        else if (auto *edit = qobject_cast<QLineEdit *>(aEditor))
            text = edit->text();
        // An amount left empty stays empty (an untouched row stays untouched); anything
        // else typed becomes money text, 0 when it is no amount.
        if (column.Editor == TKOBUGridEditor::Money && !text.trimmed().isEmpty())
            text = moneyCell(text, column.MoneySuffix);
        else if (column.Editor == TKOBUGridEditor::Integer)
            text = text.trimmed();
        aModel->setData(aIndex, text, Qt::EditRole);
    }

protected:
    // The selection is drawn as the cell's fill, so that it is exactly light green in every
    // style (some styles shade the highlight or tint the current cell) and the text keeps
    // its colour. The current cell needs no frame of its own: it is the selected one.
    void initStyleOption(QStyleOptionViewItem *aOption, const QModelIndex &aIndex) const override
    {
        // The base class goes first because it fills in the item's own background; the selection
        // colour then replaces it, so a colour from SetCellBackground shows again once the cell is
        // deselected.
        QStyledItemDelegate::initStyleOption(aOption, aIndex);
        aOption->state &= ~QStyle::State_HasFocus;
        if (aOption->state & QStyle::State_Selected) {
            aOption->state &= ~QStyle::State_Selected;
            aOption->backgroundBrush = QColor::fromRgba(TKOBUGrid::SelectedColor);
        }
    }

    bool eventFilter(QObject *aObject, QEvent *aEvent) override
    {
        // The hook sees a key before the standard handling. When it returns true the key is used
        // up, and Enter, Tab or Escape then neither commits nor closes the editor.
        if (aEvent->type() == QEvent::KeyPress && fGrid->fKeyHook) {
            auto *editor = qobject_cast<QWidget *>(aObject);
            if (editor && fGrid->fKeyHook(editor, static_cast<QKeyEvent *>(aEvent)))
                return true;
        }
        return QStyledItemDelegate::eventFilter(aObject, aEvent);
    }

private:
    TKOBUGrid *fGrid;
};

TKOBUGrid::TKOBUGrid(QWidget *aParent)
    : QTableWidget(aParent)
    , fDelegate(new TKOBUGridDelegate(this))
{
    // The view does not take ownership of a delegate; it is freed because the grid is its parent.
    setItemDelegate(fDelegate);
    QFont font = this->font();
    font.setPixelSize(kCellPixels);
    setFont(font);
    QPalette palette = this->palette();
    // Both groups are set so that the selection keeps its colour when the focus leaves the grid.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, QColor::fromRgba(SelectedColor));
        palette.setColor(group, QPalette::HighlightedText, Qt::black);
        palette.setColor(group, QPalette::Text, Qt::black);
    }
    setPalette(palette);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    // The headers are smaller than the cells: a money or number column is 100 px wide
    // and its header ("Brutto-Betrag", "Pflichtgebühr") must fit in it.
    QFont headerFont = font;
    headerFont.setPixelSize(kHeaderPixels);
    horizontalHeader()->setFont(headerFont);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    applyEditTriggers();
    // A click on a cell edits it (a click on the open editor stays with the editor).
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &aIndex) {
        // The flag test keeps edit() away from locked cells, for which Qt would print a warning.
        if (!fReadOnly && !fEditor && (aIndex.flags() & Qt::ItemIsEditable))
            edit(aIndex);
    });
}

TKOBUGrid::~TKOBUGrid() = default;

void TKOBUGrid::applyEditTriggers()
{
    // Typing starts an edit too; F2 (EditKeyPressed) never does.
    setEditTriggers(fReadOnly ? QAbstractItemView::NoEditTriggers
                              : QAbstractItemView::AnyKeyPressed);
}

void TKOBUGrid::SetColumns(const QList<TKOBUGridColumn> &aColumns)
{
    // Rows go first, since their items still carry the alignment and flags of the old columns;
    // this also drops an open edit.
    ClearRows();
    fColumns = aColumns;
    setColumnCount(int(fColumns.size()));
    QStringList headers;
    for (const TKOBUGridColumn &column : fColumns)
        headers << column.Header;
    // Creates the header items that the loop below dereferences, so it cannot move after the loop.
    setHorizontalHeaderLabels(headers);
    for (int col = 0; col < ColumnCount(); ++col) {
        horizontalHeaderItem(col)->setTextAlignment(fColumns[col].Alignment);
        SetColumnWidth(col, fColumns[col].Width);
    }
}

// A width of 0 or less hides the column and is stored as 0; a positive width shows it again. An
// index out of range is ignored.
void TKOBUGrid::SetColumnWidth(int aCol, int aWidth)
{
    if (aCol < 0 || aCol >= ColumnCount())
        return;
    fColumns[aCol].Width = qMax(0, aWidth);
    setColumnHidden(aCol, aWidth <= 0);
    if (aWidth > 0)
        setColumnWidth(aCol, aWidth);
}

int TKOBUGrid::ColumnWidth(int aCol) const
{
    return aCol >= 0 && aCol < ColumnCount() && !isColumnHidden(aCol) ? columnWidth(aCol) : 0;
}

void TKOBUGrid::FitColumnWidths(const QList<int> &aCols)
{
    for (int col : aCols) {
        if (col < 0 || col >= ColumnCount() || isColumnHidden(col))
            continue;
        // The configured width is the minimum: with Width 100, a cell hint of 130 and a header
        // hint of 110 the column becomes 130, with hints below 100 it stays at 100. Width itself
        // is not changed, so a later call can make the column narrower again.
        const int needed = qMax(sizeHintForColumn(col), horizontalHeader()->sectionSizeHint(col));
        setColumnWidth(col, qMax(fColumns[col].Width, needed));
    }
}

void TKOBUGrid::SetColumnItems(int aCol, const QStringList &aItems)
{
    if (aCol >= 0 && aCol < ColumnCount())
        fColumns[aCol].Items = aItems;
}

// Read-only mode overrides the column's Editable setting. The index must be in range, as at() does
// not tolerate any other.
Qt::ItemFlags TKOBUGrid::itemFlags(int aCol) const
{
    const TKOBUGridColumn &column = fColumns.at(aCol);
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (!fReadOnly && column.Editable && column.Editor != TKOBUGridEditor::None)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QTableWidgetItem *TKOBUGrid::newItem(int aCol) const
{
    auto *item = new QTableWidgetItem;
    item->setTextAlignment(fColumns.at(aCol).Alignment);
    item->setForeground(Qt::black);
    item->setFlags(itemFlags(aCol));
    return item;
}

int TKOBUGrid::AddRow(QObject *aObject)
{
    const int row = rowCount();
    insertRow(row);
    // insertRow creates no header item, and without one SetRowObject would silently store nothing.
    setVerticalHeaderItem(row, new QTableWidgetItem);
    for (int col = 0; col < ColumnCount(); ++col)
        setItem(row, col, newItem(col));
    SetRowObject(row, aObject);
    return row;
}

void TKOBUGrid::ClearRows()
{
    // Closed while the row still exists, so EditingEnded reports its real position; the typed text
    // is not committed.
    if (fEditor)
        closeEditor(fEditor, QAbstractItemDelegate::RevertModelCache);
    setRowCount(0);
}

void TKOBUGrid::DeleteRow(int aRow)
{
    if (aRow < 0 || aRow >= rowCount())
        return;
    // An editor in another row stays open, and its persistent index moves along: when row 2 is
    // deleted during an edit in row 5, EditRow returns 4.
    if (fEditor && fEditIndex.row() == aRow)
        closeEditor(fEditor, QAbstractItemDelegate::RevertModelCache);
    removeRow(aRow);
}

// Text typed into an open editor is not included until it is committed. A missing cell reads as an
// empty string.
QString TKOBUGrid::Cell(int aRow, int aCol) const
{
    const QTableWidgetItem *it = item(aRow, aCol);
    return it ? it->text() : QString();
}

void TKOBUGrid::SetCell(int aRow, int aCol, const QString &aText)
{
    if (QTableWidgetItem *it = item(aRow, aCol))
        it->setText(aText);
}

QObject *TKOBUGrid::RowObject(int aRow) const
{
    const QTableWidgetItem *header =
        aRow >= 0 && aRow < rowCount() ? verticalHeaderItem(aRow) : nullptr;
    // Null for a row out of range, a row without an object and an object that has been destroyed;
    // callers cannot tell these apart.
    return header ? header->data(kRowObjectRole).value<TRowObject>().Object.data() : nullptr;
}

void TKOBUGrid::SetRowObject(int aRow, QObject *aObject)
{
    if (QTableWidgetItem *header =
            aRow >= 0 && aRow < rowCount() ? verticalHeaderItem(aRow) : nullptr)
        header->setData(kRowObjectRole, QVariant::fromValue(TRowObject{aObject}));
}

// The current cell decides if it is selected, otherwise the first selected cell; -1 means that
// nothing is selected.
int TKOBUGrid::SelectedRow() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return -1;
    const QModelIndex current = currentIndex();
    return current.isValid() && selectionModel()->isSelected(current) ? current.row()
                                                                      : selected.first().row();
}

void TKOBUGrid::SetCellEditable(int aRow, int aCol, bool aEditable)
{
    QTableWidgetItem *it = item(aRow, aCol);
    if (!it || aCol < 0 || aCol >= ColumnCount())
        return;
    // Can lock a cell but not open one beyond its column: true only restores what itemFlags
    // allows.
    it->setFlags(aEditable ? itemFlags(aCol) : itemFlags(aCol) & ~Qt::ItemIsEditable);
}

void TKOBUGrid::SetCellBackground(int aRow, int aCol, const QColor &aColor)
{
    // An invalid colour stores an empty variant, which removes the background and brings back the
    // default.
    if (QTableWidgetItem *it = item(aRow, aCol))
        it->setData(Qt::BackgroundRole, aColor.isValid() ? QVariant(QBrush(aColor)) : QVariant());
}

void TKOBUGrid::SetRowTextColor(int aRow, const QColor &aColor)
{
    for (int col = 0; col < ColumnCount(); ++col) {
        if (QTableWidgetItem *it = item(aRow, col))
            it->setForeground(aColor.isValid() ? aColor : QColor(Qt::black));
    }
}

int TKOBUGrid::EditRow() const
{
    return fEditor && fEditIndex.isValid() ? fEditIndex.row() : -1;
}

int TKOBUGrid::EditColumn() const
{
    return fEditor && fEditIndex.isValid() ? fEditIndex.column() : -1;
}

// Returns whether an edit was open. The value is committed, not dropped, so EditDone and
// EditingEnded are raised before it returns.
bool TKOBUGrid::FinishEditing()
{
    if (!fEditor)
        return false;
    QWidget *editor = fEditor;
    commitData(editor);
    // A handler of EditDone may already have closed this editor or opened another, so only the
    // same editor is closed here.
    if (fEditor == editor)
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

void TKOBUGrid::SetReadOnly(bool aReadOnly)
{
    // Runs before the mode changes, so that the open edit is still written under the old flags.
    if (aReadOnly)
        FinishEditing();
    fReadOnly = aReadOnly;
    setSelectionBehavior(aReadOnly ? QAbstractItemView::SelectRows
                                   : QAbstractItemView::SelectItems);
    applyEditTriggers();
    // Flags are rebuilt from the columns, which replaces what SetCellEditable set on single cells;
    // such locks have to be set again afterwards.
    for (int row = 0; row < rowCount(); ++row) {
        for (int col = 0; col < ColumnCount(); ++col) {
            if (QTableWidgetItem *it = item(row, col))
                it->setFlags(itemFlags(col));
        }
    }
}

void TKOBUGrid::keyPressEvent(QKeyEvent *aEvent)
{
    switch (aEvent->key()) {
    case Qt::Key_F2:
        // F2 belongs to the view (the parts grid opens a part with it).
        aEvent->ignore();
        return;
    case Qt::Key_Enter:
    case Qt::Key_Return:
        // Enter opens the current cell; in read-only mode or during an edit it takes the base
        // class's path.
        if (!fReadOnly && !fEditor && currentIndex().isValid()) {
            edit(currentIndex());
            aEvent->accept();
            return;
        }
        break;
    default:
        break;
    }
    QTableWidget::keyPressEvent(aEvent);
}

void TKOBUGrid::editorOpened(QWidget *aEditor, const QModelIndex &aIndex)
{
    fEditor = aEditor;
    fEditIndex = aIndex;
    fEditorFresh = true;
    fCommitted = false;
}

void TKOBUGrid::editorFilled(QWidget *aEditor)
{
    // Later fills (the cell changing under an open editor) are no new edit.
    if (aEditor != fEditor || !std::exchange(fEditorFresh, false))
        return;
    emit EditBegun(fEditIndex.row(), fEditIndex.column(), aEditor);
}

void TKOBUGrid::commitData(QWidget *aEditor)
{
    // Writes the text through setModelData first, so a handler of EditDone reads the new value
    // from the cell.
    QTableWidget::commitData(aEditor);
    if (aEditor != fEditor || !fEditIndex.isValid())
        return;
    // Set before the signal, so that EditingEnded reports a commit even when the handler closes
    // the editor itself.
    fCommitted = true;
    // Copied because a handler may close the editor and reset fEditIndex. If it deletes the row or
    // changes the columns, Cell and value() fall back to empty defaults and nothing is remembered.
    const int row = fEditIndex.row();
    const int col = fEditIndex.column();
    emit EditDone(row, col);
    // The text as the view left it.
    if (fColumns.value(col).Editor == TKOBUGridEditor::Text)
        remember(col, Cell(row, col));
}

void TKOBUGrid::closeEditor(QWidget *aEditor, QAbstractItemDelegate::EndEditHint aHint)
{
    // A second close of the same editor finds fEditor already cleared, so EditingEnded is raised
    // once per edit.
    if (aEditor == fEditor) {
        const int row = fEditIndex.row();
        const int col = fEditIndex.column();
        const bool committed = std::exchange(fCommitted, false);
        // Cleared before the signal, so handlers see no open edit and may start one, and before
        // the base call, which for a Tab hint opens the next cell's editor and would otherwise
        // have its new state wiped.
        fEditor = nullptr;
        fEditIndex = QPersistentModelIndex();
        emit EditingEnded(row, col, committed);
    }
    QTableWidget::closeEditor(aEditor, aHint);
}

void TKOBUGrid::remember(int aCol, const QString &aText)
{
    const QString name = fColumns.at(aCol).History;
    const QString text = aText.trimmed();
    if (name.isEmpty() || text.isEmpty())
        return;
    QStringList &history = histories()[name];
    // Words from the column's fixed Items are left out, because completions offers them anyway.
    if (!containsText(history, text) && !containsText(fColumns.at(aCol).Items, text))
        history << text;
}

// Fixed items come first, then the history in the order it was typed: Items "A", "B" and history
// "b", "C" give "A", "B", "C". The check is needed because another column sharing the history may
// have added a word that is fixed here.
QStringList TKOBUGrid::completions(int aCol) const
{
    const TKOBUGridColumn &column = fColumns.at(aCol);
    QStringList words = column.Items;
    if (!column.History.isEmpty()) {
        for (const QString &text : histories().value(column.History)) {
            if (!containsText(words, text))
                words << text;
        }
    }
    return words;
}

QStringList TKOBUGrid::History(const QString &aName)
{
    // value() gives an empty list for an unknown name and, unlike operator[], adds no entry.
    return histories().value(aName);
}

// Affects every grid, as the table is shared. An editor already open keeps the words its completer
// was given.
void TKOBUGrid::ClearHistory()
{
    histories().clear();
}
