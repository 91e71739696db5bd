/*
 * Keeps table cells in memory and describes the columns of an output table. Each cell access of
 * the matrix runs through one private step that checks the indexes and adds missing rows, after
 * which the row checks the column and serves the cell. A column definition asks its table for its
 * default caption, its index and the text of its alignment, and holds its field as a token
 * instance. It is written and read as semicolon text or as XML, and these forms share one set of
 * flag characters. Its running totals are separate from that: they are reset first and then
 * updated value by value.
 */
#include "HvkUtilRTFArrayBasic.h"

#include "HvkAdvUniversalValue.h"
#include "HvkBasicInformationFactory.h"
#include "HvkBasicStringProcs.h"
#include "HvkBasicValues.h"
#include "KOBUText.h"
#include "KOBUXmlNodes.h"

using namespace KOBUText;

// --- TValueMatrixRow ---------------------------------------------------------------------

TValueMatrixRow::TValueMatrixRow(int Cols)
    : fvalues(std::size_t(qMax(Cols, 0)))
{}

void TValueMatrixRow::check(int col) const
{
    if (col < 0 || col >= ColCount()) {
        throw EValueError(QStringLiteral("Spalte %1 liegt außerhalb der Wertematrix (0 bis %2).")
                              .arg(col)
                              .arg(ColCount() - 1));
    }
}

IBasicUniversalValueRef TValueMatrixRow::GetValue(int col)
{
    check(col);
    IBasicUniversalValueRef &cell = fvalues[std::size_t(col)];
    // The new value stays in the cell, so a later read returns the same object and not another
    // empty one.
    if (!cell)
        cell = NewUniversalValue();
    return cell;
}

void TValueMatrixRow::SetValue(int col, const IBasicUniversalValueRef &Value)
{
    check(col);
    fvalues[std::size_t(col)] = Value;
}

void TValueMatrixRow::Clear()
{
    // The row keeps its width and its row type; only the cells are emptied.
    for (auto &cell : fvalues)
        cell.reset();
}

// --- TValueMatrix ------------------------------------------------------------------------

TValueMatrix::TValueMatrix(int Cols)
    : fCols(qMax(Cols, 0))
{}

// Both checks come before the growth, so a failed access leaves the matrix unchanged. With 2 rows,
// row 4 appends rows 2, 3 and 4 and returns the last. Rows are held by pointer, so a returned row
// keeps its address while the vector grows; Clear deletes it.
TValueMatrixRow *TValueMatrix::reach(int row, int col, bool checkCol)
{
    if (row < 0 || row >= MaxRows) {
        throw EValueError(
            QStringLiteral("Zeile %1 liegt außerhalb der Wertematrix (höchstens %2 Zeilen).")
                .arg(row)
                .arg(MaxRows));
    }
    if (checkCol && (col < 0 || col >= fCols)) {
        throw EValueError(QStringLiteral("Spalte %1 liegt außerhalb der Wertematrix (0 bis %2).")
                              .arg(col)
                              .arg(fCols - 1));
    }
    while (RowCount() <= row)
        fRows.push_back(std::make_unique<TValueMatrixRow>(fCols));
    return fRows[std::size_t(row)].get();
}

TValueMatrixRow *TValueMatrix::GetRows(int row)
{
    return reach(row, 0, false);
}

IBasicUniversalValueRef TValueMatrix::GetValue(int row, int col)
{
    // The matrix tests col against its own width and the row against its own, which can differ for
    // a row handed to Append.
    return reach(row, col, true)->GetValue(col);
}

void TValueMatrix::SetValue(int row, int col, const IBasicUniversalValueRef &Value)
{
    reach(row, col, true)->SetValue(col, Value);
}

TValueMatrixRow *TValueMatrix::Append(const QString &AType)
{
    return Append(AType, std::make_unique<TValueMatrixRow>(fCols));
}

TValueMatrixRow *TValueMatrix::Append(const QString &AType, std::unique_ptr<TValueMatrixRow> ARow)
{
    // A null row appends nothing. A real one is held by value here, so it is freed if the limit
    // raises the error.
    if (!ARow)
        return nullptr;
    if (RowCount() >= MaxRows)
        throw EValueError(QStringLiteral("Die Wertematrix hat schon %1 Zeilen.").arg(MaxRows));
    ARow->SetRowType(AType);
    fRows.push_back(std::move(ARow));
    return fRows.back().get();
}

TUniversalTypes TValueMatrix::AssignedTypes()
{
    quint32 bits = 0;
    for (const auto &row : fRows) {
        // The row's own width bounds the loop, since an appended row may be narrower or wider than
        // fCols.
        for (int col = 0; col < row->ColCount(); ++col)
            bits |= row->GetValue(col)->GetResultAssigned().Bits();
    }
    return TUniversalTypes::FromBits(bits);
}

