#pragma once

#include "KOBUCompInterfaces.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include <functional>

class QTextCursor;
class QTextDocument;
class TKobuRemarkEditDlg;

// Calls the UpdateMethod of the frame that holds aControl, if it has one: what every
// control does after the user finished a change.
void NotifyFrameUpdate(QWidget *aControl);

// The binding fields every bound control carries.
#define KOBU_BOUND_CONTROL                                                                         \
    Q_INTERFACES(IKOBUModelEdit)                                                                   \
    Q_PROPERTY(QString ModelName MEMBER ModelName)                                                 \
    Q_PROPERTY(QString PropertyName MEMBER PropertyName)                                           \
                                                                                                   \
public:                                                                                            \
    QString ModelName;                                                                             \
    QString PropertyName;                                                                          \
    void SetSource(TKOBUModelSource *ASource) override                                             \
    {                                                                                              \
        Source = ASource;                                                                          \
    }                                                                                              \
                                                                                                   \
protected:                                                                                         \
    TKOBUModelSource *Source = nullptr;                                                            \
                                                                                                   \
private:

// Whether a focus change is one the user made (Tab, a click, a shortcut). The window
// losing the activation, or a popup of the control itself opening, is none: the user is
// still in the control, so its exit handling does not run.
bool IsRealFocusChange(Qt::FocusReason aReason);

// A line edit with the program's focus look: while it has the focus its font is two
// points larger and its caret a yellow bar two pixels wide (invisible when read-only).
class TKOBUBasicEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TKOBUBasicEdit(QWidget *AOwner = nullptr);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // Runs when the user leaves the edit, before the frame update.
    virtual void DoExit() {}

private:
    qreal fSavedFontSize = 0;
    // The focus look is on (from a focus-in until the user really leaves).
    bool fFocusLook = false;
};

class TKOBUEdit : public TKOBUBasicEdit, public IKOBUModelEdit
{
    Q_OBJECT
    KOBU_BOUND_CONTROL

public:
    using TKOBUBasicEdit::TKOBUBasicEdit;
    void Model2Edit() override;
    void Edit2Model() override;
};

class TKOBUIntegerEdit : public TKOBUBasicEdit, public IKOBUModelEdit
{
    Q_OBJECT
    KOBU_BOUND_CONTROL

public:
    explicit TKOBUIntegerEdit(QWidget *AOwner = nullptr);
    int Value() const;
    void SetValue(int aValue);
    void Model2Edit() override;
    void Edit2Model() override;
};

// A money edit: two decimals, decimal comma, right aligned; optionally held between
// MinValue and MaxValue when the user leaves it.
class TKOBUFloatEdit : public TKOBUBasicEdit, public IKOBUModelEdit
{
    Q_OBJECT
    KOBU_BOUND_CONTROL
    Q_PROPERTY(double MaxValue MEMBER MaxValue)
    Q_PROPERTY(double MinValue MEMBER MinValue)
    Q_PROPERTY(bool MinMaxValuesEnabled MEMBER MinMaxValuesEnabled)

public:
    explicit TKOBUFloatEdit(QWidget *AOwner = nullptr);
    // The value of the text, read with KOBUText::ReadMoney; the last valid value while the
    // text is no number.
    double Value() const;
    void SetValue(double aValue);
    void Model2Edit() override;
    void Edit2Model() override;

    double MaxValue = 0;
    double MinValue = 0;
    bool MinMaxValuesEnabled = false;

signals:
    void OnMinMaxChanged(QObject *Sender);

protected:
    void DoExit() override;

private:
    mutable double fValue = 0;
};

// A label that is not bound: 16 points, no word wrap, plain text.
class TKOBULabel : public QLabel
{
    Q_OBJECT

public:
    explicit TKOBULabel(QWidget *AOwner = nullptr);
};

// Shows a model property as plain text.
class TKOBUPropertyLabel : public QLabel, public IKOBUModelEdit
{
    Q_OBJECT
    KOBU_BOUND_CONTROL

public:
    explicit TKOBUPropertyLabel(QWidget *AOwner = nullptr);
    void Model2Edit() override;
    void Edit2Model() override {}
};

// Shows a model property as HTML: a frameless, read-only text view as high as its text,
// whose document loads nothing from outside (a label's own rich text would read local
// images).
class TKOBUHTMLLabel : public QTextEdit, public IKOBUModelEdit
{
    Q_OBJECT
    KOBU_BOUND_CONTROL

public:
    explicit TKOBUHTMLLabel(QWidget *AOwner = nullptr);
    void Model2Edit() override;
    void Edit2Model() override {}

    // The HTML shown, as it was given.
    QString text() const { return fText; }
    void setText(const QString &aHtml);
    // Without word wrap the view is as wide as its longest line.
    void setWordWrap(bool aOn);
    // Aligns the text's paragraphs horizontally; the text always starts at the top.
    void setAlignment(Qt::Alignment aAlignment);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fitToText();

    QString fText;
    Qt::Alignment fAlignment = Qt::AlignLeft;
};

// A date edit; the value 0 (no date) shows "kein Datum". MinDate and MaxDate are only
// stored: the view that sets them enforces them.
class TKOBUDateEdit : public QDateEdit, public IKOBUModelEdit
{
    Q_OBJECT
    KOBU_BOUND_CONTROL

public:
    explicit TKOBUDateEdit(QWidget *AOwner = nullptr);
    TDateTime Date() const;
    void SetDate(TDateTime aValue);
    void Model2Edit() override;
    void Edit2Model() override;

    TDateTime MinDate = 0;
    TDateTime MaxDate = 0;

private:
    TDateTime fTimeOfDay = 0; // kept, so writing the date back loses no time of day
};

