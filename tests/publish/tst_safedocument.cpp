/*
 * Checks that a text document shows images embedded in its HTML but loads nothing from files,
 * resources, network or devices. A red test image makes a load visible: the document is painted on
 * a white canvas and searched for red pixels. The document's count of refused resources is the
 * second witness.
 */
#include "KOBUSafeTextDocument.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

QByteArray Encoded(const QImage &aImage, const char *aFormat)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    aImage.save(&buffer, aFormat);
    return bytes;
}

QImage RedImage(int aWidth, int aHeight)
{
    QImage image(aWidth, aHeight, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

// Whether the laid-out document shows any red pixel.
bool ShowsRed(QTextDocument &aDocument)
{
    // Pure red on white survives only from the image, so one exact match is enough.
    QImage canvas(400, 300, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    aDocument.drawContents(&painter);
    painter.end();
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (canvas.pixel(x, y) == QColor(Qt::red).rgb())
                return true;
    return false;
}

} // namespace

class TestSafeDocument : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Filled in initTestCase, which Qt Test runs before the data functions that put the path into
    // their rows.
    QString redFile;

private slots:
    void initTestCase()
    {
        redFile = dir.filePath(QStringLiteral("red.png"));
        QVERIFY(RedImage(40, 30).save(redFile));
    }

    void outsideResourcesAreNotLoaded_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("absolute path") << redFile;
        QTest::newRow("file url") << QUrl::fromLocalFile(redFile).toString();
        QTest::newRow("relative path") << QStringLiteral("red.png");
        QTest::newRow("qrc") << QStringLiteral(
            "qrc:/qt-project.org/qmessagebox/images/qtlogo-64.png");
        QTest::newRow("http") << QStringLiteral("http://127.0.0.1:9/red.png");
        QTest::newRow("device") << QStringLiteral("/dev/zero");
    }
    void outsideResourcesAreNotLoaded()
    {
        QFETCH(QString, source);
        TKOBUSafeTextDocument document;
        // Makes the relative name point at the existing red file, so that row fails if relative
        // names are resolved and loaded.
        document.setBaseUrl(QUrl::fromLocalFile(dir.path() + u'/'));
        document.setHtml(QStringLiteral("<p>a<img src=\"") + source +
                         QStringLiteral("\">b</p><link rel=\"stylesheet\" href=\"") + source +
                         QStringLiteral("\">"));
        QVERIFY(!ShowsRed(document));
        const QImage image =
            document.resource(QTextDocument::ImageResource, QUrl(source)).value<QImage>();
        // A refused image is answered with a 1 x 1 placeholder, easily told from the 40 x 30 file.
        QCOMPARE(image.size(), QSize(1, 1));
        // At least one, because the image and the style sheet link both name the source.
        QVERIFY(document.RefusedResources() >= 1);
    }

    void smallDataImageIsShown()
    {
        const QByteArray png = Encoded(RedImage(40, 30), "PNG");
        TKOBUSafeTextDocument document;
        document.setHtml(QStringLiteral("<img src=\"data:image/png;base64,") +
                         QString::fromLatin1(png.toBase64()) + QStringLiteral("\">"));
        QVERIFY(ShowsRed(document));
        QCOMPARE(document.RefusedResources(), 0);
    }

    void largeDataImageIsDropped()
    {
        const QByteArray bmp = Encoded(RedImage(1024, 720), "BMP");
        // Even at three bytes a pixel, 1024 x 720 gives 2,211,840 bytes, just above the 2,097,152
        // tested here.
        QVERIFY(bmp.size() > 2 * 1024 * 1024);
        TKOBUSafeTextDocument document;
        document.setHtml(QStringLiteral("<img src=\"data:image/bmp;base64,") +
                         QString::fromLatin1(bmp.toBase64()) + QStringLiteral("\">"));
        QVERIFY(!ShowsRed(document));
        QVERIFY(document.RefusedResources() >= 1);
    }
};

QTEST_MAIN(TestSafeDocument)
#include "tst_safedocument.moc"
