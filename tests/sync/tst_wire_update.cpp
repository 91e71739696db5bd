#include "KOBUAppInfo.h"
#include "KOBUUpdateDescription.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTest>

using namespace KOBUUpdate;

namespace {

QByteArray demoFile(const char *aName)
{
    QFile f(QStringLiteral(KOBU_DEMO_DIR "/update-key/") + QLatin1String(aName));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("demo key %s missing", aName);
    return f.readAll();
}

QByteArray privateKey()
{
    return demoFile("demo-update-key.pem");
}

QByteArray publicKey()
{
    return *DecodePublicKey(QString::fromLatin1(demoFile("demo-update-key.pub")));
}

TDescription description()
{
    TDescription d;
    d.Version = QStringLiteral("2.0.1");
    d.Package = QStringLiteral("kobu_2.0.1_amd64.deb");
    d.Size = 5;
    d.Sha256 = QCryptographicHash::hash("paket", QCryptographicHash::Sha256);
    d.ReleaseNotes = QStringLiteral("Neu:\r\n- Prüfungen schneller anlegen");
    d.News = QStringLiteral("Wartung am Sonntag");
    return d;
}

} // namespace

class TestWireUpdate : public QObject
{
    Q_OBJECT

private slots:
    void aSignedDescriptionReadsBack()
    {
        QString error;
        const std::optional<QByteArray> text = WriteSigned(description(), privateKey(), &error);
        QVERIFY2(text, qPrintable(error));
        const TReadResult r = ReadSigned(*text, publicKey());
        QCOMPARE(r.Verdict, TVerdict::Valid);
        QCOMPARE(r.Description.Version, description().Version);
        QCOMPARE(r.Description.Package, description().Package);
        QCOMPARE(r.Description.Size, 5);
        QCOMPARE(r.Description.Sha256, description().Sha256);
        QCOMPARE(r.Description.ReleaseNotes, description().ReleaseNotes);
        QCOMPARE(r.Description.News, description().News);
        // Line ends added by a careless copy after the signature do not matter.
        QCOMPARE(ReadSigned(*text + "\r\n\n", publicKey()).Verdict, TVerdict::Valid);
    }

