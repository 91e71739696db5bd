/*
 * Qt Test cases for a value matrix, the column definitions of an output table and a text
 * transformer. One factory is filled from the token catalogue before the first test and then
 * shared; matrices, tables and columns are local to their test, so no values carry over. The
 * column tests set fields, write the column as quoted text or XML, read that form into a second
 * column of the same table, then compare both the fields and the rewritten form.
 */
#include "HvkAdvUniversalValue.h"
#include "HvkBasicInformationFactory.h"
#include "HvkBasicValues.h"
#include "HvkUtilParamHelper.h"
#include "HvkUtilRTFArrayBasic.h"
#include "KOBUXmlNodes.h"

#include <QTest>

namespace {

// A table with alignment texts and a column list of its own.
class TTestTable : public TBasicGenericOutputTable
{
public:
    using TBasicGenericOutputTable::TBasicGenericOutputTable;

    int GetCount() const override { return int(cols.size()); }
    QList<TOutputColDef *> GetTheList() const override
    {
        // The raw pointers are borrowed; ownership stays with cols.
        QList<TOutputColDef *> out;
        for (const auto &c : cols)
            out.append(c.get());
        return out;
    }
    QString AlignmentAsString(TTableAlignent Al) const override
    {
        // The enum value serves as list index, so the order of the letters must follow the order
        // of the enum.
        return QStringList{QStringLiteral("l"), QStringLiteral("c"), QStringLiteral("r")}[Al];
    }
    TTableAlignent StringToAlignment(const QString &Al) const override
    {
        // Any text other than "c" or "r", the empty one included, means left.
        return Al == u"c" ? taCenter : Al == u"r" ? taright : taLeft;
    }
    TOutputColDef *add()
    {
        // Each column is allocated on its own, so pointers returned by earlier calls stay valid
        // when the vector grows. The round trip tests rely on this when they use the first column
        // after adding a second.
        cols.push_back(std::make_unique<TOutputColDef>(this));
        return cols.back().get();
    }

    std::vector<std::unique_ptr<TOutputColDef>> cols;
};

} // namespace

class TestOutputTables : public QObject
{
    Q_OBJECT

    TBasicInformationFactory factory;

private slots:
    // Qt Test calls this slot once before the first test, so the factory is filled before a table
    // uses it.
    void initTestCase() { factory.FillInTheOldWay(TokenCatalogue()); }

    void matrixGrows()
    {
        TValueMatrix matrix(2);
        // Reading beyond the end grows the matrix: row 3 creates rows 0 to 3, hence a count of 4,
        // and the new cell has no type yet.
        const IBasicUniversalValueRef cell = matrix.GetValue(3, 0);
        QCOMPARE(matrix.RowCount(), 4);
        QVERIFY(cell->GetResultAssigned().IsEmpty());
        QCOMPARE(matrix.GetValue(3, 0), cell); // kept in the cell
        matrix.SetValue(5, 1, NewUniversalValue(QStringLiteral("a")));
        QCOMPARE(matrix.RowCount(), 6);
        // The result types are collected over all cells: the string comes from (5, 1), the integer
        // from (0, 1), and untouched cells add nothing.
        matrix.GetValue(0, 1)->SetAsInteger(3);
        QCOMPARE(matrix.AssignedTypes(), (TUniversalTypes{utString, utInteger}));
        // The appended row goes behind the existing six and carries the given text as its row
        // type.
        QCOMPARE(matrix.Append(QStringLiteral("Summe"))->RowType(), QStringLiteral("Summe"));
        QCOMPARE(matrix.RowCount(), 7);
        matrix.Clear();
        QCOMPARE(matrix.RowCount(), 0);
    }

