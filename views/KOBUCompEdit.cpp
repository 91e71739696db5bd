/*
 * Carries property values between models and the controls that show them. Model2Edit fetches the
 * property named by ModelName and PropertyName from Source, and Edit2Model writes the control's
 * value back, so Source must be set before either does its transfer. When the user leaves a
 * control or completes a change, NotifyFrameUpdate looks for the enclosing frame and runs its
 * update method. Rich text arrives as HTML or RTF, is built up in a QTextDocument and leaves as
 * compact HTML; TKOBUTextEdit shows such a text as a short summary and opens a dialog to edit it.
 */
#include "KOBUCompEdit.h"

#include "HvkBasicStringProcs.h"
#include "KOBUHtmlText.h"
#include "KOBUModelText.h"
#include "KOBUModuleBase.h"
#include "KOBURemarkEdit.h"
#include "KOBURtfReader.h"
#include "KOBUSafeTextDocument.h"
#include "KOBUText.h"
#include "KOBUTextBlockMenu.h"
#include "KOBUTextFont.h"
#include "KOBUUIHandlerFMX.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QIntValidator>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

// Hides the platform's caret so the edits can draw their own.
class NoCaretStyle : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override
    {
        // A width of 0 keeps Qt from drawing its own caret; paintEvent of the edits draws one
        // instead.
        if (metric == PM_TextCursorWidth)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QStyle *noCaretStyle()
{
    // One style serves all edits, because setStyle does not take ownership. The application owns
    // it, and the QPointer turns null when it is deleted, so a later application object gets a
    // fresh one.
    static QPointer<QStyle> style;
    if (!style) {
        style = new NoCaretStyle;
        style->setParent(qApp);
    }
    return style;
}

// Font sizes in the unit the font was given in (pixels or points).
qreal fontSizeOf(const QWidget *w)
{
    // A QFont holds its size in pixels or in points and reports -1 for the other unit. setFontSize
    // picks the unit by the same test, so a size read here can be written back there.
    const QFont &f = w->font();
    if (f.pixelSize() > 0)
        return f.pixelSize();
    const qreal size = f.pointSizeF();
    return size > 0 ? size : QApplication::font().pointSizeF();
}

void setFontSize(QWidget *w, qreal size)
{
    if (size <= 0)
        return;
    QFont f = w->font();
    if (f.pixelSize() > 0)
        f.setPixelSize(qRound(size));
    else
        f.setPointSizeF(size);
    w->setFont(f);
}

// The indent of list paragraphs, in pixels.
constexpr int kListIndent = 24;

Qt::Alignment alignmentOf(TKOBURtfAlignment aAlignment)
{
    switch (aAlignment) {
    case TKOBURtfAlignment::Center:
        return Qt::AlignHCenter;
    case TKOBURtfAlignment::Right:
        return Qt::AlignRight;
    case TKOBURtfAlignment::Justify:
        return Qt::AlignJustify;
    case TKOBURtfAlignment::Left:
        break;
    }
    return Qt::AlignLeft;
}

// The list style of an item by its bullet text: numbered, lettered or round.
QTextListFormat::Style listStyleOf(const QString &aItemText)
{
    // An item reading "1." gives a numbered list, "B)" upper case letters, "a." lower case ones.
    // An empty text yields the null character, which is neither digit nor letter, and so a round
    // bullet.
    const QChar first = aItemText.isEmpty() ? QChar() : aItemText.front();
    if (first.isDigit())
        return QTextListFormat::ListDecimal;
    if (first.isLetter())
        return first.isUpper() ? QTextListFormat::ListUpperAlpha : QTextListFormat::ListLowerAlpha;
    return QTextListFormat::ListDisc;
}

// Takes the cursor's paragraph out of any list.
void leaveList(QTextCursor &aCursor)
{
    QTextList *list = aCursor.block().textList();
    if (!list)
        return;
    // Removing a block adds the list's indent to the block's own, so the indent can only be
    // cleared afterwards, from a freshly read block format.
    list->remove(aCursor.block());
    QTextBlockFormat f = aCursor.blockFormat();
    f.setIndent(0);
    aCursor.setBlockFormat(f);
}

// Inserts the elements of an RTF text at aCursor.
void insertRtfElements(QTextCursor &aCursor, const QList<TKOBURtfElement> &aElements)
{
    // A paragraph end after which only list ends and pictures follow ends the text.
    qsizetype end = aElements.size();
    // Text, ParagraphEnd, ListEnd gives end = 1, and that paragraph end is skipped below instead
    // of leaving an empty paragraph. If text comes last, end stays at the element count, which i
    // never reaches. Of several closing paragraph ends only the last is dropped.
    for (qsizetype i = aElements.size() - 1; i >= 0; --i) {
        const TKOBURtfElementKind kind = aElements[i].Kind;
        if (kind == TKOBURtfElementKind::ParagraphEnd) {
            end = i;
            break;
        }
        if (kind != TKOBURtfElementKind::ListEnd && kind != TKOBURtfElementKind::Picture)
            break;
    }
    QTextList *list = nullptr; // the list the items of the open RTF list go to
    std::optional<TKOBURtfAlignment> alignment;
    // Sets the paragraph's alignment only when it changes. The optional starts empty, so the first
    // text or item sets it in any case; later paragraphs inherit it from insertBlock. The block
    // format is read first, which keeps list membership and indent.
    const auto align = [&](TKOBURtfAlignment aAlignment) {
        if (alignment == aAlignment)
            return;
        alignment = aAlignment;
        QTextBlockFormat f = aCursor.blockFormat();
        f.setAlignment(alignmentOf(aAlignment));
        aCursor.setBlockFormat(f);
    };
    for (qsizetype i = 0; i < aElements.size(); ++i) {
        const TKOBURtfElement &e = aElements[i];
        QTextCharFormat format;
        format.setFontWeight(e.Bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(e.Italic);
        format.setFontUnderline(e.Underline);
        format.setFontStrikeOut(e.StrikeOut);
        switch (e.Kind) {
        case TKOBURtfElementKind::ListStart:
            list = nullptr;
            break;
        case TKOBURtfElementKind::ListItem:
            if (!aCursor.block().text().isEmpty())
                aCursor.insertBlock();
            // insertBlock carries list membership into the new paragraph, so an item already in
            // the open list needs nothing. One outside it is moved in, and without an open list a
            // new one is created in the style of this first item's bullet text.
            if (list && aCursor.block().textList() != list) {
                leaveList(aCursor);
                list->add(aCursor.block());
            } else if (!list) {
                leaveList(aCursor);
                QTextListFormat f;
                f.setStyle(listStyleOf(e.Text));
                f.setIndent(1);
                list = aCursor.createList(f);
            }
            align(e.Alignment);
            break;
        case TKOBURtfElementKind::ListEnd:
            list = nullptr;
            break;
        case TKOBURtfElementKind::Picture:
            break;
        case TKOBURtfElementKind::ParagraphEnd:
            if (i == end)
                break;
            // The new paragraph keeps the alignment; it is an item only when an item
            // begins it.
            aCursor.insertBlock();
            leaveList(aCursor);
            break;
        case TKOBURtfElementKind::LineBreak:
            aCursor.insertText(QString(QChar(0x2028)), format);
            break;
        case TKOBURtfElementKind::Tab:
            aCursor.insertText(QStringLiteral("\t"), format);
            break;
        case TKOBURtfElementKind::Text:
            align(e.Alignment);
            aCursor.insertText(e.Text, format);
            break;
        }
    }
}

bool isIntegerKind(TKOBUPropertyKind k)
{
    return k == TKOBUPropertyKind::pkInteger || k == TKOBUPropertyKind::pkEnumeration;
}

bool isStringKind(TKOBUPropertyKind k)
{
    return k == TKOBUPropertyKind::pkString;
}

} // namespace

// Switching to another window or opening a popup takes the focus only for a time. With these
// reasons the edits keep their focus look and do not report a finished entry to the frame.
bool IsRealFocusChange(Qt::FocusReason aReason)
{
    return aReason != Qt::ActiveWindowFocusReason && aReason != Qt::PopupFocusReason;
}

void NotifyFrameUpdate(QWidget *aControl)
{
    // The nearest enclosing frame ends the search even when it has no update method; frames
    // further out are not asked. For a null control or one without a frame nothing happens.
    for (QWidget *w = aControl ? aControl->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *frame = qobject_cast<TKOBUFMXFrame *>(w)) {
            if (frame->UpdateMethod())
                frame->UpdateMethod()(aControl);
            return;
        }
    }
}

