/*
 * Parses a text holding a series of XML elements into a tree of TKOBUXmlNode without losing the
 * raw source. ReadXmlElements lets QXmlStreamReader walk a copy made by Readable, wrapped in a
 * root element, and uses the reader's character offsets to cut Inner and Outer out of the
 * untouched input. This works only while the copy and the input have equal lengths and offsets.
 * Content is decoded later and on demand, when Text passes Inner to XmlDecodeText. ReferenceAt
 * serves both the copying and the decoding.
 */
#include "KOBUXmlNodes.h"

#include <QXmlStreamReader>

namespace {

// Also false for 0xFFFFFFFF, which ReferenceAt returns for oversized numbers, so Readable treats
// those like any other forbidden character.
bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// The code point of the character reference at `i` ("&#...;"), its length in `len`;
// nothing when no well-formed reference starts there.
std::optional<char32_t> ReferenceAt(const QString &s, qsizetype i, qsizetype &len)
{
    // The shortest reference, "&#1;", has four characters, so index i + 3 must exist; this also
    // covers the read of s[k] below.
    if (i + 3 >= s.size() || s[i] != u'&' || s[i + 1] != u'#')
        return std::nullopt;
    qsizetype k = i + 2;
    const bool hex = s[k] == u'x';
    if (hex)
        ++k;
    const qsizetype digitsStart = k;
    quint64 value = 0;
    // At most twelve digits keep the value well inside quint64. A longer run stops on a digit
    // instead of ";" and is rejected below.
    while (k < s.size() && k - digitsStart < 12) {
        const QChar c = s[k];
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c.unicode() - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            digit = c.unicode() - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            digit = c.unicode() - u'A' + 10;
        if (digit < 0)
            break;
        value = value * (hex ? 16 : 10) + quint64(digit);
        ++k;
    }
    if (k == digitsStart || k >= s.size() || s[k] != u';')
        return std::nullopt;
    len = k - i + 1;
    return value > 0x7FFFFFFF ? char32_t(0xFFFFFFFF) : char32_t(value);
}

// A copy of the text of the same length that QXmlStreamReader accepts where the
// original only breaks its character rules: references to characters XML does not
// allow become references to TAB ("&#1;" -> "&#9;", "&#x1F;" -> "&#x09;"), and such
// characters themselves become blanks. Offsets in the copy are offsets in the original.
QString Readable(const QString &s)
{
    QString out = s;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        if (c == u'&') {
            qsizetype len = 0;
            const auto ref = ReferenceAt(out, i, len);
            if (ref && !IsXmlChar(*ref)) {
                // For "&#x1F;" at i = 0, len is 6, digitsStart 3 and digits 2, so "1F" becomes
                // "09". The padding zeros keep the length; a shorter replacement would shift every
                // later offset.
                const qsizetype digitsStart = out[i + 2] == u'x' ? i + 3 : i + 2;
                const qsizetype digits = i + len - 1 - digitsStart;
                out.replace(digitsStart, digits, QString(digits - 1, u'0') + u'9');
            }
            if (ref)
                i += len - 1;
        } else if (c.isHighSurrogate() && i + 1 < out.size() && out[i + 1].isLowSurrogate()) {
            // A complete pair is one character above U+FFFF and stays; a lone half falls through
            // to the next branch and becomes a blank.
            ++i;
        } else if (!IsXmlChar(c.unicode()) || c.isSurrogate()) {
            out[i] = u' ';
        }
    }
    return out;
}

} // namespace

bool TKOBUXmlNode::HasAttribute(const QString &aName) const
{
    for (const auto &a : Attributes) {
        if (a.first == aName)
            return true;
    }
    return false;
}

QString TKOBUXmlNode::Attribute(const QString &aName, const QString &aFallback) const
{
    for (const auto &a : Attributes) {
        if (a.first == aName)
            return a.second;
    }
    return aFallback;
}

QString TKOBUXmlNode::Text() const
{
    return XmlDecodeText(Inner);
}

