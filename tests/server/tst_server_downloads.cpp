/*
 * Checks the way of a client update from publishing to download. The server program runs as a
 * process of its own to sign and publish, then a sync server started by the test hands out the
 * download folder over HTTP, and the answer is verified with the public half of the key. The
 * requests go through a plain blocking socket, so that odd paths reach the server unchanged. The
 * tests build their files in temporary folders of their own and share only the demo key pair.
 */
#include "KOBUServerProcess.h"
#include "KOBUUpdateDescription.h"
#include "SyncDownloads.h"
#include "SyncServerRunner.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kProgram = QStringLiteral(KOBU_SERVER_PROGRAM);
const QString kKeyFolder = QStringLiteral(KOBU_DEMO_DIR "/update-key");

// Status stays 0 when no complete answer arrived, so a lost connection cannot pass for a 404.
struct THttpAnswer
{
    int Status = 0;
    QByteArray Body;
};

// One GET with the path exactly as given (no client-side clean-up of "..").
THttpAnswer rawGet(quint16 aPort, const QByteArray &aPath)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), aPort);
    if (!socket.waitForConnected(5000))
        return {};
    socket.write("GET " + aPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    // Until the whole answer is there (the server may keep the connection open).
    QByteArray answer;
    THttpAnswer r;
    // The second condition picks up bytes still buffered when the wait fails, for instance because
    // the server has closed the connection.
    while (socket.waitForReadyRead(10000) || socket.bytesAvailable() > 0) {
        answer += socket.readAll();
        const qsizetype end = answer.indexOf("\r\n\r\n");
        if (end < 0)
            continue;
        // An answer without a Content-Length line counts as one with an empty body.
        qsizetype length = 0;
        // Splitting at the line feed leaves a carriage return at the line's end, which trimmed()
        // removes. 15 is the length of "content-length:".
        for (const QByteArray &line : answer.left(end).split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        // The 4 is the blank line's \r\n\r\n, which belongs to neither header nor body.
        if (answer.size() - end - 4 < length)
            continue;
        // In "HTTP/1.1 200 OK" the status begins after nine characters, so mid(9, 3) gives "200".
        r.Status = answer.mid(9, 3).toInt();
        r.Body = answer.mid(end + 4, length);
        break;
    }
    return r;
}

// The folder must exist already, as QFile creates none. The file is closed on return, so a process
// started afterwards finds it complete.
bool writeFile(const QString &aPath, const QByteArray &aData)
{
    QFile f(aPath);
    return f.open(QIODevice::WriteOnly) && f.write(aData) == aData.size();
}

// Public half of the demo key in decoded form, or empty when the file cannot be opened.
QByteArray publicKey()
{
    QFile f(kKeyFolder + QStringLiteral("/demo-update-key.pub"));
    return f.open(QIODevice::ReadOnly)
               ? *KOBUUpdate::DecodePublicKey(QString::fromLatin1(f.readAll()))
               : QByteArray();
}

} // namespace

class TestServerDownloads : public QObject
{
    Q_OBJECT

private slots:
    void aPublishedUpdateIsServed()
    {
        QTemporaryDir dir;
        const QString downloads = dir.filePath(QStringLiteral("downloads"));
        const QString description = dir.filePath(QStringLiteral("update.json"));
        const QString package = dir.filePath(QStringLiteral("kobu_7.0.0.0_amd64.deb"));
        // 100004 bytes, with an end unlike the rest, so that a body cut short or joined wrongly
        // from several reads shows up.
        const QByteArray packageBytes = QByteArray(100000, 'p') + "ende";
        // The description does not name the package; the name checked further down comes from the
        // file handed to the command.
        QVERIFY(writeFile(description, R"({"version":"7.0","releaseNotes":"Neu: alles",)"
                                       R"("news":"Neuigkeiten"})"));
        QVERIFY(writeFile(package, packageBytes));
        QString output;
        // The download folder does not exist yet at this point, so the command has to create it.
        QCOMPARE(TKOBUServerProcess::Run(kProgram,
                                         {QStringLiteral("publish-update"), description, package,
                                          QStringLiteral("--key"),
                                          kKeyFolder + QStringLiteral("/demo-update-key.pem"),
                                          QStringLiteral("--downloads"), downloads},
                                         {}, &output),
                 0);
        QVERIFY2(output.contains(QStringLiteral("version 7.0 published")), qPrintable(output));

        TSyncServerConfig config;
        config.DownloadFolder = downloads;
        TSyncServerRunner runner(config);
        QString error;
        // Port 0 lets the system pick a free port, which Port() then tells; parallel test runs do
        // not collide.
        QVERIFY2(runner.Start(0, &error), qPrintable(error));

        // The file name contains blanks. They must be sent as %20, because a blank would end the
        // path in the request line.
        const THttpAnswer info = rawGet(runner.Port(), "/downloads/KOBU%20Client%20Update.INF");
        QCOMPARE(info.Status, 200);
        const KOBUUpdate::TReadResult read = KOBUUpdate::ReadSigned(info.Body, publicKey());
        QCOMPARE(read.Verdict, KOBUUpdate::TVerdict::Valid);
        QCOMPARE(read.Description.Version, QStringLiteral("7.0"));
        QCOMPARE(read.Description.Package, QStringLiteral("kobu_7.0.0.0_amd64.deb"));
        QCOMPARE(read.Description.ReleaseNotes, QStringLiteral("Neu: alles"));
        QCOMPARE(read.Description.News, QStringLiteral("Neuigkeiten"));

        const THttpAnswer got = rawGet(runner.Port(), "/downloads/kobu_7.0.0.0_amd64.deb");
        QCOMPARE(got.Status, 200);
        QCOMPARE(got.Body, packageBytes);
        // Ties the two downloads together: the signed description must fit the bytes that were
        // really served.
        QVERIFY(KOBUUpdate::MatchesPackage(read.Description, got.Body));
    }