    void matrixOutOfRange_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::newRow("row beyond a million") << 1000001 << 0;
        QTest::newRow("negative row") << -1 << 0;
        QTest::newRow("column too high") << 0 << 2;
        // Row 5 alone would be a valid request to grow, so this case also shows that a bad column
        // is refused before rows are added.
        QTest::newRow("negative column") << 5 << -1;
    }
    void matrixOutOfRange()
    {
        QFETCH(int, row);
        QFETCH(int, col);
        TValueMatrix matrix(2);
        // Brings the matrix to two rows, the count that must be unchanged after both failed calls.
        matrix.GetValue(1, 1);
        QVERIFY_THROWS_EXCEPTION(EValueError, matrix.GetValue(row, col));
        QVERIFY_THROWS_EXCEPTION(EValueError, matrix.SetValue(row, col, NewUniversalValue()));
        QCOMPARE(matrix.RowCount(), 2);
        // A single row checks its column range too: with a width of 2 only 0 and 1 are valid.
        TValueMatrixRow single(2);
        QVERIFY_THROWS_EXCEPTION(EValueError, single.GetValue(2));
    }

    void columnDefaults()
    {
        TTestTable table(&factory);
        table.add();
        TOutputColDef *col = table.add();
        // The default caption uses the zero-based position, so the second column is Field1.
        QCOMPARE(col->FCaption, QStringLiteral("Field1"));
        QCOMPARE(col->MyIndex(), 1);
        QCOMPARE(col->FFontSize, 20);
        QCOMPARE(col->FFieldWidth, 2.0);
        QCOMPARE(col->FlagPrefix(), QString());
        // A token that was not set is written with the ID -1 and an empty body.
        QCOMPARE(col->Field(), QStringLiteral("<TI ID=\"-1\" ></TI>"));
        // Without a table there is no list to be found in, so the index is -1.
        TOutputColDef loose(nullptr);
        QCOMPARE(loose.MyIndex(), -1);
        QVERIFY(table.LastTokenInstance());
    }

    void textForm_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("sum");
        QTest::addColumn<bool>("count");
        QTest::addColumn<QString>("text");
        // The flags stand before the caption, + for sum and ? for count. Token, font size,
        // alignment and width follow, separated by semicolons. Alignment and bold share one field,
        // "r;b", which is quoted because it contains the separator; the width has a decimal comma.
        QTest::newRow("sum and count")
            << "Preis" << true << true
            << "\"+?Preis\";\"<TI ID=\"100\" ><rd></rd></TI>\";12;\"r;b\";2,5";
        // The inner quote is written as it is, neither doubled nor escaped, and this caption must
        // still come back whole.
        QTest::newRow("quote and ampersand")
            << "a\"b & c" << false << false
            << "\"a\"b & c\";\"<TI ID=\"100\" ><rd></rd></TI>\";12;\"r;b\";2,5";
    }
    void textForm()
    {
        QFETCH(QString, caption);
        QFETCH(bool, sum);
        QFETCH(bool, count);
        QFETCH(QString, text);
        TTestTable table(&factory);
        TOutputColDef *col = table.add();
        col->FCaption = caption;
        col->FSum = sum;
        col->fCount = count;
        col->Token()->SetToken(100);
        col->FFontSize = 12;
        col->FAlign = taright;
        col->FCaptionBold = true;
        col->FFieldWidth = 2.5;
        QCOMPARE(col->AsText(), text);

        // A fresh column starts from defaults, so the values checked below can only come from the
        // text.
        TOutputColDef *back = table.add();
        back->SetAsText(text);
        QCOMPARE(back->FCaption, caption);
        QCOMPARE(back->FSum, sum);
        QCOMPARE(back->fCount, count);
        QCOMPARE(back->Token()->Token(), 100);
        QCOMPARE(back->FFontSize, 12);
        QCOMPARE(back->FAlign, taright);
        QVERIFY(back->FCaptionBold);
        QCOMPARE(back->FFieldWidth, 2.5);
        QCOMPARE(back->AsText(), text);
    }

    void flagsOutOfOrder()
    {
        TTestTable table(&factory);
        TOutputColDef *col = table.add();
        // Flags count only in their fixed order: once ? is read, the following + belongs to the
        // caption. The unreadable size x and width y leave 20 and 2.0, the values of a new column.
        col->SetAsText(QStringLiteral("\"?+Preis\";\"\";x;\"\";y"));
        QVERIFY(col->fCount);
        QVERIFY(!col->FSum);
        QCOMPARE(col->FCaption, QStringLiteral("+Preis"));
        QCOMPARE(col->FFontSize, 20);
        QCOMPARE(col->FFieldWidth, 2.0);
        // A text with just the first field is accepted, and a flag alone leaves an empty caption.
        col->SetAsText(QStringLiteral("\"+\""));
        QVERIFY(col->FSum);
        QCOMPARE(col->FCaption, QString());
        // All seven flags in the order in which they are written; the x ends the prefix.
        col->SetAsText(QStringLiteral("\"+*-?^~#x\""));
        QCOMPARE(col->FlagPrefix(), QStringLiteral("+*-?^~#"));
    }

    void xmlForm()
    {
        TTestTable table(&factory);
        TOutputColDef *col = table.add();
        // Quote, ampersand and angle brackets all need escaping in an XML attribute. The escaped
        // form is not compared literally; the round trip below covers it.
        col->FCaption = QStringLiteral("a\"b & <c>");
        col->FSum = true;
        col->fCount = true;
        col->Token()->SetToken(100);
        col->Token()->SetFormat(QStringLiteral("N0.00"));
        col->FAlign = taCenter;
        col->FFieldWidth = 3.25;
        const QString xml = col->AsXML();
        QVERIFY(xml.startsWith(QStringLiteral("<cold><prefix v=\"+?\" /><cap v=\"")));
        QVERIFY(xml.endsWith(QStringLiteral("<text fs=\"20\" align=\"c\" cbold=\"\" />"
                                            "<field width=\"3,25\" /></cold>\r\n")));

        TOutputColDef *back = table.add();
        back->SetAsXML(xml);
        QCOMPARE(back->FCaption, col->FCaption);
        // FGroup was not set, so it shows that reading does not switch on flags missing from the
        // prefix.
        QVERIFY(back->FSum && back->fCount && !back->FGroup);
        QCOMPARE(back->Field(), col->Field());
        QCOMPARE(back->FFontSize, 20);
        QCOMPARE(back->FAlign, taCenter);
        QCOMPARE(back->FFieldWidth, 3.25);
        QCOMPARE(back->AsXML(), xml);

        const auto nodes = ReadXmlElements(xml);
        QVERIFY(nodes);
        TOutputColDef *fromNode = table.add();
        // Reads the same column from an element that is already parsed, which must give the same
        // result as reading the XML text.
        fromNode->SetFromXMLNode(nodes->first());
        QVERIFY(fromNode->FSum && fromNode->fCount);
        QCOMPARE(fromNode->Field(), col->Field());
        QCOMPARE(fromNode->FAlign, taCenter);
    }

    void format_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("result");
        // The leading letter of the token's format is dropped: N0.00 gives 0.00, and D leaves
        // nothing.
        QTest::newRow("N0.00") << "N0.00"
                               << "0.00";
        QTest::newRow("D") << "D"
                           << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void format()
    {
        QFETCH(QString, format);
        QFETCH(QString, result);
        TOutputColDef col(nullptr);
        col.Token()->SetFormat(format);
        QCOMPARE(col.Format(), result);
    }

    void runningTotals()
    {
        TOutputColDef col(nullptr);
        col.ResetMemory();
        // German notation: the dot groups thousands and the comma marks decimals, so this adds
        // 1234.5.
        col.UpdateMemory(QStringLiteral("1.234,50"));
        QCOMPARE(col.GSum, 1234.5);
        // Neither this long digit string nor the word after it changes the sum, but both are
        // counted, which makes three, and the last value follows each call.
        col.UpdateMemory(QStringLiteral("12345678901234567890")); // 20 characters
        col.UpdateMemory(QStringLiteral("kein"));
        QCOMPARE(col.TSum, 1234.5);
        QCOMPARE(col.TCount, 3);
        QCOMPARE(col.LastValue, QStringLiteral("kein"));
        // Ends a group only: the group count returns to 0 and the last value to its marker, while
        // the total count stays at 3. ResetMemory below clears the totals as well.
        col.ResetGroupMemory();
        QCOMPARE(col.LastValue, QStringLiteral("~~~~"));
        QCOMPARE(col.GCount, 0);
        QCOMPARE(col.TCount, 3);
        col.ResetMemory();
        QCOMPARE(col.TSum, 0.0);
    }

    void transformerSlots()
    {
        TNullTextTransformer transformer(&factory, nullptr);
        QCOMPARE(transformer.InformationFactory(), &factory);
        TTestTable table(&factory);
        auto value = NewUniversalValue(QStringLiteral("x"));
        // The value arrives holding a string and must come back without any type, so the call
        // clears it.
        transformer.CreateTable(&table, 0, {}, value);
        QVERIFY(value->GetResultAssigned().IsEmpty());
        TValueMatrix matrix(1);
        QCOMPARE(transformer.ArrayAsRTF(&matrix), QStringLiteral("not implented"));
        TBasicInformationInstanceList list(&factory);
        transformer.GetTokenList(QStringLiteral("x"), nullptr, &list);
        QCOMPARE(list.Count(), 0);
    }
};

// Runs the tests with a core application, so no display is needed.
QTEST_GUILESS_MAIN(TestOutputTables)
#include "tst_outputtables.moc"
