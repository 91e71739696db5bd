#include "ROBinMessage.h"
#include "ROEnvelope.h"

#include <QTest>
#include <QtEndian>

#include <thread>
#include <vector>

using namespace ROWire;

namespace {

const QString kPassword = QStringLiteral("Qz7#kLw2_Tn9xR");

QByteArray pattern(int aSize)
{
    // The buffer may start uninitialized because the loop writes each byte. The values run 3, 10,
    // 17 and so on modulo 256, and as 7 is odd they repeat only after 256 bytes, so neighbouring
    // 16-byte blocks differ.
    QByteArray out(aSize, Qt::Uninitialized);
    for (int i = 0; i < aSize; ++i)
        out[i] = char(i * 7 + 3);
    return out;
}

} // namespace

class TestWireEnvelope : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<int>("size");
        // The sizes sit around the 16-byte block: empty, one byte, just below, exact and just
        // above, then larger ones that do and do not fill their last block.
        for (int size : {0, 1, 15, 16, 17, 28, 4096, 100001})
            QTest::addRow("%d bytes", size) << size;
    }

    void roundTrip()
    {
        QFETCH(int, size);
        TROAESEncryptionEnvelope env;
        env.Password = kPassword;
        const QByteArray message = pattern(size);
        const QByteArray wrapped = env.Wrap(message);

        // "ROENV", marker, Int32 original length, whole blocks of cipher text.
        QVERIFY(wrapped.startsWith(QByteArray("ROENV\x03"
                                              "AES")));
        const QByteArray payload = wrapped.mid(9);
        QCOMPARE(qFromLittleEndian<qint32>(payload.constData()), size);
        QCOMPARE(payload.size() - 4, (size + 15) / 16 * 16);
        if (size >= 16)
            QVERIFY(!payload.contains(message.left(16)));

        const TROEnvelopeFrame frame = ParseEnvelope(wrapped);
        QCOMPARE(frame.Marker, QStringLiteral("AES"));
        QCOMPARE(env.Unwrap(frame.Payload), message);
        QCOMPARE(wrapped,
                 ComposeEnvelope(QStringLiteral("AES"), AesEnvelopeSeal(kPassword, message)));
    }

    void wrongPasswordDoesNotGiveTheMessage()
    {
        TROAESEncryptionEnvelope writer;
        writer.Password = kPassword;
        TROAESEncryptionEnvelope reader;
        reader.Password = QStringLiteral("something else");
        const QByteArray message = QByteArray("RO107") + pattern(60);
        TROBinMessage msg;
        msg.AddEnvelope(&reader);
        // Opening with the wrong password raises nothing, since the length is stored outside the
        // cipher text and the result has the right size. The missing message signature is what
        // reveals it, so a caller must test HasMessageSignature before using the bytes.
        const auto opened = msg.UnwrapIncoming(writer.Wrap(message));
        QVERIFY(opened.Enveloped);
        QCOMPARE(opened.Message.size(), message.size());
        QVERIFY(!HasMessageSignature(opened.Message));
    }

    // The cipher keeps its context per thread and goes on from where the last message
    // left its chain: every message must still start a fresh chain with the key of its
    // own password, whatever the thread sealed or opened before.
    void everyMessageStartsAFreshChain()
    {
        const QString other = QStringLiteral("anderes Passwort");
        struct TCase
        {
            QString Password;
            QByteArray Message;
            QByteArray Fresh;
        };
        std::vector<TCase> cases;
        for (const int size : {100, 0, 16, 4097, 31})
            for (const QString &password : {kPassword, other})
                cases.push_back(TCase{password, pattern(size), {}});
        for (TCase &c : cases)
            std::thread([&c] { c.Fresh = AesEnvelopeSeal(c.Password, c.Message); }).join();
        QVERIFY(cases[0].Fresh != cases[1].Fresh);

        // In turns on this thread, sealing and opening, each case twice.
        for (int round = 0; round < 2; ++round) {
            for (const TCase &c : cases) {
                QCOMPARE(AesEnvelopeSeal(c.Password, c.Message), c.Fresh);
                QCOMPARE(AesEnvelopeOpen(c.Password, c.Fresh), c.Message);
            }
            for (auto it = cases.rbegin(); it != cases.rend(); ++it)
                QCOMPARE(AesEnvelopeOpen(it->Password, it->Fresh), it->Message);
        }
    }

    // The marker length may be one byte, as Wrap writes it, or a little-endian Int32. Both forms
    // lead to the same marker and payload.
    void markerWithInt32LengthIsAccepted()
    {
        const QByteArray payload = AesEnvelopeSeal(kPassword, "hello");
        QByteArray data = QByteArray("ROENV") + QByteArray("\x03\x00\x00\x00", 4) + "AES" + payload;
        const TROEnvelopeFrame frame = ParseEnvelope(data);
        QCOMPARE(frame.Marker, QStringLiteral("AES"));
        QCOMPARE(AesEnvelopeOpen(kPassword, frame.Payload), QByteArray("hello"));
    }

    void messageComponentAppliesItsOneEnvelope()
    {
        TROAESEncryptionEnvelope env;
        env.Password = kPassword;
        TROBinMessage msg;
        msg.AddEnvelope(&env);
        // Adding the same envelope again has no effect; otherwise the message would be encrypted
        // twice.
        msg.AddEnvelope(&env);
        QCOMPARE(msg.Envelopes().size(), 1);
        const QByteArray wrapped = msg.WrapOutgoing("RO107 body");
        QCOMPARE(wrapped.count("ROENV"), 1);
        const auto opened = msg.UnwrapIncoming(wrapped);
        QCOMPARE(opened.Message, QByteArray("RO107 body"));
        QVERIFY(opened.Enveloped);

        // Input without the envelope signature is returned unchanged with Enveloped false. Whether
        // a plain message is acceptable is left to the caller.
        const auto plain = msg.UnwrapIncoming("RO107 plain");
        QVERIFY(!plain.Enveloped);
        QCOMPARE(plain.Message, QByteArray("RO107 plain"));

        // Two layers where one was configured are refused.
        QVERIFY_THROWS_EXCEPTION(EWireError, msg.UnwrapIncoming(env.Wrap(wrapped)));
    }

    void brokenEnvelopesAreRejected_data()
    {
        QTest::addColumn<QByteArray>("data");
        // 20 bytes seal to 36: four of length and two cipher blocks. The rows below damage this
        // valid payload in one place each.
        const QByteArray sealed = AesEnvelopeSeal(kPassword, pattern(20));
        QTest::newRow("no marker") << QByteArray("ROENV");
        // The marker claims nine characters and three follow. The literal is split because A and E
        // are hex digits and would otherwise be read as part of the escape.
        QTest::newRow("marker longer than the data") << QByteArray("ROENV\x09"
                                                                   "AES");
        QTest::newRow("unknown marker") << (QByteArray("ROENV\x03"
                                                       "XYZ") +
                                            sealed);
        QTest::newRow("no length") << QByteArray("ROENV\x03"
                                                 "AES\x01");
        QTest::newRow("cipher not whole blocks") << (QByteArray("ROENV\x03"
                                                                "AES") +
                                                     sealed.chopped(1));
        QByteArray tooLong = sealed;
        // This changes the low length byte from 20 to 64, more than the 32 cipher bytes can
        // supply.
        tooLong[0] = char(0x40);
        QTest::newRow("length beyond the cipher") << (QByteArray("ROENV\x03"
                                                                 "AES") +
                                                      tooLong);
        QByteArray negative = sealed;
        // The top bit of the last length byte is the sign of the little-endian Int32.
        negative[3] = char(0x80);
        QTest::newRow("negative length") << (QByteArray("ROENV\x03"
                                                        "AES") +
                                             negative);
    }

    void brokenEnvelopesAreRejected()
    {
        QFETCH(QByteArray, data);
        TROAESEncryptionEnvelope env;
        env.Password = kPassword;
        TROBinMessage msg;
        msg.AddEnvelope(&env);
        QVERIFY_THROWS_EXCEPTION(EWireError, msg.UnwrapIncoming(data));
    }
};

QTEST_GUILESS_MAIN(TestWireEnvelope)
#include "tst_wire_envelope.moc"