    // A key pair of the script signs what the client verifies with its public half.
    void theKeyScriptMakesAUsablePair()
    {
        QTemporaryDir dir;
        // A name without an ending: the script adds .pem for the private and .pub for the public
        // half.
        const QString name = dir.filePath(QStringLiteral("key"));
        QProcess script;
        script.start(QStringLiteral(KOBU_SOURCE_DIR "/scripts/make-update-key.sh"), {name});
        QVERIFY(script.waitForFinished(30000));
        QCOMPARE(script.exitCode(), 0);
        QFile pem(name + QStringLiteral(".pem")), pub(name + QStringLiteral(".pub"));
        QVERIFY(pem.open(QIODevice::ReadOnly) && pub.open(QIODevice::ReadOnly));
        // The mask leaves just the read bits of group and others, and both must be off for the
        // private key.
        QCOMPARE(pem.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        KOBUUpdate::TDescription d;
        d.Version = QStringLiteral("3.0");
        d.Package = QStringLiteral("kobu.deb");
        d.Size = 1;
        d.Sha256 = QCryptographicHash::hash("x", QCryptographicHash::Sha256);
        // Only the signature matters here, so the description is a minimal one for a package of
        // the single byte "x".
        const std::optional<QByteArray> text = KOBUUpdate::WriteSigned(d, pem.readAll(), nullptr);
        QVERIFY(text);
        const std::optional<QByteArray> key =
            KOBUUpdate::DecodePublicKey(QString::fromLatin1(pub.readAll()));
        QVERIFY(key);
        QCOMPARE(KOBUUpdate::ReadSigned(*text, *key).Verdict, KOBUUpdate::TVerdict::Valid);
        // The same text under the demo key must fail, which shows that the verdict depends on the
        // key.
        QCOMPARE(KOBUUpdate::ReadSigned(*text, publicKey()).Verdict,
                 KOBUUpdate::TVerdict::BadSignature);
        // It never overwrites a key.
        script.start(QStringLiteral(KOBU_SOURCE_DIR "/scripts/make-update-key.sh"), {name});
        QVERIFY(script.waitForFinished(30000));
        QCOMPARE(script.exitCode(), 1);
    }

    // Only files directly in the folder, as it lists them, are ever served.
    void nothingElseIsServed_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("unknown file") << QByteArray("/downloads/kobu_1.deb");
        QTest::newRow("parent folder") << QByteArray("/downloads/../secret.txt");
        // Decodes to "../secret.txt", so a check made only on the undecoded path would miss it.
        QTest::newRow("parent, encoded") << QByteArray("/downloads/%2e%2e%2fsecret.txt");
        QTest::newRow("absolute, encoded") << QByteArray("/downloads/%2Ftmp%2Fsecret.txt");
        QTest::newRow("sub folder") << QByteArray("/downloads/sub/inner.txt");
        // The encoded slash hides the sub folder in what looks like one plain file name.
        QTest::newRow("sub folder, encoded") << QByteArray("/downloads/sub%2Finner.txt");
        QTest::newRow("the folder itself") << QByteArray("/downloads/");
        QTest::newRow("dot") << QByteArray("/downloads/.");
        QTest::newRow("hidden file") << QByteArray("/downloads/.hidden");
        QTest::newRow("link to a file outside") << QByteArray("/downloads/link.txt");
        // served.txt does exist, so this row demands that the case of the name matches.
        QTest::newRow("another case") << QByteArray("/downloads/SERVED.TXT");
    }