// ---- edits ----------------------------------------------------------------------------

TKOBUBasicEdit::TKOBUBasicEdit(QWidget *AOwner)
    : QLineEdit(AOwner)
    , fSavedFontSize(fontSizeOf(this))
{
    setStyle(noCaretStyle());
}

void TKOBUBasicEdit::focusInEvent(QFocusEvent *event)
{
    // Back from another window or a popup the look is still on.
    if (!fFocusLook) {
        fFocusLook = true;
        // The size is taken anew at each entry, so a font changed meanwhile is kept. 16 pixels
        // become 18 and go back to 16; without the flag a return from a popup would save 18 and
        // grow to 20.
        fSavedFontSize = fontSizeOf(this);
        setFontSize(this, fSavedFontSize + 2);
    }
    QLineEdit::focusInEvent(event);
}

void TKOBUBasicEdit::focusOutEvent(QFocusEvent *event)
{
    if (!IsRealFocusChange(event->reason())) {
        QLineEdit::focusOutEvent(event);
        return;
    }
    // DoExit comes first so that a value it corrects is in place before the frame hears of the
    // change at the end.
    DoExit();
    if (std::exchange(fFocusLook, false))
        setFontSize(this, fSavedFontSize);
    QLineEdit::focusOutEvent(event);
    NotifyFrameUpdate(this);
}

