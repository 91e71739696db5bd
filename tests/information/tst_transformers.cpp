/*
 * Checks the text transformers, the pool that lends them out and the store that reads composite
 * streams. A lease takes a transformer from the pool when it is built and gives it back when it is
 * destroyed, so the scopes and containers of the leases decide how many are in use at each check.
 * The conversion tests skip the pool and build a transformer directly. Apart from the test of the
 * process-wide pool, the pool tests use a pool of their own and can count entries exactly.
 */
#include "HvkAdvUniversalValue.h"
#include "HvkBasicTransforms.h"
#include "KOBUError.h"

#include <QTest>
#include <QtEndian>

#include <chrono>
#include <future>

namespace {

// Only its address is used: transformers store the factory they were made with.
TBasicInformationFactory *FakeFactory(int &anchor)
{
    // Behind the pointer is only an int, so it may be compared but never dereferenced. Two anchors
    // give two different factories.
    return reinterpret_cast<TBasicInformationFactory *>(&anchor);
}

// Builds one record: the length as four little-endian bytes, then the type, then the data. The
// length is a separate argument so that a test can state one that does not fit the data.
QByteArray Record(const QByteArray &typ, const QByteArray &data, qint32 length)
{
    QByteArray out(4, '\0');
    qToLittleEndian<qint32>(length, out.data());
    return out + typ + data;
}

} // namespace

class TestTransformers : public QObject
{
    Q_OBJECT

private slots:
    void poolGrowsWhenAllAreInUse()
    {
        TTransformerPool pool;
        std::vector<std::unique_ptr<TTransformerLease>> leases;
        for (int i = 0; i < 11; ++i)
            leases.push_back(std::make_unique<TTransformerLease>(pool));
        // No entry was free for any of the eleven requests, so each one added a transformer.
        QCOMPARE(pool.Count(), 11);
        QCOMPARE(pool.UsedCount(), 11);
        // Destroying the leases frees the entries but does not remove them from the pool.
        leases.clear();
        QCOMPARE(pool.UsedCount(), 0);
        // Idle entries are handed out again.
        TTransformerLease again(pool);
        QCOMPARE(pool.Count(), 11);
    }

