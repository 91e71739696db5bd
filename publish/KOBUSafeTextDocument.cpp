#include "KOBUSafeTextDocument.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QUrl>

namespace {

// An empty image in place of one that is not loaded.
QImage Placeholder()
{
    QImage image(1, 1, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// The bytes of a "data:" URL ("data:[type][;base64],payload"); empty when it is none or
// holds more than aMax bytes.
QByteArray DataUrlBytes(const QUrl &aUrl, qsizetype aMax)
{
    const QByteArray encoded = aUrl.toEncoded();
    const qsizetype comma = encoded.indexOf(',');
    if (!encoded.startsWith("data:") || comma < 0)
        return {};
    const QByteArray header = encoded.mid(5, comma - 5);
    const QByteArray payload = encoded.mid(comma + 1);
    if (header.endsWith(";base64")) {
        // Four characters carry three bytes: refuse before decoding.
        if (payload.size() / 4 * 3 > aMax + 3)
            return {};
        const auto decoded =
            QByteArray::fromBase64Encoding(QByteArray::fromPercentEncoding(payload));
        return decoded && decoded.decoded.size() <= aMax ? decoded.decoded : QByteArray();
    }
    if (payload.size() > aMax * 3)
        return {};
    const QByteArray decoded = QByteArray::fromPercentEncoding(payload);
    return decoded.size() <= aMax ? decoded : QByteArray();
}

} // namespace

TKOBUSafeTextDocument::TKOBUSafeTextDocument(QObject *parent)
    : QTextDocument(parent)
{}

QVariant TKOBUSafeTextDocument::loadResource(int type, const QUrl &name)
{
    if (type == QTextDocument::ImageResource && name.scheme() == u"data") {
        QByteArray bytes = DataUrlBytes(name, MaxDataImageBytes);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QSize size = reader.size();
        if (!bytes.isEmpty() && size.isValid() &&
            qint64(size.width()) * size.height() <= MaxDataImagePixels) {
            const QImage image = reader.read();
            if (!image.isNull())
                return image;
        }
    }
    ++fRefused;
    if (type == QTextDocument::ImageResource)
        return Placeholder();
    // Style sheets and anything else: an empty text.
    return QByteArray();
}
