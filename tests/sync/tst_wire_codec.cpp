/*
 * Checks the binary wire format from both ends: expected bytes are put together by hand from small
 * helpers and compared with what the writers produce, and hand-made bytes are fed to the readers.
 * A message goes through ParseMessage, which takes off the header and inflates the body, and then
 * through ReadRequest or ReadResponse, which decode that body. The tests share only constants and
 * pure helpers, so they do not depend on the order they run in. Malformed input is expected to end
 * in EWireError.
 */
#include "ROBinMessage.h"
#include "ROBinStream.h"
#include "SyncServerLibrary_Intf.h"

#include <QTest>
#include <QtEndian>

using namespace SyncServerLibrary;
using ROWire::TROMessageKind;

namespace {

const QUuid kExampleClient(QStringLiteral("{01234567-89AB-CDEF-0123-456789ABCDEF}"));

// Turns spaced hex digits into bytes, so that expected messages can be grouped by field and can
// hold zero bytes, at which a plain C string would end.
QByteArray hex(const char *aHex)
{
    return QByteArray::fromHex(QByteArray(aHex).replace(' ', ""));
}

// A string as it stands on the wire: the byte count as a little-endian Int32, then the bytes
// without a terminator. "abc" becomes 03 00 00 00 61 62 63.
QByteArray lenStr(const QByteArray &aText)
{
    // The four bytes must exist before qToLittleEndian runs, because it writes through a raw
    // pointer and does not grow the array.
    QByteArray out(4, '\0');
    qToLittleEndian(qint32(aText.size()), out.data());
    return out + aText;
}

// The 28-byte header of an uncompressed ordinary message from kExampleClient. After the five
// signature characters, byte 5 is the compression flag and byte 6 the message kind; other tests
// patch or check these two by index. The id's first three fields are little-endian (01234567
// becomes 67 45 23 01), while its last eight bytes keep their written order.
QByteArray exampleHeader()
{
    return QByteArray("RO107") + hex("00 00 00 00 00 00 00") +
           hex("67 45 23 01 AB 89 EF CD 01 23 45 67 89 AB CD EF");
}

// Writes one variant and reads it back from the same bytes.
QVariant roundTrip(const QVariant &aValue)
{
    ROWire::TROBinWriter w;
    w.WriteVariant(aValue);
    ROWire::TROBinReader r(w.Data());
    const QVariant back = r.ReadVariant();
    // Leftover bytes mean that writer and reader disagree about a value's length, even if the
    // value looks right. This throws because QVERIFY leaves its function with a bare return, which
    // a function with a result cannot use.
    if (!r.AtEnd())
        throw EWireError(QStringLiteral("bytes left over"));
    return back;
}

// Parses without naming a body limit; tests that are about the limit call ParseMessage themselves.
ROWire::TROParsedMessage parse(const QByteArray &aMessage)
{
    return ROWire::ParseMessage(aMessage);
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row, and QFETCH finds the columns by name and type, so
// both must agree with addColumn.
class TestWireCodec : public QObject
{
    Q_OBJECT

private slots:
    void workedExampleGetServerTime()
    {
        TSyncRequest req;
        req.Operation = TSyncOperation::GetServerTime;
        req.ClientId = kExampleClient;
        // A request without parameters ends after the service and operation names.
        const QByteArray expected =
            exampleHeader() + lenStr("SyncServerService") + lenStr("GetServerTime");
        // Comparing hex text rather than raw bytes makes a failure show the differing byte in
        // readable form.
        QCOMPARE(WriteRequest(req, true).toHex(' '), expected.toHex(' '));
    }

    void workedExampleProcessRequest()
    {
        TSyncRequest req;
        req.Operation = TSyncOperation::ProcessRequest;
        req.ClientId = kExampleClient;
        req.Func = QStringLiteral("KOBUMODEL");
        req.Args = {QStringLiteral("abc"), QStringLiteral("ENV"), -1, QStringLiteral("1.2.3.4")};
        // After the function name comes the empty ClientIdent, a bare zero length. The arguments
        // follow as presence byte 01, count 4 and then a type code before each value: 8 for a
        // string, 3 for an Int32, with -1 as FF FF FF FF. The last five bytes are the transport
        // stream, present but of length 0.
        const QByteArray expected =
            exampleHeader() + lenStr("SyncServerService") + lenStr("ProcessRequest") +
            lenStr("KOBUMODEL") + hex("00 00 00 00") + hex("01 04 00 00 00") + hex("08 00 00 00") +
            lenStr("abc") + hex("08 00 00 00") + lenStr("ENV") + hex("03 00 00 00 FF FF FF FF") +
            hex("08 00 00 00") + lenStr("1.2.3.4") + hex("01 00 00 00 00");
        QCOMPARE(WriteRequest(req, true).toHex(' '), expected.toHex(' '));

        // And the server reads it back as it was sent.
        const TSyncRequest back = ReadRequest(parse(expected));
        QCOMPARE(back.ClientId, kExampleClient);
        QCOMPARE(back.Func, req.Func);
        // QString() and QByteArray() compare equal to empty values, so these checks do not tell
        // null from empty.
        QCOMPARE(back.ClientIdent, QString());
        QCOMPARE(back.Args, req.Args);
        QCOMPARE(back.TransportStream, QByteArray());
    }

    // An empty argument list is still sent as present: 01, then count 0. The five equal bytes
    // after it are the empty transport stream, so dropping either field would break the expected
    // ending.
    void emptyArgsAreAnAssignedEmptyArray()
    {
        TSyncRequest req;
        req.Operation = TSyncOperation::ProcessRequest;
        req.Func = QStringLiteral("F");
        const QByteArray msg = WriteRequest(req, true);
        QVERIFY(msg.endsWith(lenStr("F") + hex("00 00 00 00") + hex("01 00 00 00 00") +
                             hex("01 00 00 00 00")));
    }

    void variantRoundTrip_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        // For values that must come back with both type and content unchanged.
        const auto same = [](const char *aName, const QVariant &v) {
            QTest::newRow(aName) << v << v;
        };
        same("empty", QVariant());
        same("null", QVariant::fromValue(nullptr));
        same("string", QStringLiteral("Prüfung – 10 €"));
        same("empty string", QString());
        same("int", 42);
        same("negative int", -1);
        // 2^40 does not fit into 32 bits, so a writer that narrowed the value would lose it.
        same("int64", QVariant(qlonglong(1) << 40));
        same("double", 2.5);
        same("bool true", true);
        same("bool false", false);
        // Above 2147483647, the largest signed 32-bit value, so reading it as signed would turn it
        // negative.
        same("uint", QVariant(uint(4000000000u)));
        // The explicit length is needed because the first byte is zero.
        same("bytes", QByteArray("\x00\x01\xFF", 3));
        same("nested list",
             QVariant(QVariantList{1, QStringLiteral("a"), QVariantList{true, QVariant()}}));
        same("empty list", QVariant(QVariantList{}));
        // Float is the one row whose type changes. 0.5 is exact in both formats, so the widened
        // value can be compared exactly.
        QTest::newRow("float becomes double") << QVariant(0.5f) << QVariant(0.5);
    }

    void variantRoundTrip()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        const QVariant back = roundTrip(value);
        // The type is checked on its own because QVariant can call numbers of different types
        // equal: an int 42 that came back as a 64-bit 42 would pass the next comparison alone.
        QCOMPARE(back.typeId(), expected.typeId());
        QCOMPARE(back, expected);
    }

