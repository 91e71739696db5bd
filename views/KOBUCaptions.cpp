#include "KOBUCaptions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QStyle>
#include <QTextDocumentFragment>

void KOBUCaptions::SetMiniHTMLCaption(QAbstractButton *aButton, const QString &aHtml)
{
    QFont font = aButton->font();
    // The last size the markup names applies (the innermost tag).
    static const QRegularExpression size(QStringLiteral("size\\s*=\\s*\"?(\\d+)\"?"),
                                         QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatchIterator it = size.globalMatch(aHtml);
    int pixels = 0;
    while (it.hasNext())
        pixels = it.next().captured(1).toInt();
    if (pixels > 0)
        font.setPixelSize(pixels);
    static const QRegularExpression bold(QStringLiteral("<\\s*(b|strong)\\s*>"),
                                         QRegularExpression::CaseInsensitiveOption);
    font.setBold(bold.match(aHtml).hasMatch());
    aButton->setFont(font);
    aButton->setText(QTextDocumentFragment::fromHtml(aHtml).toPlainText().trimmed());
}

namespace {

// A plus or minus sign drawn in aColor, for the pictures the style has no icon for.
QIcon signIcon(bool aPlus, const QColor &aColor)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(aColor, 6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(6, 16, 26, 16);
    if (aPlus)
        painter.drawLine(16, 6, 16, 26);
    return QIcon(pixmap);
}

} // namespace

QIcon KOBUCaptions::PictureIcon(const QString &aPictureName)
{
    if (aPictureName.compare(QLatin1String("Plus.png"), Qt::CaseInsensitive) == 0)
        return signIcon(true, QColor(0x2E, 0x8B, 0x57));
    if (aPictureName.compare(QLatin1String("Minus.png"), Qt::CaseInsensitive) == 0)
        return signIcon(false, QColor(0x2E, 0x8B, 0x57));
    if (aPictureName.compare(QLatin1String("MinusRed.png"), Qt::CaseInsensitive) == 0)
        return signIcon(false, QColor(0xE0, 0x00, 0x00));
    static const struct
    {
        const char *name;
        QStyle::StandardPixmap pixmap;
    } pictures[] = {
        {"Arrow2 Down.png", QStyle::SP_ArrowDown},
        {"Folder.png", QStyle::SP_DirIcon},
    };
    QStyle::StandardPixmap pixmap = QStyle::SP_FileIcon;
    for (const auto &p : pictures) {
        if (aPictureName.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0)
            pixmap = p.pixmap;
    }
    return QApplication::style()->standardIcon(pixmap);
}
