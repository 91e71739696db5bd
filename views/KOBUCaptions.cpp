/*
 * Turns short HTML captions and picture names into the font, text and icon of buttons. SideButton
 * is the meeting point: it creates the button, gets its icon from PictureIcon and hands the
 * caption to SetMiniHTMLCaption. PictureIcon either has one of the painters in the unnamed
 * namespace draw on a transparent 32 x 32 pixmap or asks the application's style for an icon, so a
 * QApplication must be running. Between calls only the compiled patterns and the name table are
 * kept.
 */
#include "KOBUCaptions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTextDocumentFragment>

#include <cmath>
#include <numbers>

void KOBUCaptions::SetMiniHTMLCaption(QAbstractButton *aButton, const QString &aHtml)
{
    QFont font = aButton->font();
    // The last size the markup names applies (the innermost tag).
    static const QRegularExpression size(QStringLiteral("size\\s*=\\s*\"?(\\d+)\"?"),
                                         QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatchIterator it = size.globalMatch(aHtml);
    // Stays 0 when no size is named. toInt also gives 0 for a number too large for an int, and the
    // button then keeps its size. Of size=10 followed by size=14, the 14 wins.
    int pixels = 0;
    while (it.hasNext())
        pixels = it.next().captured(1).toInt();
    if (pixels > 0)
        font.setPixelSize(pixels);
    static const QRegularExpression bold(QStringLiteral("<\\s*(b|strong)\\s*>"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Set in both directions: markup without a bare b or strong tag turns a formerly bold button
    // back to normal weight.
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
    // The strokes run from 6 to 26 and the round caps add 3 at each end, which keeps them inside
    // the 32 pixels.
    painter.drawLine(6, 16, 26, 16);
    if (aPlus)
        painter.drawLine(16, 6, 16, 26);
    return QIcon(pixmap);
}

// A five-pointed star in aColor with a dark outline.
QIcon starIcon(const QColor &aColor)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        // Ten corners 36 degrees apart, tips at radius 14 and notches at 6 in turn. As y grows
        // downwards, i = 0 at -90 degrees is the top tip at (16, 3).
        const double radius = i % 2 == 0 ? 14 : 6;
        const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        // The centre lies at y = 17 because the star reaches 14 up but only about 11.3 down.
        star << QPointF(16 + radius * std::cos(angle), 17 + radius * std::sin(angle));
    }
    painter.setPen(QPen(aColor.darker(160), 1.5));
    painter.setBrush(aColor);
    painter.drawPolygon(star);
    return QIcon(pixmap);
}

// An arrow up and an arrow down side by side.
QIcon upDownIcon(const QColor &aColor)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(aColor, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(10, 5, 10, 27);
    painter.drawPolyline(QPolygonF({QPointF(4, 11), QPointF(10, 5), QPointF(16, 11)}));
    painter.drawLine(22, 5, 22, 27);
    painter.drawPolyline(QPolygonF({QPointF(16, 21), QPointF(22, 27), QPointF(28, 21)}));
    return QIcon(pixmap);
}

// A pencil writing on a line, the pencil in aColor.
QIcon pencilIcon(const QColor &aColor)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 2));
    painter.drawLine(4, 29, 28, 29);
    // The ground line is drawn before this, as from here on coordinates are the pencil's own:
    // origin at (16, 15), turned 45 degrees clockwise. The tip at (0, 13) thus lands near (7, 24),
    // lower left and above the line.
    painter.translate(16, 15);
    painter.rotate(45);
    painter.setPen(QPen(aColor.darker(170), 1.2));
    painter.setBrush(aColor);
    painter.drawRect(QRectF(-3.5, -13, 7, 19));
    painter.setBrush(QColor(0xF0, 0xD0, 0xA0));
    painter.drawPolygon(QPolygonF({QPointF(-3.5, 6), QPointF(3.5, 6), QPointF(0, 13)}));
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
    if (aPictureName.compare(QLatin1String("Star.png"), Qt::CaseInsensitive) == 0)
        return starIcon(QColor(0xF0, 0xC0, 0x20));
    if (aPictureName.compare(QLatin1String("Direction Vert.png"), Qt::CaseInsensitive) == 0)
        return upDownIcon(QColor(0x20, 0x50, 0xA0));
    if (aPictureName.compare(QLatin1String("Write.png"), Qt::CaseInsensitive) == 0)
        return pencilIcon(QColor(0x30, 0x70, 0xC0));
    if (aPictureName.compare(QLatin1String("Write2.png"), Qt::CaseInsensitive) == 0)
        return pencilIcon(QColor(0xE0, 0x80, 0x20));
    // Names the painters above did not take. The table is searched without regard to case, and a
    // name missing here too keeps SP_FileIcon.
    static const struct
    {
        const char *name;
        QStyle::StandardPixmap pixmap;
    } pictures[] = {
        {"Arrow2 Down.png", QStyle::SP_ArrowDown},
        {"Folder.png", QStyle::SP_DirIcon},
        {"Arrow1 Up.png", QStyle::SP_ArrowUp},
        {"Arrow1 Down.png", QStyle::SP_ArrowDown},
        {"Go In.png", QStyle::SP_ArrowForward},
        {"Dots Down.png", QStyle::SP_FileDialogListView},
        {"Document2.png", QStyle::SP_FileDialogContentsView},
    };
    QStyle::StandardPixmap pixmap = QStyle::SP_FileIcon;
    for (const auto &p : pictures) {
        if (aPictureName.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0)
            pixmap = p.pixmap;
    }
    return QApplication::style()->standardIcon(pixmap);
}

QPushButton *KOBUCaptions::SideButton(const QString &aName, const QString &aCaption,
                                      const QString &aPicture, QWidget *aParent)
{
    // A parent takes over the button's deletion; with a null parent that is left to the caller.
    auto *button = new QPushButton(aParent);
    button->setObjectName(aName);
    button->setIcon(PictureIcon(aPicture));
    button->setIconSize(QSize(24, 24));
    button->setFixedHeight(40);
    SetMiniHTMLCaption(button, aCaption);
    return button;
}