    void poolLimit()
    {
        TTransformerPool pool;
        std::vector<std::unique_ptr<TTransformerLease>> leases;
        // The leases are kept in the vector; as temporaries they would be returned at once and the
        // limit would never be reached.
        for (int i = 0; i < TTransformerPool::MaxEntries; ++i)
            leases.push_back(std::make_unique<TTransformerLease>(pool));
        try {
            TTransformerLease oneTooMany(pool);
            // Reached only if no exception came; it ends the test at this point.
            QFAIL("no error");
        } catch (const EKOBUError &e) {
            QCOMPARE(e.Message(), QStringLiteral("Transformer Pool funktioniert nicht"));
        }
        QCOMPARE(pool.Count(), TTransformerPool::MaxEntries);
        // The failed request gave lock and permit back: another thread gets one.
        leases.pop_back();
        // A second thread is needed, as a lock left held by the failed request might not stop the
        // thread that already owns it.
        auto other = std::async(std::launch::async, [&pool] {
            TTransformerLease lease(pool);
            return lease->RTF2Str(QStringLiteral("{\\rtf1 ok}"));
        });
        QCOMPARE(other.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        QCOMPARE(other.get(), QStringLiteral("ok"));
    }

    void leaseGivenBackOnException()
    {
        TTransformerPool pool;
        try {
            // Unwinding destroys the lease before the handler is entered, so the transformer is
            // already back when the counts are read.
            TTransformerLease lease(pool);
            lease->EvaluateStrCondition(QStringLiteral("a=a"));
            throw EKOBUError(QStringLiteral("Fehler"));
        } catch (const EKOBUError &) {
        }
        QCOMPARE(pool.UsedCount(), 0);
        // The entry remains for later use. It is the only one, since a pool without Setup() starts
        // empty and grows on demand.
        QCOMPARE(pool.Count(), 1);
    }

    void factoryChangeWithLeaseOut()
    {
        int first = 0;
        int second = 0;
        TTransformerPool pool;
        pool.Setup(TransformerClassOf<TNullTextTransformer>(), FakeFactory(first), nullptr);
        // Setup() creates ten idle transformers in advance, all with the given factory.
        QCOMPARE(pool.Count(), 10);
        QCOMPARE(pool.UsedCount(), 0);
        {
            // The inner block limits the life of this lease, so that its return can be observed
            // behind the closing brace.
            TTransformerLease held(pool);
            QCOMPARE(held->InformationFactory(), FakeFactory(first));
            pool.SetInformationFactory(FakeFactory(second));
            QCOMPARE(pool.InformationFactory(), FakeFactory(second));
            QCOMPARE(pool.Count(), 11); // 10 new idle ones and the one still in use
            // The transformer in use lives on until it is given back.
            QCOMPARE(held->RTF2Str(QStringLiteral("{\\rtf1 x}")), QStringLiteral("x"));
        }
        // The returned transformer still has the old factory and is dropped instead of becoming
        // idle again: 11 - 1 = 10. Otherwise a later lease could get the old factory.
        QCOMPARE(pool.Count(), 10);
        TTransformerLease fresh(pool);
        QCOMPARE(fresh->InformationFactory(), FakeFactory(second));
    }

    void processWidePoolUsesTheNullTransformer()
    {
        // Without an argument the lease draws from the process-wide pool.
        TTransformerLease lease;
        // The null transformer converts nothing here: markup comes back unchanged, and the PDF
        // call below reports false.
        QCOMPARE(lease->HTML2Str(QStringLiteral("<b>x</b>")), QStringLiteral("<b>x</b>"));
        QCOMPARE(lease->ToPublishingHTML(QStringLiteral("p"), {}), QStringLiteral("p"));
        QVERIFY(!lease->SaveAsPDFStream(QStringLiteral("x"), nullptr, false));
    }

    void baseOperations()
    {
        // The base class can be created; operations it does not provide fail when they are called,
        // not when the program is built.
        TBasicTextTransformer base(nullptr, nullptr);
        try {
            base.RTF2Str(QStringLiteral("x"));
            QFAIL("no error");
        } catch (const EKOBUError &e) {
            QCOMPARE(e.Message(), QStringLiteral("Abstract Error"));
        }
        QVERIFY_THROWS_EXCEPTION(EKOBUError, base.SaveAsText(QString(), QString()));
        QCOMPARE(base.ArrayAsRTF(nullptr), QStringLiteral("not implented"));
        QCOMPARE(base.CleanRTF(QStringLiteral("d")), QStringLiteral("d"));
        // Starts with a text, so that the empty result below shows that CreateTable() changed the
        // value.
        auto value = NewUniversalValue(QStringLiteral("x"));
        base.CreateTable(nullptr, 0, {}, value);
        QVERIFY(value->GetResultAssigned().IsEmpty());

        QBuffer source;
        source.setData(QByteArray("abcdef"));
        source.open(QIODevice::ReadOnly);
        source.seek(2);
        // Copies from the current position: after seek(2) the first two bytes are left out.
        QCOMPARE(base.CreateWithBands(&source)->data(), QByteArray("cdef"));
        source.seek(2);
        // This one ignores the position and copies all six bytes, then rewinds the copy. The base
        // version also accepts an empty replace function.
        const auto copy = base.ReplaceinTemplate(&source, TReplaceProc());
        QCOMPARE(copy->data(), QByteArray("abcdef"));
        QCOMPARE(copy->pos(), 0);
    }

    void conditions_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<bool>("result");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("a=a") << "a=a" << true;
        QTest::newRow("no operator") << "abc" << true;
        // Both sides are compared as text: "1" sorts before "9", so 10 counts as less than 9.
        QTest::newRow("strings, not numbers") << "10<9" << true;
        QTest::newRow("! keeps case") << "!ABC>>AB" << true;
        // A leading "!" turns off the lower-casing, so "ab" no longer fits "ABC". The next row has
        // no such mark and compares "abc" with "ab".
        QTest::newRow("! keeps case, fails") << "!ABC>>ab" << false;
        QTest::newRow("both sides lower-cased") << "Abc>>ab" << true;
        // True when the left side contains the right one, here from the fifth letter on.
        QTest::newRow("contains") << "reitturnier><turn" << true;
        QTest::newRow("unequal") << "a<>b" << true;
        QTest::newRow("greater or equal") << "b>=b" << true;
        // Both parts must hold. Names are not looked up: "x" is compared with "1" as plain text.
        QTest::newRow("AND, one false") << "x=1 AND y=2" << false;
        QTest::newRow("AND, all true") << "a=a AND b=b" << true;
        // What follows "@" is left to an evaluation, and that of the null transformer does not
        // give true, not even for this word.
        QTest::newRow("@ with the null evaluation") << "@TRUE" << false;
    }
    void conditions()
    {
        QFETCH(QString, condition);
        QFETCH(bool, result);
        TNullTextTransformer t(nullptr, nullptr);
        QCOMPARE(t.EvaluateStrCondition(condition), result);
    }