void TKOBUBasicEdit::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    if (!hasFocus() || isReadOnly())
        return;
    QPainter p(this);
    // The base class has already painted, so the caret lies on top of the text. It is 2 pixels
    // wide around the middle of the cursor rectangle: a centre at x = 50 fills columns 49 and 50.
    const QRect caret = cursorRect();
    p.fillRect(QRect(caret.center().x() - 1, caret.top(), 2, caret.height()),
               QColor(0xFF, 0xFF, 0x00));
}

void TKOBUEdit::Model2Edit()
{
    if (!PropertyName.isEmpty())
        setText(Source->GetValueStr(ModelName, PropertyName));
}

void TKOBUEdit::Edit2Model()
{
    Source->SetValueStr(ModelName, PropertyName, text());
}

TKOBUIntegerEdit::TKOBUIntegerEdit(QWidget *AOwner)
    : TKOBUBasicEdit(AOwner)
{
    // With no range given the whole int range is allowed. The validator lets an empty text or a
    // lone minus stand during typing, for which Value passes 0 as the fallback.
    setValidator(new QIntValidator(this));
}

int TKOBUIntegerEdit::Value() const
{
    return KOBUText::TextToIntDef(text().trimmed(), 0);
}

void TKOBUIntegerEdit::SetValue(int aValue)
{
    setText(QString::number(aValue));
}

void TKOBUIntegerEdit::Model2Edit()
{
    SetValue(Source->GetValueInt(ModelName, PropertyName));
}

void TKOBUIntegerEdit::Edit2Model()
{
    Source->SetValueInt(ModelName, PropertyName, Value());
}

TKOBUFloatEdit::TKOBUFloatEdit(QWidget *AOwner)
    : TKOBUBasicEdit(AOwner)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetValue(0);
}

double TKOBUFloatEdit::Value() const
{
    // Text that cannot be read as an amount leaves the last good value standing: after 12.5, an
    // entry of "abc" still yields 12.5. Reading thus also updates fValue, even from this const
    // method.
    if (const std::optional<double> v = KOBUText::ReadMoney(text()))
        fValue = *v;
    return fValue;
}

void TKOBUFloatEdit::SetValue(double aValue)
{
    fValue = aValue;
    setText(KOBUText::MoneyText(aValue));
}

void TKOBUFloatEdit::Model2Edit()
{
    SetValue(Source->GetValueFloat(ModelName, PropertyName));
    // Loading makes the model's value the upper limit, overwriting a limit set before. With 100
    // loaded and limits enabled, an entry of 120 falls back to 100 on leaving.
    MaxValue = fValue;
}

void TKOBUFloatEdit::Edit2Model()
{
    Source->SetValueFloat(ModelName, PropertyName, Value());
}

void TKOBUFloatEdit::DoExit()
{
    double v = Value();
    if (MinMaxValuesEnabled) {
        // Written as a negated comparison so that a NaN, for which "<=" is false, is caught too
        // and becomes MaxValue. The lower limit is tested second and therefore wins if the limits
        // cross. Each signal follows SetValue, so a receiver reads the corrected value.
        if (!(v <= MaxValue)) {
            v = MaxValue;
            SetValue(v);
            emit OnMinMaxChanged(this);
        }
        if (v < MinValue || std::isnan(v)) {
            v = MinValue;
            SetValue(v);
            emit OnMinMaxChanged(this);
        }
    }
    SetValue(v); // shows the value in the money form again
}

// ---- labels ---------------------------------------------------------------------------

TKOBULabel::TKOBULabel(QWidget *AOwner)
    : QLabel(AOwner)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    QFont f = font();
    f.setPixelSize(16);
    setFont(f);
}

TKOBUPropertyLabel::TKOBUPropertyLabel(QWidget *AOwner)
    : QLabel(AOwner)
{
    setTextFormat(Qt::PlainText);
}

void TKOBUPropertyLabel::Model2Edit()
{
    setWordWrap(false);
    setFocusPolicy(Qt::NoFocus);
    setText(Source->GetValueStr(ModelName, PropertyName));
    adjustSize();
}