class TKOBUCheckBox : public QCheckBox, public IKOBUModelEdit
{
    Q_OBJECT
    KOBU_BOUND_CONTROL

public:
    explicit TKOBUCheckBox(QWidget *AOwner = nullptr);
    void Model2Edit() override;
    void Edit2Model() override;
};

// A list of choices read from a second property of the model (a ;-list). The mouse
// wheel changes the selection only while the control has the focus.
class TKOBUDropDown : public QComboBox, public IKOBUModelEdit
{
    Q_OBJECT
    KOBU_BOUND_CONTROL
    Q_PROPERTY(QString PropNameList MEMBER PropNameList)
    Q_PROPERTY(QString Text READ Text WRITE SetText)

public:
    explicit TKOBUDropDown(QWidget *AOwner = nullptr);
    void Model2Edit() override;
    void Edit2Model() override;
    QString Text() const;
    void SetText(const QString &aValue);

    QString PropNameList;

protected:
    void wheelEvent(QWheelEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

// A list of choices with free text.
class TKOBUDropDownEdit : public QComboBox, public IKOBUModelEdit
{
    Q_OBJECT
    KOBU_BOUND_CONTROL
    Q_PROPERTY(QString PropNameList MEMBER PropNameList)

public:
    explicit TKOBUDropDownEdit(QWidget *AOwner = nullptr);
    void Model2Edit() override;
    void Edit2Model() override;

    QString PropNameList;

protected:
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    qreal fSavedFontSize = 0;
    bool fFocusLook = false;
};

// Fills a combo box with the ;-list of choices of a model property.
void FillChoices(QComboBox *aBox, const QString &aChoices);

// The rich-text editor of the remark dialog and the text view: the program's text font,
// a document that loads nothing from outside. Copies carry the program's own rich format;
// pasting takes it, else RTF, else plain text.
class TKOBUTextEditor : public QTextEdit
{
    Q_OBJECT

public:
    explicit TKOBUTextEditor(QWidget *AOwner = nullptr);

    // The MIME type of the program's own rich format (compact HTML).
    static QString RichFormat();
    // The MIME types under which RTF comes from the clipboard, the Windows clipboard's
    // "Rich Text Format" included.
    static QStringList RtfFormats();
    // The content in the program's compact HTML form.
    QString ContentAsHTML() const;

    // RTF split into lines and joined again: a carriage return before every line that is
    // not empty and does not begin with a backslash (it ends a control word), and an
    // escaped line end ("\" at a line's end) becomes the line-break control word.
    static QString RebuildRtfLines(const QString &aRtf);
    // Replaces the selection by the text of aRtf, as one undo step: list items become
    // list paragraphs (numbered, lettered or bulleted by the item's text), bold, italic,
    // underline, strike-out and the paragraphs' alignment are kept, fonts are not (the
    // text takes the editor's font), pictures are skipped. A paragraph end at the very end
    // of the RTF ends the text and opens no empty paragraph.
    void InsertAsKobuRTF(const QString &aRtf);
    // The same at aCursor, within the caller's edit block.
    static void InsertRtfAt(QTextCursor &aCursor, const QString &aRtf);
    // Replaces the whole content by what aFill inserts at a cursor in the emptied
    // document, as one undo step.
    void ReplaceContent(const std::function<void(QTextCursor &)> &aFill);

    // Inserts a no-break space at the cursor.
    void InsertNoBreakSpace();
    // The HTML aHtml as a new paragraph at the end of the text (the first paragraph of an
    // empty text), wherever the cursor is; the cursor goes behind it.
    void AppendAsParagraph(const QString &aHtml);
    // A blank and the HTML aHtml at the end of the last paragraph (no blank in an empty
    // text), wherever the cursor is; the cursor goes behind it.
    void AppendToLastParagraph(const QString &aHtml);

    // Switch bold, underline or the bullet list of the selection or the cursor's
    // paragraph.
    void ToggleBold();
    void ToggleUnderline();
    void ToggleBulletList();

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;
};

// An HTML text shown as a one-line summary on a button; a click opens the editor.
class TKOBUTextEdit : public QPushButton, public IKOBUModelEdit
{
    Q_OBJECT
    KOBU_BOUND_CONTROL
    Q_PROPERTY(QString TextPrompt MEMBER TextPrompt)
    Q_PROPERTY(QString TextBaustein READ TextBaustein WRITE SetTextBaustein)

public:
    explicit TKOBUTextEdit(QWidget *AOwner = nullptr);
    ~TKOBUTextEdit() override;

    QString MyText() const { return fMyText; }
    void SetMyText(const QString &Value);
    // What the button shows: the summary, or the prompt in grey as mini-HTML.
    QString Caption() const { return fCaption; }

    // The key of the text blocks offered in the editor: the stored value, else what
    // PropertyName holds before its first "text" (any case), else empty.
    QString TextBaustein() const;
    void SetTextBaustein(const QString &aValue) { fTextBaustein = aValue; }

    void Model2Edit() override;
    void Edit2Model() override;

    // The plain text of an HTML text: tags removed (at most 1000), entities and the
    // escaped markup characters decoded, CR LF pairs removed.
    static QString HTMLToPlainText(QString s);
    // The HTML text as the editor writes it back, without header and font elements.
    QString NormalizeHTML(const QString &s) const;
    // Opens the editor dialog (what a click or a key press does).
    void OpenEditor();

    QString TextPrompt;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString fMyText;
    QString fCaption;
    QString fTextBaustein;
    std::unique_ptr<QTextDocument> fHiddenEditor;
};
