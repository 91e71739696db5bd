#include "KOBUCaptions.h"

#include <QAbstractButton>
#include <QApplication>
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

QIcon KOBUCaptions::PictureIcon(const QString &aPictureName)
{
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