TKOBUHTMLLabel::TKOBUHTMLLabel(QWidget *AOwner)
    : QTextEdit(AOwner)
{
    // The document is exchanged first, because the margin set below belongs to the document and
    // would be lost with the old one.
    setDocument(new TKOBUSafeTextDocument(this));
    setReadOnly(true);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    document()->setDocumentMargin(0);
    // Shown like a label: on the background of what it lies on.
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("background: transparent;"));
}

void TKOBUHTMLLabel::Model2Edit()
{
    if (!PropertyName.isEmpty())
        setText(Source->GetValueStr(ModelName, PropertyName));
}

void TKOBUHTMLLabel::setText(const QString &aHtml)
{
    // The markup is kept because setAlignment builds the text from it again. On the finished
    // document, alignments set below could not be told from those the paragraphs brought along.
    fText = aHtml;
    setHtml(aHtml);
    // As in a label, the alignment is the text's default: paragraphs that name their own
    // keep it.
    const Qt::Alignment horizontal = fAlignment & Qt::AlignHorizontal_Mask;
    if (horizontal && horizontal != Qt::AlignLeft && horizontal != Qt::AlignLeading) {
        for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
            if (b.blockFormat().hasProperty(QTextFormat::BlockAlignment))
                continue;
            QTextBlockFormat f;
            f.setAlignment(horizontal);
            // Merging changes the alignment alone; setting the format would wipe margins, indent
            // and list membership.
            QTextCursor(b).mergeBlockFormat(f);
        }
    }
    fitToText();
}

void TKOBUHTMLLabel::setWordWrap(bool aOn)
{
    setLineWrapMode(aOn ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    fitToText();
}

void TKOBUHTMLLabel::setAlignment(Qt::Alignment aAlignment)
{
    fAlignment = aAlignment;
    setText(fText);
}

QSize TKOBUHTMLLabel::sizeHint() const
{
    // The document's ideal width without wrapping; its height at the current width.
    QTextDocument *doc = document();
    const int width = lineWrapMode() == QTextEdit::NoWrap ? int(std::ceil(doc->idealWidth()))
                                                          : QTextEdit::sizeHint().width();
    return {width, int(std::ceil(doc->size().height()))};
}

QSize TKOBUHTMLLabel::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    return {lineWrapMode() == QTextEdit::NoWrap ? hint.width() : 0, hint.height()};
}

void TKOBUHTMLLabel::resizeEvent(QResizeEvent *event)
{
    // The base class lays the text out at the new width first; only then is the document's height
    // right for the size hint.
    QTextEdit::resizeEvent(event);
    fitToText();
}

void TKOBUHTMLLabel::changeEvent(QEvent *event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitToText();
}

void TKOBUHTMLLabel::fitToText()
{
    // The height follows the text through the size hint (no fixed height: the display
    // scaling would scale it once more).
    if (lineWrapMode() == QTextEdit::NoWrap)
        document()->setTextWidth(-1);
    updateGeometry();
}

// ---- date and check box -----------------------------------------------------------------

TKOBUDateEdit::TKOBUDateEdit(QWidget *AOwner)
    : QDateEdit(AOwner)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // The lowest date stands for "no date" (the value 0).
    setDateRange(QDate(1899, 12, 30), QDate(9999, 12, 31));
    setSpecialValueText(QStringLiteral("kein Datum"));
    setDate(minimumDate());
}

TDateTime TKOBUDateEdit::Date() const
{
    // The minimum, 30.12.1899, is day 0 of TDateTime, so it cannot be used as a real date here.
    if (date() == minimumDate())
        return 0;
    return QDateToDateTime(date());
}

void TKOBUDateEdit::SetDate(TDateTime aValue)
{
    const QDate d = DateTimeToQDate(aValue);
    setDate(aValue == 0 || !d.isValid() ? minimumDate() : d);
}

void TKOBUDateEdit::Model2Edit()
{
    if (PropertyName.isEmpty())
        return;
    const TDateTime v = Source->GetValueDate(ModelName, PropertyName);
    // The control shows only the day, so the time is put aside for Edit2Model. 45000.25 loaded and
    // moved on by a day is written as 45001.25; no date is written as plain 0, without the time.
    fTimeOfDay = TimeOf(v);
    SetDate(v);
}

void TKOBUDateEdit::Edit2Model()
{
    const TDateTime d = Date();
    Source->SetValueDate(ModelName, PropertyName, d == 0 ? 0 : ComposeDateTime(d, fTimeOfDay));
}

TKOBUCheckBox::TKOBUCheckBox(QWidget *AOwner)
    : QCheckBox(AOwner)
{
    // clicked comes from the user, unlike toggled, which setChecked would raise too; loading from
    // the model therefore does not notify the frame.
    connect(this, &QCheckBox::clicked, this, [this] { NotifyFrameUpdate(this); });
}