    void whatIsNotSignedByTheKeyIsRefused_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("verdict");
        QTest::newRow("one byte of the payload") << "payload" << int(TVerdict::BadSignature);
        QTest::newRow("one byte of the signature") << "signature" << int(TVerdict::BadSignature);
        QTest::newRow("another key") << "key" << int(TVerdict::BadSignature);
        QTest::newRow("no usable key") << "nokey" << int(TVerdict::BadSignature);
        QTest::newRow("signature line missing") << "unsigned" << int(TVerdict::Unsigned);
        QTest::newRow("signature not Base64") << "garbage" << int(TVerdict::BadSignature);
        QTest::newRow("only a signature line") << "alone" << int(TVerdict::Unsigned);
        QTest::newRow("empty") << "empty" << int(TVerdict::Unsigned);
        QTest::newRow("too large") << "large" << int(TVerdict::Unreadable);
    }

    void whatIsNotSignedByTheKeyIsRefused()
    {
        QFETCH(QString, change);
        QFETCH(int, verdict);
        QByteArray text = *WriteSigned(description(), privateKey(), nullptr);
        QByteArray key = publicKey();
        const qsizetype sig = text.indexOf("ed25519:");
        if (change == "payload")
            text.replace("2.0.1", "9.0.1");
        else if (change == "signature")
            text[sig + 10] = text[sig + 10] == 'A' ? 'B' : 'A';
        else if (change == "key")
            key[0] = char(key[0] ^ 1);
        else if (change == "nokey")
            key.clear();
        else if (change == "unsigned")
            text.truncate(sig);
        else if (change == "garbage")
            text = text.left(sig) + "ed25519:**nicht base64**\n";
        else if (change == "alone")
            text = text.mid(sig);
        else if (change == "empty")
            text.clear();
        else if (change == "large")
            text.prepend(QByteArray(kMaxDescriptionBytes, ' '));
        const TReadResult r = ReadSigned(text, key);
        QCOMPARE(int(r.Verdict), verdict);
        QVERIFY(!r.Error.isEmpty());
        QVERIFY(r.Description.Package.isEmpty());
    }

    // A description the client would refuse is never signed.
    void onlyUsableDescriptionsAreSigned_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("version") << "version"
                                 << "1.0-beta";
        QTest::newRow("five numbers") << "version"
                                      << "1.2.3.4.5";
        QTest::newRow("package with a path") << "package"
                                             << "../kobu.deb";
        QTest::newRow("package with a blank") << "package"
                                              << "kobu 1.deb";
        QTest::newRow("hidden package") << "package"
                                        << ".kobu.deb";
        QTest::newRow("no size") << "size"
                                 << "0";
        QTest::newRow("short hash") << "sha256"
                                    << "abcd";
        QTest::newRow("not a key") << "key"
                                   << "-----BEGIN PRIVATE KEY-----\nAAAA\n";
    }

    void onlyUsableDescriptionsAreSigned()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        TDescription d = description();
        QByteArray key = privateKey();
        if (field == "version")
            d.Version = value;
        else if (field == "package")
            d.Package = value;
        else if (field == "size")
            d.Size = value.toLongLong();
        else if (field == "sha256")
            d.Sha256 = QByteArray::fromHex(value.toLatin1());
        else
            key = value.toLatin1();
        QString error;
        QVERIFY(!WriteSigned(d, key, &error));
        QVERIFY(!error.isEmpty());
    }

    void versionsCompareAsNumbers_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<int>("order");
        QTest::newRow("equal with zeros") << "1.2"
                                          << "1.2.0.0" << 0;
        QTest::newRow("numbers, not text") << "0.10.0.0"
                                           << "0.9.0.0" << 1;
        QTest::newRow("build") << "0.1.0.1"
                               << "0.1.0.2" << -1;
        QTest::newRow("major wins") << "2"
                                    << "1.99.99.99" << 1;
    }

    void versionsCompareAsNumbers()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(int, order);
        QVERIFY(IsVersion(left) && IsVersion(right));
        QCOMPARE(qBound(-1, CompareVersions(left, right), 1), order);
    }

    void thePackageMustMatch()
    {
        const TDescription d = description();
        QString error;
        QVERIFY(MatchesPackage(d, "paket", &error));
        QVERIFY(error.isEmpty());
        QVERIFY(!MatchesPackage(d, "paket!", &error));
        QVERIFY(error.contains(QStringLiteral("bytes")));
        QVERIFY(!MatchesPackage(d, "Paket", &error));
        QVERIFY(error.contains(QStringLiteral("SHA-256")));
    }

    // The demo server offers an update to the built program.
    void theDemoUpdateIsSignedAndNewer()
    {
        QFile info(QStringLiteral(KOBU_DEMO_DIR "/downloads/") + DescriptionFileName());
        QVERIFY(info.open(QIODevice::ReadOnly));
        const TReadResult r = ReadSigned(info.readAll(), publicKey());
        QCOMPARE(r.Verdict, TVerdict::Valid);
        QVERIFY2(CompareVersions(r.Description.Version, KOBUProgramVersion()) > 0,
                 "publish a demo update of a version above the program's");
        QVERIFY(r.Description.ReleaseNotes.contains(QStringLiteral("Prüfungen")));
        QFile package(QStringLiteral(KOBU_DEMO_DIR "/downloads/") + r.Description.Package);
        QVERIFY(package.open(QIODevice::ReadOnly));
        QVERIFY(MatchesPackage(r.Description, package.readAll()));
    }

    void publicKeys()
    {
        QCOMPARE(DecodePublicKey(QStringLiteral(" DAbqMvEdYH6yOcMhmKx63nAZHi00Y3Bj1eJSyXOa9ew=\n"))
                     ->size(),
                 32);
        QVERIFY(!DecodePublicKey(QStringLiteral("DAbqMvEdYH6y")));
        QVERIFY(!DecodePublicKey(QStringLiteral("kein*schlüssel")));
        QVERIFY(!DecodePublicKey(QString()));
    }
};

QTEST_GUILESS_MAIN(TestWireUpdate)
#include "tst_wire_update.moc"
