/*
 * Writes a QTextDocument as a small HTML subset. DocumentToCompactHTML walks the blocks in order
 * and wraps each one as a paragraph or list item, opening and closing list tags as the blocks move
 * from one QTextList to another. blockContent turns the fragments of a block into text with bold,
 * italic and underline tags, and escaped replaces the characters that need an entity or a tag.
 * Other formatting, such as fonts, colours and alignment, is dropped.
 */
#include "KOBUHtmlText.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>

namespace {

// The result is placed between tags and not inside attributes, so quotation marks stay as they
// are.
QString escaped(const QString &aText)
{
    QString out;
    out.reserve(aText.size());
    for (const QChar c : aText) {
        switch (c.unicode()) {
        case u'&':
            out += QStringLiteral("&amp;");
            break;
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'>':
            out += QStringLiteral("&gt;");
            break;
        case 0x2028: // line separator: a line break inside the paragraph
            out += QStringLiteral("<br>");
            break;
        case 0x00A0:
            out += QStringLiteral("&nbsp;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString blockContent(const QTextBlock &aBlock)
{
    QString out;
    for (auto it = aBlock.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const QTextCharFormat f = fragment.charFormat();
        QString open, close;
        // Weights below QFont::Bold, such as DemiBold, are written as normal text.
        if (f.fontWeight() >= QFont::Bold) {
            open += QStringLiteral("<b>");
            // Prepending closes the tags in reverse order of opening: bold italic text gives
            // <b><i>x</i></b>.
            close.prepend(QStringLiteral("</b>"));
        }
        if (f.fontItalic()) {
            open += QStringLiteral("<i>");
            close.prepend(QStringLiteral("</i>"));
        }
        if (f.fontUnderline()) {
            open += QStringLiteral("<u>");
            close.prepend(QStringLiteral("</u>"));
        }
        out += open + escaped(fragment.text()) + close;
    }
    return out;
}

// Styles not listed here, such as disc, circle and square, become <ul>.
bool isOrdered(const QTextList *aList)
{
    const QTextListFormat::Style style = aList->format().style();
    return style == QTextListFormat::ListDecimal || style == QTextListFormat::ListLowerAlpha ||
           style == QTextListFormat::ListUpperAlpha || style == QTextListFormat::ListLowerRoman ||
           style == QTextListFormat::ListUpperRoman;
}

} // namespace

QString DocumentToCompactHTML(const QTextDocument &aDocument)
{
    QString out;
    const QTextList *openList = nullptr;
    // A QTextDocument has at least one block, so an empty document gives <p></p>.
    for (QTextBlock block = aDocument.begin(); block.isValid(); block = block.next()) {
        const QTextList *list = block.textList();
        // Lists are told apart by their QTextList object, so two adjacent lists of the same style
        // still get separate tags.
        if (openList && list != openList) {
            out += isOrdered(openList) ? QStringLiteral("</ol>") : QStringLiteral("</ul>");
            openList = nullptr;
        }
        if (list) {
            if (list != openList) {
                out += isOrdered(list) ? QStringLiteral("<ol>") : QStringLiteral("<ul>");
                openList = list;
            }
            out += QStringLiteral("<li>") + blockContent(block) + QStringLiteral("</li>");
        } else {
            out += QStringLiteral("<p>") + blockContent(block) + QStringLiteral("</p>");
        }
    }
    // A list that runs to the last block has no following block to close it in the loop.
    if (openList)
        out += isOrdered(openList) ? QStringLiteral("</ol>") : QStringLiteral("</ul>");
    return out;
}
