#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// The engine's stored texts (values, parameter lists, token instances) read as a light
// tree with QXmlStreamReader, bounded in depth.
//
// Two things set this apart from reading with QXmlStreamReader alone:
//  - Character references to characters that XML does not allow ("&#1;", which
//    EscapeXMLText writes for control characters) are accepted. In element content
//    they read back as the character; in attribute values as a TAB.
//  - Every element keeps its content exactly as it stands in the text (`Inner`), so
//    markup nested in a value ("<a/><b>x</b>") comes back unchanged.

struct TKOBUXmlNode
{
    QString Name;
    QList<QPair<QString, QString>> Attributes; // decoded, in document order
    QString Inner;                             // the raw content between the tags
    QString Outer;                             // the raw element, tags included
    QList<TKOBUXmlNode> Children;

    bool HasAttribute(const QString &aName) const;
    QString Attribute(const QString &aName, const QString &aFallback = QString()) const;
    // The content with its references decoded (XmlDecodeText of Inner).
    QString Text() const;
};

// The default bound of element nesting.
inline constexpr int KOBUXmlMaxDepth = 32;

// The elements of a text that holds a sequence of elements (text between them is
// ignored). Nothing, with a reason in `aError`, when the text is not well-formed, holds
// a document type declaration (no entities of its own) or nests deeper than aMaxDepth.
std::optional<QList<TKOBUXmlNode>>
ReadXmlElements(const QString &aXml, int aMaxDepth = KOBUXmlMaxDepth, QString *aError = nullptr);

// Raw XML content decoded: "&lt;", "&gt;", "&amp;", "&quot;", "&apos;" and decimal or
// hexadecimal character references (any code point; a reference that stands for no
// character stays as it is). Everything else is kept.
QString XmlDecodeText(const QString &aRaw);
