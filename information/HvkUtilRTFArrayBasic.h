#pragma once

#include "HvkAdvUniversalValue.h"
#include "HvkBasicInformationSources.h"
#include "HvkBasicTransforms.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// The types of tabular output that text transformers take: a matrix of universal values,
// the column definition of an output table and the abstract output table.

class TBasicInformationFactory;
class TBasicInformationInstance;
class TOutputColDef;

enum TTableAlignent : std::uint8_t { taLeft, taCenter, taright };

// One row of a value matrix: a fixed number of cells, made empty on first read.
class TValueMatrixRow
{
public:
    explicit TValueMatrixRow(int Cols);

    int ColCount() const { return int(fvalues.size()); }
    // The cell's value (a new empty one is kept in an empty cell). A column outside
    // 0 .. ColCount-1 raises EValueError.
    IBasicUniversalValueRef GetValue(int col);
    void SetValue(int col, const IBasicUniversalValueRef &Value);
    // Releases every cell.
    void Clear();
    const QString &RowType() const { return FRowType; }
    void SetRowType(const QString &Value) { FRowType = Value; }

private:
    void check(int col) const;

    std::vector<IBasicUniversalValueRef> fvalues;
    QString FRowType;
};

// Rows of values with a fixed column count; reading or writing beyond the last row
// appends empty rows up to it.
class TValueMatrix
{
public:
    // The most rows the matrix grows to.
    static constexpr int MaxRows = 1000000;

    explicit TValueMatrix(int Cols);

    int ColCount() const { return fCols; }
    int RowCount() const { return int(fRows.size()); }
    // A row from MaxRows on, a negative one or a column outside 0 .. ColCount-1 raises
    // EValueError before anything is appended.
    TValueMatrixRow *GetRows(int row);
    IBasicUniversalValueRef GetValue(int row, int col);
    void SetValue(int row, int col, const IBasicUniversalValueRef &Value);
    TValueMatrixRow *Append(const QString &AType);
    // Takes the row over.
    TValueMatrixRow *Append(const QString &AType, std::unique_ptr<TValueMatrixRow> ARow);
    // The kinds held by any cell; fills every empty cell with an empty value.
    TUniversalTypes AssignedTypes();
    void Clear() { fRows.clear(); }

private:
    TValueMatrixRow *reach(int row, int col, bool checkCol);

    int fCols;
    std::vector<std::unique_ptr<TValueMatrixRow>> fRows;
};

// An output table: its columns and the text forms of alignments. The base has no columns.
class TBasicGenericOutputTable : public TBasicInterfacedObject
{
public:
    explicit TBasicGenericOutputTable(TBasicInformationFactory *AFactory);
    ~TBasicGenericOutputTable() override;

    virtual int GetCount() const { return 0; }
    int Count() const { return GetCount(); }
    // The column definitions (not owned by the caller); none in the base.
    virtual QList<TOutputColDef *> GetTheList() const { return {}; }
    // "" in the base.
    virtual QString AlignmentAsString(TTableAlignent Al) const;
    // taLeft in the base.
    virtual TTableAlignent StringToAlignment(const QString &Al) const;

    TBasicInformationFactory *Factory() const { return fFactory; }
    TBasicInformationInstance *LastTokenInstance() const { return FLastTokenInstance.get(); }

private:
    TBasicInformationFactory *fFactory;
    std::unique_ptr<TBasicInformationInstance> FLastTokenInstance;
};

// One column of an output table with its running totals.
class TOutputColDef
{
public:
    // Caption "Field" + the table's Count, left aligned, width 2, font size 20, no flags,
    // the token "\T=kein Token".
    explicit TOutputColDef(TBasicGenericOutputTable *Father);
    ~TOutputColDef();
    TOutputColDef(const TOutputColDef &) = delete;
    TOutputColDef &operator=(const TOutputColDef &) = delete;

    // The flags as characters, in this order: + Sum, * Group, - DD, ? Count, ^ UnVisible,
    // ~ Average, # BlankGroup.
    QString FlagPrefix() const;
    // "b" when the caption is bold; writing sets bold exactly for "b".
    QString CaptionIsBoldAsString() const;
    void SetCaptionIsBoldAsString(const QString &Value);
    // The token's canonical XML.
    QString Field() const;
    // The token's format without its "N" when it begins with one; else "".
    QString Format() const;
    // The index in the table's column list; -1 when not there.
    int MyIndex() const;

    // "\"flags+caption\";\"token\";font size;\"alignment;bold\";width".
    QString AsText() const;
    void SetAsText(const QString &Value);
    QString AsXML() const;
    void SetAsXML(const QString &Value);
    void SetFromXMLNode(const TKOBUXmlNode &aNode);

    void ResetMemory();
    void ResetGroupMemory();
    // Adds the number in Value (0 for more than 19 characters or no number) and counts.
    void UpdateMemory(const QString &Value);

    TBasicGenericOutputTable *Father() const { return FFather; }
    TBasicInformationInstance *Token() const { return FToken.get(); }

    QString FCaption;
    bool FCaptionBold = false;
    TTableAlignent FAlign = taLeft;
    double FFieldWidth = 2.0;
    qint32 FFontSize = 20;
    bool FSum = false;
    bool fCount = false;
    bool FGroup = false;
    bool fDD = false;
    bool FUnvisible = false;
    bool FAverage = false;
    bool FBlankGroup = false;
    QString LastValue;
    double GSum = 0;
    qint32 GCount = 0;
    double TSum = 0;
    qint32 TCount = 0;

private:
    void clearFlags();
    QString alignment() const;
    TTableAlignent alignmentOf(const QString &Al) const;

    TBasicGenericOutputTable *FFather;
    std::unique_ptr<TBasicInformationInstance> FToken;
};