void TKOBUCheckBox::Model2Edit()
{
    setFixedHeight(21);
    if (!PropertyName.isEmpty())
        setChecked(Source->GetValueBool(ModelName, PropertyName));
}

void TKOBUCheckBox::Edit2Model()
{
    Source->SetValueBool(ModelName, PropertyName, isChecked());
}

// ---- drop-downs -----------------------------------------------------------------------

void FillChoices(QComboBox *aBox, const QString &aChoices)
{
    aBox->clear();
    if (!aChoices.isEmpty())
        aBox->addItems(SemiFields(aChoices));
    // Kept between 1 and 20: an empty box gives 1, seven entries give 7, thirty give 20.
    aBox->setMaxVisibleItems(qMax(1, qMin(20, aBox->count())));
}

TKOBUDropDown::TKOBUDropDown(QWidget *AOwner)
    : QComboBox(AOwner)
{
    setFixedHeight(30);
    setFocusPolicy(Qt::StrongFocus);
}

void TKOBUDropDown::Model2Edit()
{
    FillChoices(this, Source->GetValueStr(ModelName, PropNameList));
    const TKOBUPropertyKind kind = Source->GetValueType(ModelName, PropertyName);
    if (isIntegerKind(kind)) {
        const int v = Source->GetValueInt(ModelName, PropertyName);
        // With three choices, 1 selects the second, 5 falls back to the first and -2 selects
        // nothing; with no choices nothing is selected whatever the value.
        setCurrentIndex(v >= count() ? (count() > 0 ? 0 : -1) : (v >= 0 ? v : -1));
    } else if (isStringKind(kind)) {
        setCurrentIndex(findText(Source->GetValueStr(ModelName, PropertyName), Qt::MatchExactly));
    }
    setFixedHeight(30);
}

void TKOBUDropDown::Edit2Model()
{
    const TKOBUPropertyKind kind = Source->GetValueType(ModelName, PropertyName);
    if (isIntegerKind(kind))
        Source->SetValueInt(ModelName, PropertyName, currentIndex());
    else if (isStringKind(kind))
        Source->SetValueStr(ModelName, PropertyName, Text());
}

QString TKOBUDropDown::Text() const
{
    return currentIndex() >= 0 ? itemText(currentIndex()) : QString();
}

void TKOBUDropDown::SetText(const QString &aValue)
{
    setCurrentIndex(findText(aValue, Qt::MatchExactly));
}

void TKOBUDropDown::wheelEvent(QWheelEvent *event)
{
    if (!hasFocus()) {
        event->ignore(); // leave the wheel to the scrolling container
        return;
    }
    QComboBox::wheelEvent(event);
}

void TKOBUDropDown::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    // While its list is open the box has only lent out the focus, so nothing is reported yet.
    if (IsRealFocusChange(event->reason()) && !view()->isVisible())
        NotifyFrameUpdate(this);
}

TKOBUDropDownEdit::TKOBUDropDownEdit(QWidget *AOwner)
    : QComboBox(AOwner)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setFixedHeight(30);
    setFocusPolicy(Qt::StrongFocus);
    lineEdit()->installEventFilter(this);
}

void TKOBUDropDownEdit::Model2Edit()
{
    FillChoices(this, Source->GetValueStr(ModelName, PropNameList));
    const TKOBUPropertyKind kind = Source->GetValueType(ModelName, PropertyName);
    if (isIntegerKind(kind))
        setCurrentIndex(Source->GetValueInt(ModelName, PropertyName));
    else if (isStringKind(kind))
        setEditText(Source->GetValueStr(ModelName, PropertyName));
    setFixedHeight(30);
}

void TKOBUDropDownEdit::Edit2Model()
{
    const TKOBUPropertyKind kind = Source->GetValueType(ModelName, PropertyName);
    if (isIntegerKind(kind))
        Source->SetValueInt(ModelName, PropertyName, currentIndex());
    else if (isStringKind(kind))
        Source->SetValueStr(ModelName, PropertyName, currentText());
}

void TKOBUDropDownEdit::wheelEvent(QWheelEvent *event)
{
    if (!lineEdit()->hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

// The inner edit carries the focus look of the edits.
bool TKOBUDropDownEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit()) {
        if (event->type() == QEvent::FocusIn && !fFocusLook) {
            fFocusLook = true;
            fSavedFontSize = fontSizeOf(this);
            setFontSize(this, fSavedFontSize + 2);
        } else if (event->type() == QEvent::FocusOut &&
                   IsRealFocusChange(static_cast<QFocusEvent *>(event)->reason())) {
            if (std::exchange(fFocusLook, false))
                setFontSize(this, fSavedFontSize);
            NotifyFrameUpdate(this);
        }
    }
    return QComboBox::eventFilter(watched, event);
}