// --- TBasicGenericOutputTable ------------------------------------------------------------

TBasicGenericOutputTable::TBasicGenericOutputTable(TBasicInformationFactory *AFactory)
    : fFactory(AFactory)
    , FLastTokenInstance(std::make_unique<TBasicInformationInstance>(AFactory))
{}

TBasicGenericOutputTable::~TBasicGenericOutputTable() = default;

// A table that overrides this needs a matching StringToAlignment: a column writes its alignment
// with one and reads it back with the other.
QString TBasicGenericOutputTable::AlignmentAsString(TTableAlignent) const
{
    return QString();
}

TTableAlignent TBasicGenericOutputTable::StringToAlignment(const QString &) const
{
    return taLeft;
}

// --- TOutputColDef -----------------------------------------------------------------------

namespace {

// The flag characters in the order they are written.
constexpr char16_t kFlagChars[] = u"+*-?^~#";

} // namespace

TOutputColDef::TOutputColDef(TBasicGenericOutputTable *Father)
    : FFather(Father)
    , FToken(std::make_unique<TBasicInformationInstance>(Father ? Father->Factory() : nullptr))
{
    // Count is read at construction, so a column made for a table that already has 3 columns is
    // called Field3.
    FCaption = QStringLiteral("Field") + QString::number(Father ? Father->Count() : 0);
    FToken->SetAsString(QStringLiteral("\\T=kein Token"));
}

TOutputColDef::~TOutputColDef() = default;

QString TOutputColDef::FlagPrefix() const
{
    // The order must match kFlagChars position by position, as must the pointer arrays in the
    // reading methods. FSum and fCount together give "+?".
    const bool flags[] = {FSum, FGroup, fDD, fCount, FUnvisible, FAverage, FBlankGroup};
    QString out;
    for (int i = 0; i < 7; ++i) {
        if (flags[i])
            out += QChar(kFlagChars[i]);
    }
    return out;
}

void TOutputColDef::clearFlags()
{
    FSum = FGroup = fDD = fCount = FUnvisible = FAverage = FBlankGroup = false;
}

QString TOutputColDef::CaptionIsBoldAsString() const
{
    return FCaptionBold ? QStringLiteral("b") : QString();
}

void TOutputColDef::SetCaptionIsBoldAsString(const QString &Value)
{
    FCaptionBold = Value == u"b";
}

QString TOutputColDef::Field() const
{
    return FToken->AsString();
}

QString TOutputColDef::Format() const
{
    // A token format of N0.00 gives 0.00.
    const QString &format = FToken->Format();
    return format.startsWith(u'N') ? format.mid(1) : QString();
}

int TOutputColDef::MyIndex() const
{
    return FFather ? int(FFather->GetTheList().indexOf(const_cast<TOutputColDef *>(this))) : -1;
}

QString TOutputColDef::alignment() const
{
    return FFather ? FFather->AlignmentAsString(FAlign) : QString();
}

TTableAlignent TOutputColDef::alignmentOf(const QString &Al) const
{
    return FFather ? FFather->StringToAlignment(Al) : taLeft;
}

QString TOutputColDef::AsText() const
{
    return u'"' + FlagPrefix() + FCaption + QStringLiteral("\";\"") + Field() +
           QStringLiteral("\";") + QString::number(FFontSize) + QStringLiteral(";\"") +
           alignment() + u';' + CaptionIsBoldAsString() + QStringLiteral("\";") +
           FloatToText(FFieldWidth);
}

void TOutputColDef::SetAsText(const QString &Value)
{
    QString caption = SemiField(Value, 1);
    QString token = SemiField(Value, 2);
    QString rest = Value;
    int first = 3;
    // The token's XML holds double quotes, which a quoted field cannot: the field reader
    // would run on to the end. The written form is cut at the token's tags instead.
    const qsizetype start = Value.indexOf(QStringLiteral("\";\"<TI"));
    const qsizetype end = Value.lastIndexOf(QStringLiteral("</TI>\";"));
    // In "+Preis";"<TI>x</TI>";20;"l;b";2 start is 7, so the caption is the 6 characters +Preis.
    // The token begins 3 characters after start and ends with the 5 characters of its closing tag.
    // Two more for the quote and semicolon lead to rest, whose first field is the font size; hence
    // first becomes 1.
    if (Value.startsWith(u'"') && start > 0 && end > start) {
        caption = Value.mid(1, start - 1);
        token = Value.mid(start + 3, end + 5 - (start + 3));
        rest = Value.mid(end + 7);
        first = 1;
    }
    FCaption = caption;
    clearFlags();
    bool *flags[] = {&FSum, &FGroup, &fDD, &fCount, &FUnvisible, &FAverage, &FBlankGroup};
    for (int i = 0; i < 7; ++i) {
        // Each flag is tested once, in written order, and its character cut from the front.
        // "+-Preis" sets FSum and fDD and leaves Preis, while "-+Preis" sets only fDD and leaves
        // +Preis.
        if (FCaption.startsWith(QChar(kFlagChars[i]))) {
            *flags[i] = true;
            FCaption.remove(0, 1);
        }
    }
    FToken->SetAsString(token);
    FFontSize = FieldAsInt(rest, first, 20);
    const QString layout = SemiField(rest, first + 1);
    FAlign = alignmentOf(SemiField(layout, 1));
    SetCaptionIsBoldAsString(SemiField(layout, 2));
    FFieldWidth = FieldAsFloat(rest, first + 2, 2);
}