std::optional<QList<TKOBUXmlNode>> ReadXmlElements(const QString &aXml, int aMaxDepth,
                                                   QString *aError)
{
    static const QString open = QStringLiteral("<kobu-root>");
    // A document has exactly one root, so the wrapper lets the input hold several elements or
    // none. Its length is subtracted again wherever an offset is applied to aXml.
    const QString wrapped = open + Readable(aXml) + QStringLiteral("</kobu-root>");
    auto fail = [&](const QString &reason) -> std::optional<QList<TKOBUXmlNode>> {
        if (aError)
            *aError = reason;
        return std::nullopt;
    };

    QXmlStreamReader reader(wrapped);
    // The open elements; the first is the wrapper.
    QList<TKOBUXmlNode> stack;
    QList<qsizetype> contentStart;
    QList<qsizetype> tagStart;
    QList<TKOBUXmlNode> result;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::DTD)
            return fail(QStringLiteral("document type declaration not allowed"));
        if (token == QXmlStreamReader::StartElement) {
            // The wrapper is counted in the stack, so an element at depth d arrives with d entries
            // open. With aMaxDepth 32, depth 32 still passes and depth 33 fails.
            if (stack.size() > aMaxDepth)
                return fail(QStringLiteral("too deeply nested"));
            TKOBUXmlNode node;
            // name() leaves out a namespace prefix, while the attributes keep theirs through
            // qualifiedName().
            node.Name = reader.name().toString();
            for (const QXmlStreamAttribute &a : reader.attributes())
                node.Attributes.append({a.qualifiedName().toString(), a.value().toString()});
            stack.append(std::move(node));
            contentStart.append(reader.characterOffset());
            // No "<" can stand inside the start tag (not even in attribute values).
            tagStart.append(wrapped.lastIndexOf(u'<', reader.characterOffset() - 1));
        } else if (token == QXmlStreamReader::EndElement) {
            TKOBUXmlNode node = stack.takeLast();
            const qsizetype begin = contentStart.takeLast();
            const qsizetype outerBegin = tagStart.takeLast();
            const qsizetype end = reader.characterOffset();
            // A self-closing element ends where its content begins.
            const qsizetype innerEnd = end == begin ? begin : wrapped.lastIndexOf(u"</", end - 1);
            if (stack.isEmpty())
                break; // the wrapper
            // Without the wrapper's length, "<a>x</a>" has its content at 3, its end at 8 and the
            // last "</" at 4, so Inner is "x". Cutting from aXml rather than from the copy
            // preserves the references that Readable changed.
            node.Inner = aXml.mid(begin - open.size(), innerEnd - begin);
            node.Outer = aXml.mid(outerBegin - open.size(), end - outerBegin);
            if (stack.size() == 1)
                result.append(std::move(node));
            else
                stack.last().Children.append(std::move(node));
        }
    }
    // atEnd() is also true after a parse error, so malformed text leaves the loop normally and is
    // caught here; elements collected so far are dropped.
    if (reader.hasError())
        return fail(reader.errorString());
    return result;
}

// Decodes in a single pass and does not look at its own output again: "&amp;lt;" gives "&lt;", not
// "<".
QString XmlDecodeText(const QString &aRaw)
{
    if (!aRaw.contains(u'&'))
        return aRaw;
    QString out;
    out.reserve(aRaw.size());
    for (qsizetype i = 0; i < aRaw.size(); ++i) {
        const QChar c = aRaw[i];
        if (c != u'&') {
            out += c;
            continue;
        }
        qsizetype len = 0;
        if (const auto ref = ReferenceAt(aRaw, i, len)) {
            // Numbers above U+10FFFF and surrogate halves are no characters. They match no entity
            // below either, so the "&" is kept and the rest follows as plain text.
            if (*ref <= 0x10FFFF && !(*ref >= 0xD800 && *ref <= 0xDFFF)) {
                out += QString::fromUcs4(&*ref, 1);
                i += len - 1;
                continue;
            }
        }
        static const QList<QPair<QString, QChar>> entities = {
            {QStringLiteral("&lt;"), u'<'},    {QStringLiteral("&gt;"), u'>'},
            {QStringLiteral("&amp;"), u'&'},   {QStringLiteral("&quot;"), u'"'},
            {QStringLiteral("&apos;"), u'\''},
        };
        bool found = false;
        for (const auto &[name, ch] : entities) {
            if (QStringView(aRaw).sliced(i).startsWith(name)) {
                out += ch;
                i += name.size() - 1;
                found = true;
                break;
            }
        }
        if (!found)
            out += c;
    }
    return out;
}