// ---- rich text ------------------------------------------------------------------------

TKOBUTextEditor::TKOBUTextEditor(QWidget *AOwner)
    : QTextEdit(AOwner)
{
    // Stored and imported texts never load images or styles from outside.
    setDocument(new TKOBUSafeTextDocument(this));
    setAcceptRichText(true);
    // The document takes the widget's font as its default: stored texts carry no fonts.
    setFont(KOBUTextFont());
    document()->setIndentWidth(kListIndent);
}

QString TKOBUTextEditor::RichFormat()
{
    return QStringLiteral("application/x-kobu-richtext");
}

QStringList TKOBUTextEditor::RtfFormats()
{
    // Listed in order of preference: insertFromMimeData takes the first one present. The last is
    // the name under which Qt passes on the Windows clipboard format.
    return {QStringLiteral("text/rtf"), QStringLiteral("application/rtf"),
            QStringLiteral("application/x-qt-windows-mime;value=\"Rich Text Format\"")};
}

QString TKOBUTextEditor::ContentAsHTML() const
{
    return DocumentToCompactHTML(*document());
}

QString TKOBUTextEditor::RebuildRtfLines(const QString &aRtf)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QString out;
    out.reserve(aRtf.size() + aRtf.size() / 16);
    for (const QString &line : aRtf.split(lineEnd)) {
        // A control word ends at the first character that cannot belong to it. A carriage return
        // before a line of text keeps "\par" and "Hof" on the next line from running together as
        // "\parHof"; a line that begins with a backslash ends the word by itself.
        if (!line.isEmpty() && !line.startsWith(u'\\'))
            out += u'\r';
        out += line;
        // A backslash at the line end is a break in RTF. With the word added it becomes \line, so
        // "Hof\" and "Gut" give "Hof\line", a carriage return and "Gut".
        if (line.endsWith(u'\\'))
            out += QStringLiteral("line");
    }
    return out;
}

void TKOBUTextEditor::InsertAsKobuRTF(const QString &aRtf)
{
    // textCursor returns a copy, so it has to be set back at the end to move the visible cursor
    // behind the insertion. The edit block makes removal and insertion one undo step.
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    InsertRtfAt(cursor, aRtf);
    cursor.endEditBlock();
    setTextCursor(cursor);
}

void TKOBUTextEditor::InsertRtfAt(QTextCursor &aCursor, const QString &aRtf)
{
    insertRtfElements(aCursor, ReadRtfElements(aRtf));
}

void TKOBUTextEditor::ReplaceContent(const std::function<void(QTextCursor &)> &aFill)
{
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    // Nothing of the former first paragraph (list, alignment, format) stays.
    if (QTextList *list = cursor.block().textList())
        list->remove(cursor.block());
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.setCharFormat(QTextCharFormat());
    // aFill gets the cursor in an empty document with default formats and runs within the open
    // edit block, so the whole replacement is undone in one step. The cursor lives only as long as
    // this call.
    aFill(cursor);
    cursor.endEditBlock();
    setTextCursor(cursor);
}

void TKOBUTextEditor::InsertNoBreakSpace()
{
    textCursor().insertText(QString(QChar(0x00A0)));
}

void TKOBUTextEditor::AppendAsParagraph(const QString &aHtml)
{
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    if (!document()->isEmpty()) {
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        if (QTextList *list = cursor.block().textList())
            list->remove(cursor.block());
        cursor.setBlockFormat(QTextBlockFormat());
    }
    cursor.insertHtml(aHtml);
    cursor.endEditBlock();
    setTextCursor(cursor);
}

void TKOBUTextEditor::AppendToLastParagraph(const QString &aHtml)
{
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    if (!document()->isEmpty())
        cursor.insertText(QStringLiteral(" "));
    cursor.insertHtml(aHtml);
    cursor.endEditBlock();
    setTextCursor(cursor);
}

void TKOBUTextEditor::ToggleBold()
{
    // Only the weight is set in f, so merging leaves the other properties of the selection alone.
    // In a mixed selection the format at the cursor decides for all of it.
    QTextCharFormat f;
    f.setFontWeight(textCursor().charFormat().fontWeight() >= QFont::Bold ? QFont::Normal
                                                                          : QFont::Bold);
    mergeCurrentCharFormat(f);
}

void TKOBUTextEditor::ToggleUnderline()
{
    QTextCharFormat f;
    f.setFontUnderline(!textCursor().charFormat().fontUnderline());
    mergeCurrentCharFormat(f);
}