    void rtfToString_data()
    {
        QTest::addColumn<QString>("rtf");
        QTest::addColumn<QString>("text");
        QTest::newRow("paragraph") << "{\\rtf1\\ansi Hallo\\par Welt}"
                                   << "Hallo\r\nWelt";
        // Exactly two hex digits belong to the escape: fc is the umlaut, and "ller" is text again.
        QTest::newRow("umlaut escape") << "{\\rtf1 M\\'fcller}"
                                       << "Müller";
        QTest::newRow("double quote is text") << "{\\rtf1 Er sagte \"ja\"\\par und ging}"
                                              << "Er sagte \"ja\"\r\nund ging";
        // Byte 80 is the euro sign in Windows-1252 but a control character in Latin-1, so this row
        // fixes the code page.
        QTest::newRow("euro") << "{\\rtf1 \\'80}"
                              << "€";
        // The control word must be read to its end; taken as \par with a "d" behind it, it would
        // produce a line break.
        QTest::newRow("pard resets only formatting") << "{\\rtf1 \\b a\\pard b\\tab c}"
                                                     << "ab\tc";
        QTest::newRow("font table left out")
            << "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0 Normal;}}x}"
            << "x";
    }
    void rtfToString()
    {
        QFETCH(QString, rtf);
        QFETCH(QString, text);
        TNullTextTransformer t(nullptr, nullptr);
        QCOMPARE(t.RTF2Str(rtf), text);
        // The null transformer adds no markup, so its HTML is the same plain text.
        QCOMPARE(t.RTF2HTML(rtf, QString()), text);
    }

    void streams()
    {
        TNullTextTransformer t(nullptr, nullptr);
        const auto stream = t.StringToStream(QStringLiteral("ab"));
        // UTF-16 in little-endian order, two bytes per character, without a byte order mark or a
        // count. The explicit length is needed because the literal contains zero bytes.
        QCOMPARE(stream->data(), QByteArray("a\0b\0", 4));
        QCOMPARE(stream->pos(), 4);

        QBuffer counted;
        // StreamToString() expects a four-byte count of characters first: 2 characters, then their
        // 4 bytes.
        counted.setData(QByteArray("\x02\0\0\0x\0y\0", 8));
        counted.open(QIODevice::ReadOnly);
        QCOMPARE(t.StreamToString(&counted), QStringLiteral("xy"));
        // Three broken inputs: a count of 3 with bytes for only 2 characters, a count of -1, and a
        // stream shorter than the count itself. Each gives an empty string, not an exception.
        for (const QByteArray &bad :
             {QByteArray("\x03\0\0\0x\0y\0", 8), QByteArray("\xFF\xFF\xFF\xFFx\0", 6),
              QByteArray("\x01\0", 2)}) {
            QBuffer b;
            b.setData(bad);
            b.open(QIODevice::ReadOnly);
            QCOMPARE(t.StreamToString(&b), QString());
        }

        QBuffer target;
        target.setData(QByteArray("old contents"));
        target.open(QIODevice::ReadWrite);
        t.StringToStreamProc(QStringLiteral("z"), &target);
        // The 12 old bytes are replaced and the stream is cut to 2. It is also rewound, while
        // StringToStream() leaves the position at the end.
        QCOMPARE(target.data(), QByteArray("z\0", 2));
        QCOMPARE(target.pos(), 0);
    }

    void compositeStream_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<QByteArrayList>("data");
        // The second record has no data and is still valid: 10 + 7 bytes in all.
        const QByteArray two = Record("RTF", "abc", 3) + Record("PDF", "", 0);
        QTest::newRow("two records")
            << two << QStringList{"RTF", "PDF"} << QByteArrayList{"abc", ""};
        // The last record announces 5 bytes but has 2. It is dropped as a whole, and the records
        // before it are kept.
        QTest::newRow("truncated last record") << Record("RTF", "abc", 3) + Record("PDF", "xy", 5)
                                               << QStringList{"RTF"} << QByteArrayList{"abc"};
        QTest::newRow("negative length")
            << Record("RTF", "abc", -1) << QStringList{} << QByteArrayList{};
        // A record without data has 4 + 3 = 7 bytes. As the whole stream that is too short to be
        // read, although the same form is accepted behind another record.
        QTest::newRow("seven bytes or fewer")
            << Record("RTF", "", 0) << QStringList{} << QByteArrayList{};
    }
    void compositeStream()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, types);
        QFETCH(QByteArrayList, data);
        QBuffer stream;
        stream.setData(bytes);
        stream.open(QIODevice::ReadOnly);
        TStreamStore store;
        QBuffer old;
        old.open(QIODevice::ReadWrite);
        // Reading replaces what the store held, so this entry must be gone even when the stream
        // yields no record.
        store.Add(&old, QStringLiteral("OLD"));
        store.ReadFromCompositeStream(&stream);
        QCOMPARE(store.Count(), types.size());
        for (int i = 0; i < store.Count(); ++i) {
            QCOMPARE(store.GetTyp(i), types[i]);
            QCOMPARE(store.GetStream(i)->data(), data[i]);
            QCOMPARE(store.GetStream(i)->pos(), 0);
        }
        // The index one past the end throws; there is no null result to test for.
        QVERIFY_THROWS_EXCEPTION(EKOBUError, store.GetStream(store.Count()));
    }
};

QTEST_GUILESS_MAIN(TestTransformers)
#include "tst_transformers.moc"