QString TOutputColDef::AsXML() const
{
    // Field() is XML already and goes in unescaped, so that SetAsXML finds its TI element; the
    // caption is plain text and must be escaped.
    return QStringLiteral("<cold><prefix v=\"") + FlagPrefix() + QStringLiteral("\" /><cap v=\"") +
           XMLEscape(FCaption) + QStringLiteral("\" />") + Field() + QStringLiteral("<text fs=\"") +
           QString::number(FFontSize) + QStringLiteral("\" align=\"") + alignment() +
           QStringLiteral("\" cbold=\"") + CaptionIsBoldAsString() +
           QStringLiteral("\" /><field width=\"") + FloatToText(FFieldWidth) +
           QStringLiteral("\" /></cold>\r\n");
}

void TOutputColDef::SetAsXML(const QString &Value)
{
    // AttributeValue unescapes once already: the caption is unescaped twice.
    FCaption = XMLUnescape(AttributeValue(Value, QStringLiteral("cap"), QStringLiteral("v"), {}));
    const QString prefix = AttributeValue(Value, QStringLiteral("prefix"), QStringLiteral("v"), {});
    bool *flags[] = {&FSum, &FGroup, &fDD, &fCount, &FUnvisible, &FAverage, &FBlankGroup};
    // Each flag is assigned on or off, so no clearFlags is needed, and the order within the prefix
    // does not matter here.
    for (int i = 0; i < 7; ++i)
        *flags[i] = prefix.contains(QChar(kFlagChars[i]));
    FToken->SetAsString(ElementXML(Value, QStringLiteral("TI"), 1));
    FFontSize = qint32(AttributeAsInt(Value, QStringLiteral("text"), QStringLiteral("fs")));
    FAlign =
        alignmentOf(AttributeValue(Value, QStringLiteral("text"), QStringLiteral("align"), {}));
    SetCaptionIsBoldAsString(
        AttributeValue(Value, QStringLiteral("text"), QStringLiteral("cbold"), {}));
    FFieldWidth = AttributeAsFloat(Value, QStringLiteral("field"), QStringLiteral("width"));
}

// Works from an already parsed node and takes only the children present: a missing one leaves its
// fields as they were.
void TOutputColDef::SetFromXMLNode(const TKOBUXmlNode &aNode)
{
    bool *flags[] = {&FSum, &FGroup, &fDD, &fCount, &FUnvisible, &FAverage, &FBlankGroup};
    for (const TKOBUXmlNode &child : aNode.Children) {
        if (child.Name == u"cap") {
            FCaption = child.Attribute(QStringLiteral("v"));
        } else if (child.Name == u"prefix") {
            const QString prefix = child.Attribute(QStringLiteral("v"));
            for (int i = 0; i < 7; ++i)
                *flags[i] = prefix.contains(QChar(kFlagChars[i]));
        } else if (child.Name == u"TI") {
            if (TBasicInformationFactory *factory = FToken->Factory())
                factory->SetInstanceFromNode(child, FToken.get());
        } else if (child.Name == u"text") {
            FFontSize = TextToIntDef(child.Attribute(QStringLiteral("fs")), 0);
            FAlign = alignmentOf(child.Attribute(QStringLiteral("align")));
            SetCaptionIsBoldAsString(child.Attribute(QStringLiteral("cbold")));
        } else if (child.Name == u"field") {
            FFieldWidth = TextToFloatDef(child.Attribute(QStringLiteral("width")), 0);
        }
    }
}

void TOutputColDef::ResetMemory()
{
    ResetGroupMemory();
    TSum = 0;
    TCount = 0;
}

void TOutputColDef::ResetGroupMemory()
{
    LastValue = QStringLiteral("~~~~");
    GSum = 0;
    GCount = 0;
}

void TOutputColDef::UpdateMemory(const QString &Value)
{
    // The number goes into both sums, and a value without one still raises both counts. After
    // ResetMemory, the values 5, x and 7 give a sum of 12 and a count of 3.
    const double number = Value.size() > 19 ? 0 : TextToFloat(NumberChars(Value)).value_or(0);
    LastValue = Value;
    GSum += number;
    TSum += number;
    ++GCount;
    ++TCount;
}