void TKOBUTextEditor::ToggleBulletList()
{
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    if (QTextList *list = cursor.currentList()) {
        const QTextBlock first = document()->findBlock(cursor.selectionStart());
        const QTextBlock last = document()->findBlock(cursor.selectionEnd());
        // Only members of the list at the cursor are released; paragraphs of other lists or none
        // within the selection stay as they are. The indent is cleared after removal, as in
        // leaveList.
        for (QTextBlock b = first; b.isValid(); b = b.next()) {
            if (b.textList() == list) {
                list->remove(b);
                QTextBlockFormat f = b.blockFormat();
                f.setIndent(0);
                QTextCursor(b).setBlockFormat(f);
            }
            if (b == last)
                break;
        }
    } else {
        QTextListFormat f;
        f.setStyle(QTextListFormat::ListDisc);
        f.setIndent(1);
        cursor.createList(f);
    }
    cursor.endEditBlock();
}

bool TKOBUTextEditor::canInsertFromMimeData(const QMimeData *source) const
{
    if (source->hasFormat(RichFormat()) || source->hasText())
        return true;
    const QStringList rtf = RtfFormats();
    return std::any_of(rtf.begin(), rtf.end(),
                       [source](const QString &f) { return source->hasFormat(f); });
}

void TKOBUTextEditor::insertFromMimeData(const QMimeData *source)
{
    // From richest to poorest: the editor's own HTML, then RTF, then plain text. The first match
    // returns, so data offering several formats is inserted once.
    if (source->hasFormat(RichFormat())) {
        QTextCursor cursor = textCursor();
        cursor.insertHtml(QString::fromUtf8(source->data(RichFormat())));
        setTextCursor(cursor);
        return;
    }
    for (const QString &format : RtfFormats()) {
        if (source->hasFormat(format)) {
            // RTF is 7-bit text; stray 8-bit characters are read in the Windows code page.
            InsertAsKobuRTF(RebuildRtfLines(KOBUText::FromCp1252(source->data(format))));
            return;
        }
    }
    if (source->hasText()) {
        // Plain text only: foreign HTML and styles never come in through the clipboard.
        QString text = source->text();
        // The pair is replaced first; otherwise one Windows line end would turn into two.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        QTextCursor cursor = textCursor();
        cursor.insertText(text);
        setTextCursor(cursor);
    }
}

QMimeData *TKOBUTextEditor::createMimeDataFromSelection() const
{
    auto *data = new QMimeData;
    const QTextDocumentFragment fragment = textCursor().selection();
    // The fragment goes through a temporary document so that the function behind ContentAsHTML can
    // write it too. Other programs find the plain text; a paste here takes the rich format.
    QTextDocument selection;
    QTextCursor(&selection).insertFragment(fragment);
    data->setData(RichFormat(), DocumentToCompactHTML(selection).toUtf8());
    data->setText(fragment.toPlainText());
    return data;
}

TKOBUTextEdit::TKOBUTextEdit(QWidget *AOwner)
    : QPushButton(AOwner)
    , fHiddenEditor(std::make_unique<TKOBUSafeTextDocument>())
{
    setFixedHeight(30);
    resize(300, 30);
    setStyleSheet(QStringLiteral("text-align: left; padding-left: 6px;"));
    connect(this, &QPushButton::clicked, this, &TKOBUTextEdit::OpenEditor);
    SetMyText(QString());
}

TKOBUTextEdit::~TKOBUTextEdit() = default;

void TKOBUTextEdit::SetMyText(const QString &Value)
{
    fMyText = Value;
    if (!Value.trimmed().isEmpty()) {
        // fMyText keeps the full markup; the button shows just a summary. Of 63 characters the
        // first 50 remain, followed by " ...".
        QString summary = HTMLToPlainText(Value).trimmed();
        if (summary.size() > 50)
            summary = KOBUText::Copy(summary, 1, 50) + QStringLiteral(" ...");
        fCaption = summary;
        setText(summary);
        setStyleSheet(QStringLiteral("text-align: left; padding-left: 6px;"));
    } else {
        fCaption =
            QStringLiteral("<FONT color=\"#C0C0C0\">") + TextPrompt + QStringLiteral("</FONT>");
        setText(TextPrompt);
        setStyleSheet(QStringLiteral("text-align: left; padding-left: 6px; color: #C0C0C0;"));
    }
}

QString TKOBUTextEdit::TextBaustein() const
{
    if (!fTextBaustein.isEmpty())
        return fTextBaustein;
    // "RemarkText" gives p = 7 and so "Remark"; a name without "text" gives an empty string.
    // Positions count from 1, and 0 means not found. The search runs on a lower-case copy, the
    // result is cut from the original.
    const qsizetype p = KOBUText::Pos(QStringLiteral("text"), KOBUText::Lower(PropertyName));
    return p > 0 ? KOBUText::Copy(PropertyName, 1, p - 1) : QString();
}