    void nothingElseIsServed()
    {
        QFETCH(QByteArray, path);
        QTemporaryDir dir;
        const QString downloads = dir.filePath(QStringLiteral("downloads"));
        QVERIFY(QDir().mkpath(downloads + QStringLiteral("/sub")));
        // What must stay hidden holds "geheim" and the one public file "frei", so a leak can be
        // told from the body.
        QVERIFY(writeFile(dir.filePath(QStringLiteral("secret.txt")), "geheim"));
        QVERIFY(writeFile(downloads + QStringLiteral("/served.txt"), "frei"));
        QVERIFY(writeFile(downloads + QStringLiteral("/.hidden"), "geheim"));
        QVERIFY(writeFile(downloads + QStringLiteral("/sub/inner.txt"), "geheim"));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("secret.txt")),
                            downloads + QStringLiteral("/link.txt")));

        TSyncServerConfig config;
        config.DownloadFolder = downloads;
        TSyncServerRunner runner(config);
        QString error;
        QVERIFY2(runner.Start(0, &error), qPrintable(error));
        // The counter-check: without it a server that serves nothing at all would pass each row.
        QCOMPARE(rawGet(runner.Port(), "/downloads/served.txt").Body, QByteArray("frei"));
        const THttpAnswer answer = rawGet(runner.Port(), path);
        QCOMPARE(answer.Status, 404);
        QVERIFY(!answer.Body.contains("geheim"));
    }

    void publishingRefusesWhatTheClientWouldRefuse_data()
    {
        QTest::addColumn<QString>("packageName");
        QTest::addColumn<QByteArray>("description");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        // A description that is accepted as such; the rows using it go wrong in the package name
        // or the key instead.
        const QByteArray good = R"({"version":"7.0","releaseNotes":"x","news":""})";
        const QString key = QStringLiteral("demo-update-key.pem");
        QTest::newRow("blank in the package name")
            << "kobu 7.deb" << good << key << "may hold only letters";
        QTest::newRow("no version")
            << "kobu.deb" << QByteArray(R"({"releaseNotes":"x"})") << key << "invalid version";
        QTest::newRow("description no JSON")
            << "kobu.deb" << QByteArray("Version=7") << key << "no JSON object";
        QTest::newRow("public key instead of the private")
            << "kobu.deb" << good << "demo-update-key.pub"
            << "no Ed25519 private key";
        QTest::newRow("no key") << "kobu.deb" << good << ""
                                << "usage:";
    }

    void publishingRefusesWhatTheClientWouldRefuse()
    {
        QFETCH(QString, packageName);
        QFETCH(QByteArray, description);
        QFETCH(QString, key);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString downloads = dir.filePath(QStringLiteral("downloads"));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("update.json")), description));
        QVERIFY(writeFile(dir.filePath(packageName), "paket"));
        QStringList args{QStringLiteral("publish-update"),
                         dir.filePath(QStringLiteral("update.json")), dir.filePath(packageName),
                         QStringLiteral("--downloads"), downloads};
        // An empty key stands for leaving out the option altogether, which must bring up the usage
        // text.
        if (!key.isEmpty())
            args << QStringLiteral("--key") << kKeyFolder + QLatin1Char('/') + key;
        QString output;
        // Refusals end with exit code 2, and the message must name the reason, so that a row
        // cannot pass through some other error.
        QCOMPARE(TKOBUServerProcess::Run(kProgram, args, {}, &output), 2);
        QVERIFY2(output.contains(message), qPrintable(output));
        // Nothing half-published.
        QVERIFY(!QFile::exists(downloads + QLatin1Char('/') + KOBUUpdate::DescriptionFileName()));
        // The package is looked for as well, since a copy left behind without its description
        // would also be half an update.
        QVERIFY(!QFile::exists(downloads + QLatin1Char('/') + packageName));
    }
};

// Sockets and processes need an application object but no display, so the variant without a GUI is
// enough.
QTEST_GUILESS_MAIN(TestServerDownloads)
#include "tst_server_downloads.moc"