    // Codes our writer never sends but the platform's peers do.
    void readForeignVariantCodes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QVariant>("expected");
        // Each row starts with the type code as a little-endian Int32, followed by the value. FE
        // FF is 0xFFFE, which is -2 as a signed 16-bit number.
        QTest::newRow("Int16") << hex("02 00 00 00 FE FF") << QVariant(-2);
        QTest::newRow("Int8") << hex("10 00 00 00 FF") << QVariant(-1);
        QTest::newRow("Byte") << hex("11 00 00 00 FF") << QVariant(uint(255));
        QTest::newRow("Word") << hex("12 00 00 00 FF FF") << QVariant(uint(65535));
        // Currency is a 64-bit integer counting ten-thousandths: A8 61 is 25000, so the value is
        // 2.5.
        QTest::newRow("Currency") << hex("06 00 00 00 A8 61 00 00 00 00 00 00") << QVariant(2.5);
        QTest::newRow("DateTime") << hex("07 00 00 00 00 00 00 00 00 00 F8 3F") << QVariant(1.5);
        // 0x80 and 0x9F are control characters in Latin-1 but the euro sign and Ÿ in Windows-1252,
        // so a reader that used Latin-1 would fail here.
        QTest::newRow("Delphi string, Windows-1252")
            << (hex("00 01 00 00 03 00 00 00") + QByteArray("\x80\xFC\x9F", 3))
            << QVariant(QStringLiteral("€üŸ"));
        // The length counts bytes, not characters: two bytes give the single letter ü.
        QTest::newRow("Delphi UTF string")
            << (hex("02 01 00 00 02 00 00 00") + QByteArray("\xC3\xBC"))
            << QVariant(QStringLiteral("ü"));
        // Code 0x2003 is the array bit 0x2000 plus element type 3. The low bound 1 and high bound
        // 2 give 2 - 1 + 1 = 2 elements, each repeating its own type code. The resulting list
        // starts at index 0 whatever the low bound was.
        QTest::newRow("array of Int32 with bounds 1..2")
            << hex("03 20 00 00 01 00 00 00 02 00 00 00 03 00 00 00 07 00 00 00 03 00 00 00 08 00 "
                   "00 00")
            << QVariant(QVariantList{7, 8});
    }

    void readForeignVariantCodes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QVariant, expected);
        ROWire::TROBinReader r(bytes);
        QCOMPARE(r.ReadVariant(), expected);
        // The value alone would not show a reader that stopped too early and left the next field
        // misaligned.
        QVERIFY(r.AtEnd());
    }

    // Each row pairs a broken message with a piece of the expected error text, so a message
    // rejected for a different reason still fails the test.
    void malformedInputIsRejected_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("error");
        const QByteArray header = exampleHeader();
        // A valid request up to the arguments: function "F" and an empty ClientIdent. Whatever a
        // row appends therefore begins at the presence byte of the argument list.
        const QByteArray head = header + lenStr("SyncServerService") + lenStr("ProcessRequest") +
                                lenStr("F") + lenStr("");
        QTest::newRow("short header") << header.left(27) << "too short";
        QTest::newRow("wrong signature") << (QByteArray("RO106") + header.mid(5)) << "signature";
        // Swaps byte 6 alone, keeping the header's length and other fields intact, so that only
        // the kind can be at fault. The flags row does the same with byte 5.
        QTest::newRow("unknown message type")
            << (header.left(6) + "\x05" + header.mid(7)) << "message type";
        QTest::newRow("unknown flags") << (header.left(5) + "\x02" + header.mid(6)) << "flags";
        // FF FF FF FF is length -1. The next row uses 2147483647 with just four bytes behind it,
        // so the length has to be checked against what is left.
        QTest::newRow("negative name length") << (header + hex("FF FF FF FF")) << "Negative";
        QTest::newRow("name longer than the message")
            << (header + hex("FF FF FF 7F") + "Sync") << "exceeds";
        QTest::newRow("unknown service")
            << (header + lenStr("Other") + lenStr("GetServerTime")) << "Unknown service: Other";
        QTest::newRow("unknown operation")
            << (header + lenStr("SyncServerService") + lenStr("Drop")) << "Unknown operation: Drop";
        QTest::newRow("huge argument count") << (head + hex("01 FF FF FF 7F")) << "exceeds";
        QTest::newRow("presence flag 2") << (head + hex("02")) << "presence";
        QTest::newRow("unknown variant code")
            << (head + hex("01 01 00 00 00 99 00 00 00")) << "Unknown variant type code";
        // The bounds 0 to 2147483647 mean 2147483648 elements, one more than a signed 32-bit count
        // can hold.
        QTest::newRow("variant array bounds beyond the message")
            << (head + hex("01 01 00 00 00 0C 20 00 00 00 00 00 00 FF FF FF 7F")) << "bounds";
        // Each round adds an array with bounds 0 to 0, whose single element is the next array. The
        // input costs only 12 bytes a level, and the depth must be refused before the reader runs
        // out of bytes.
        QByteArray deep = head + hex("01 01 00 00 00");
        for (int i = 0; i < 40; ++i)
            deep += hex("0C 20 00 00 00 00 00 00 00 00 00 00");
        QTest::newRow("variant arrays nested 40 deep") << deep << "nested";
        QTest::newRow("trailing bytes")
            << (header + lenStr("SyncServerService") + lenStr("GetServerTime") + "x")
            << "Unexpected 1 bytes";
        QTest::newRow("compressed body that is not zlib")
            << (header.left(5) + "\x01" + header.mid(6) + "garbage") << "corrupt";
    }

    void malformedInputIsRejected()
    {
        QFETCH(QByteArray, message);
        QFETCH(QString, error);
        try {
            // Both steps belong inside the try: header and compression errors come from parsing,
            // the later ones from reading the request.
            ReadRequest(parse(message));
            QFAIL("no error");
        } catch (const EWireError &e) {
            QVERIFY2(e.Message().contains(error), qPrintable(e.Message()));
        }
    }

    // The limit counts the body without its header: 4095 bytes stay plain although the whole
    // message is 4123 bytes long.
    void compressionThreshold_data()
    {
        QTest::addColumn<int>("bodySize");
        QTest::addColumn<bool>("compressed");
        QTest::newRow("4095 bytes stay plain") << 4095 << false;
        QTest::newRow("4096 bytes are compressed") << 4096 << true;
        QTest::newRow("100 KB are compressed") << 100000 << true;
    }

    void compressionThreshold()
    {
        QFETCH(int, bodySize);
        QFETCH(bool, compressed);
        const QByteArray body(bodySize, 'k');
        const QByteArray msg =
            ROWire::ComposeMessage(TROMessageKind::Message, kExampleClient, body, true);
        // Byte 5 is the header's compression flag.
        QCOMPARE(msg[5] == '\x01', compressed);
        if (compressed)
            QVERIFY(msg.size() < body.size());
        const auto parsed = parse(msg);
        QCOMPARE(parsed.Body, body);
        QCOMPARE(parsed.WasCompressed, compressed);
        QCOMPARE(parsed.ClientId, kExampleClient);
    }

    // Uses bodies well above the threshold, so the flag depends on the caller's choice alone, and
    // checks that fields following a long string survive inflation.
    void compressedBodiesBothWays()
    {
        const QString big(20000, QLatin1Char('x'));
        TSyncRequest req;
        req.Operation = TSyncOperation::ProcessRequest;
        req.Func = QStringLiteral("KOBUSAVEMODEL");
        req.Args = {big};
        const QByteArray request = WriteRequest(req, true);
        QCOMPARE(request[5], '\x01');
        QCOMPARE(ReadRequest(parse(request)).Args, req.Args);
        QCOMPARE(WriteRequest(req, false)[5], '\x00');

        TSyncResponse resp;
        resp.Operation = TSyncOperation::ProcessRequest;
        resp.Result = big;
        resp.TransportStream = QByteArray(5000, 'z');
        const QByteArray response = WriteResponse(kExampleClient, resp, true);
        QCOMPARE(response[5], '\x01');
        const TSyncResponse back = ReadResponse(parse(response), TSyncOperation::ProcessRequest);
        QCOMPARE(back.Result, QVariant(big));
        QCOMPARE(back.TransportStream, resp.TransportStream);
    }

    // A small message may inflate to a huge body, so the limit applies to the inflated size. One
    // MiB of zeros packs into less than 10000 bytes, fails at a limit of 64 KiB and passes at
    // exactly 1 MiB, so the limit is inclusive. The final check cuts four bytes, the length of a
    // zlib stream's closing checksum.
    void inflatedSizeIsBounded()
    {
        const QByteArray body(1 << 20, '\0');
        const QByteArray msg = ROWire::ComposeMessage(TROMessageKind::Message, QUuid(), body, true);
        QVERIFY(msg.size() < 10000);
        QVERIFY_THROWS_EXCEPTION(EWireError, ROWire::ParseMessage(msg, 64 * 1024));
        QCOMPARE(ROWire::ParseMessage(msg, 1 << 20).Body.size(), body.size());
        // A stream cut short is an error, not a shorter body.
        QVERIFY_THROWS_EXCEPTION(EWireError, ROWire::ParseMessage(msg.left(msg.size() - 4)));
    }

    // A message of the exception kind, marked by 01 in byte 6, makes ReadResponse throw the
    // server's class name and text instead of returning a response.
    void exceptionMessageCarriesTheServerText()
    {
        const QByteArray msg =
            ROWire::ComposeExceptionMessage(kExampleClient, QStringLiteral("ESyncServerError"),
                                            QStringLiteral("Unknown function: X"), true);
        QCOMPARE(msg[6], '\x01');
        try {
            ReadResponse(parse(msg), TSyncOperation::ProcessRequest);
            QFAIL("no error");
        } catch (const ERORemoteException &e) {
            QCOMPARE(e.ClassName(), QStringLiteral("ESyncServerError"));
            QCOMPARE(e.Message(), QStringLiteral("Unknown function: X"));
        }
    }

    void responseToAnotherOperationIsAnError()
    {
        TSyncResponse resp;
        resp.Operation = TSyncOperation::GetServerTime;
        resp.ServerTime = 45000.5;
        const QByteArray msg = WriteResponse(kExampleClient, resp, true);
        // Reading it as the right operation first proves the message valid, so the error below can
        // only come from the operation asked for.
        QCOMPARE(ReadResponse(parse(msg), TSyncOperation::GetServerTime).ServerTime, 45000.5);
        QVERIFY_THROWS_EXCEPTION(EWireError,
                                 ReadResponse(parse(msg), TSyncOperation::ProcessRequest));
    }

    void exceptionListRoundTrip()
    {
        TSyncResponse resp;
        resp.Operation = TSyncOperation::GetExceptions;
        // One entry with data and one with nullopt: the missing value has to come back as missing.
        // The message is written uncompressed so that its bytes can be searched.
        resp.Exceptions = {
            ExceptionStructure{45000.25, QStringLiteral("Württemberg"), QByteArray("png")},
            ExceptionStructure{45001, QString(), std::nullopt}};
        const QByteArray msg = WriteResponse(QUuid(), resp, false);
        // Federation travels as an 8-bit string: "ü" is one byte.
        QVERIFY(msg.contains(QByteArray("\x0B\x00\x00\x00W\xFCrttemberg", 15)));
        QCOMPARE(ReadResponse(parse(msg), TSyncOperation::GetExceptions).Exceptions,
                 resp.Exceptions);
    }

    // Built by hand because the spelling of the names is the point here. The fields after the
    // names must be written in the order they are read: StartFrom as an Int32, then Date as a
    // double.
    void namesAreMatchedWithoutRegardToCase()
    {
        ROWire::TROBinWriter w;
        w.WriteName(QStringLiteral("SyncSErverService"));
        w.WriteName(QStringLiteral("getexceptions"));
        w.WriteInt32(3);
        w.WriteDouble(45000);
        const TSyncRequest req = ReadRequest(
            parse(ROWire::ComposeMessage(TROMessageKind::Message, QUuid(), w.Data(), false)));
        QCOMPARE(req.Operation, TSyncOperation::GetExceptions);
        QCOMPARE(req.StartFrom, 3);
        QCOMPARE(req.Date, 45000.0);
    }

    // The writer encodes into the message in place; its bytes must stay those of the
    // format's definition: Int32 length, then QString::toUtf8 (a lone surrogate
    // becomes "?") or one Windows-1252 byte per character.
    void stringsAreWrittenAsDefined_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("ASCII") << QStringLiteral("KOBUMODEL");
        QTest::newRow("umlauts and euro") << QStringLiteral("Prüfung – 10 € Ÿ");
        QTest::newRow("beyond the BMP") << QStringLiteral("Reiter 😀");
        QTest::newRow("lone high surrogate at the end") << (QStringLiteral("ab") + QChar(0xD83D));
        QTest::newRow("lone low surrogate") << (QChar(0xDC00) + QStringLiteral("x"));
        QTest::newRow("not in Windows-1252") << QStringLiteral("Ā日");
        // Each ü takes two bytes in UTF-8 and one in Windows-1252, so the same text needs length
        // 10000 in one form and 5000 in the other.
        QTest::newRow("long") << QString(5000, QChar(0x00FC));
    }

    void stringsAreWrittenAsDefined()
    {
        QFETCH(QString, text);
        ROWire::TROBinWriter w(8);
        // The UTF-8 form is written on both sides of the 8-bit one, so a string that ended at the
        // wrong place would corrupt the one after it.
        w.WriteUtf8String(text);
        w.WriteAnsiString(text);
        w.WriteUtf8String(text);
        const QByteArray utf8 = lenStr(text.toUtf8());
        QCOMPARE(w.Data(), utf8 + lenStr(ROWire::ToWindows1252(text)) + utf8);

        // And a request carries them so.
        TSyncRequest req;
        req.Operation = TSyncOperation::ProcessRequest;
        req.ClientId = kExampleClient;
        req.Func = text;
        req.Args = {text};
        const QByteArray expected =
            exampleHeader() + lenStr("SyncServerService") + lenStr("ProcessRequest") + utf8 +
            lenStr("") + hex("01 01 00 00 00 08 00 00 00") + utf8 + hex("01 00 00 00 00");
        // Compression stays off, as the long row would otherwise be deflated and could not be
        // compared byte by byte.
        QCOMPARE(WriteRequest(req, false).toHex(' '), expected.toHex(' '));
    }

    // A response written in one buffer is the body composed into a message, on either
    // side of the compression threshold.
    void responseInPlaceEqualsComposed_data()
    {
        QTest::addColumn<int>("textSize");
        QTest::addColumn<bool>("compress");
        // 4018 to 4020 grow the body one byte at a time, so an error of one in the in-place
        // writer's size check would show.
        for (int size : {0, 600, 4018, 4019, 4020, 30000}) {
            QTest::addRow("%d chars, compressed", size) << size << true;
            QTest::addRow("%d chars, plain", size) << size << false;
        }
    }

    void responseInPlaceEqualsComposed()
    {
        QFETCH(int, textSize);
        QFETCH(bool, compress);
        TSyncResponse resp;
        resp.Operation = TSyncOperation::ProcessRequest;
        resp.Result = QString(textSize, QLatin1Char('r'));
        resp.TransportStream = QByteArray(17, 't');
        const QByteArray body = WriteResponseBody(resp);
        const QByteArray composed =
            ROWire::ComposeMessage(TROMessageKind::Message, kExampleClient, body, compress);
        QCOMPARE(WriteResponse(kExampleClient, resp, compress), composed);
        // The flag needs both the caller's consent and a body of at least the threshold.
        QCOMPARE(composed[5] == '\x01', compress && body.size() >= ROWire::kCompressionThreshold);
    }

    // A message parsed from an array given up keeps the body's bytes, and an array that
    // is still shared is left as it was.
    void parsingAnArrayGivenUp()
    {
        const QByteArray message =
            ROWire::ComposeMessage(TROMessageKind::Message, kExampleClient, "body bytes", false);
        // This copy shares its data with message, so the move below gives up an array that still
        // has another owner; the later checks on message show it was not altered.
        QByteArray shared = message;
        const auto parsed = ROWire::ParseMessage(std::move(shared));
        QCOMPARE(parsed.Body, QByteArray("body bytes"));
        QCOMPARE(parsed.ClientId, kExampleClient);
        QCOMPARE(message.size(), ROWire::kHeaderSize + 10);
        QVERIFY(message.startsWith("RO107"));
        // The body has 10 bytes, so a limit of 9 is one too few; the limit holds for uncompressed
        // bodies as well.
        QVERIFY_THROWS_EXCEPTION(EWireError, ROWire::ParseMessage(QByteArray(message), 9));
    }

    // Names read from a message are matched as QString::compare without regard to case
    // would match them.
    void sameNameAgreesWithQString_data()
    {
        QTest::addColumn<QByteArray>("latin1");
        QTest::addColumn<QString>("name");
        QTest::newRow("same") << QByteArray("SyncServerService")
                              << QStringLiteral("SyncServerService");
        QTest::newRow("other case")
            << QByteArray("SYNCserverSERVICE") << QStringLiteral("SyncServerService");
        QTest::newRow("shorter") << QByteArray("SyncServer") << QStringLiteral("SyncServerService");
        QTest::newRow("one letter off")
            << QByteArray("GetServerTimf") << QStringLiteral("GetServerTime");
        // "@" and "`" as well as "[" and "{" differ by 0x20, just like upper and lower case
        // letters, but are no case pairs. A comparison that merely ignored that bit would match
        // them.
        QTest::newRow("not letters") << QByteArray("a@[") << QStringLiteral("A`{");
        QTest::newRow("Latin-1 letters") << QByteArray("\xC4rger") << QStringLiteral("ärger");
        // U+212A folds to "k", so a Latin-1 letter can match a character outside Latin-1.
        QTest::newRow("Kelvin sign") << QByteArray("K") << QStringLiteral("\u212A");
        QTest::newRow("empty") << QByteArray() << QString();
    }

    void sameNameAgreesWithQString()
    {
        QFETCH(QByteArray, latin1);
        QFETCH(QString, name);
        // QString's own comparison gives the expected result, so the table needs no column for it.
        QCOMPARE(ROWire::SameName(latin1, name),
                 QString::fromLatin1(latin1).compare(name, Qt::CaseInsensitive) == 0);
    }

    // A type the format has no code for, here a date, must raise an error rather than be sent as
    // something else.
    void unsupportedVariantIsAnError()
    {
        ROWire::TROBinWriter w;
        QVERIFY_THROWS_EXCEPTION(EWireError, w.WriteVariant(QVariant(QDate(2024, 1, 1))));
    }
};

// The moc file is included below because the Q_OBJECT class is defined in this source file rather
// than in a header.
QTEST_GUILESS_MAIN(TestWireCodec)
#include "tst_wire_codec.moc"