void TKOBUTextEdit::Model2Edit()
{
    // The markup is brought into the form OpenEditor would store, so a later Edit2Model writes
    // this form even if nobody edited the text.
    SetMyText(NormalizeHTML(Source->GetValueStr(ModelName, PropertyName)));
}

void TKOBUTextEdit::Edit2Model()
{
    Source->SetValueStr(ModelName, PropertyName, fMyText);
}

QString TKOBUTextEdit::HTMLToPlainText(QString s)
{
    // With open at 2 and close at 4, three characters are deleted. Tags are stripped before
    // entities are decoded, so an escaped less-than sign in the text is not mistaken for a tag.
    // The counter ends the work after 1000 tags.
    for (int i = 0; i < 1000 && s.contains(u'<'); ++i) {
        const qsizetype open = KOBUText::Pos(u'<', s);
        const qsizetype close = KOBUText::Pos(u'>', s);
        if (close < open)
            break; // a "<" without ">" after it ends the stripping
        KOBUText::Delete(s, open, close - open + 1);
    }
    // Besides the named entities, the markup characters themselves ("&amp;", "&lt;",
    // ...) are decoded, or a summary would show "Hof &amp; Gut".
    s = XMLUnescapePlain(DecodeHTMLEntities(s));
    s.remove(QStringLiteral("\r\n"));
    return s;
}

QString TKOBUTextEdit::NormalizeHTML(const QString &s) const
{
    if (s.isEmpty())
        return {};
    // The hidden document serves as a parser only: setting and reading back gives the same kind of
    // compact HTML as the editor's ContentAsHTML.
    fHiddenEditor->clear();
    fHiddenEditor->setHtml(s);
    return TKOBUModelText::StripFontElements(
        TKOBUModelText::StripHTMLHeader(DocumentToCompactHTML(*fHiddenEditor)));
}

void TKOBUTextEdit::keyPressEvent(QKeyEvent *event)
{
    // Tab and key combinations stay with the button, so moving the focus by keyboard goes on
    // working. Other keys open the editor but are not passed on to it as input.
    if (event->modifiers() != Qt::NoModifier || event->key() == Qt::Key_Tab ||
        event->key() == Qt::Key_Backtab || event->key() == Qt::Key_Shift) {
        QPushButton::keyPressEvent(event);
        return;
    }
    event->accept();
    OpenEditor();
}

void TKOBUTextEdit::OpenEditor()
{
    TKobuRemarkEditDlg dlg(window());
    dlg.Editor->setHtml(fMyText);
    dlg.setWindowTitle(TextPrompt);

    TKOBUModelBase *model = Source ? Source->Model(ModelName) : nullptr;
    auto *blockModel = qobject_cast<IKOBUTextBlockModel *>(model);
    std::optional<QList<TKOBUModelBase *>> blocks;
    if (blockModel)
        blocks = blockModel->GetBuildingBlocks(TextBaustein());
    // The optional tells two cases apart: no value, as without a Source or a model that offers
    // text blocks, hides the button, while an empty list still shows it.
    dlg.ButtonTextbausteine->setVisible(blocks.has_value());
    if (blocks) {
        dlg.PopupMenuTextbausteine->clear();
        dlg.TextBausteine = *blocks;
        FillTextBlockMenu(dlg.PopupMenuTextbausteine, dlg.TextBausteine, TextBaustein(), &dlg,
                          [&dlg](QAction *aAction) { dlg.TextBausteinClick(aAction); });
    }

    if (dlg.exec() != QDialog::Accepted)
        return;
    // Blanks at either end would be lost in HTML: they become no-break spaces.
    const QString plain = dlg.Editor->toPlainText();
    // toPlainText returns no-break spaces as blanks, so one that is already there is merely
    // replaced by itself. Just the outermost character on each side is changed; a text of a single
    // blank passes through both branches.
    if (plain.startsWith(u' ') || plain.endsWith(u' ')) {
        QTextCursor c(dlg.Editor->document());
        if (plain.startsWith(u' ')) {
            c.setPosition(0);
            c.setPosition(1, QTextCursor::KeepAnchor);
            c.insertText(QString(QChar(0x00A0)));
        }
        if (plain.endsWith(u' ')) {
            c.movePosition(QTextCursor::End);
            c.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
            c.insertText(QString(QChar(0x00A0)));
        }
    }
    const QString html = dlg.Editor->ContentAsHTML();
    // Markup without visible text is stored as an empty string, which lets SetMyText show the
    // prompt.
    SetMyText(HTMLToPlainText(html).isEmpty()
                  ? QString()
                  : TKOBUModelText::StripFontElements(TKOBUModelText::StripHTMLHeader(html)));
    NotifyFrameUpdate(this);
}
