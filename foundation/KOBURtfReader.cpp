/*
 * Reads RTF in one forward pass into a flat list of elements: text runs, tabs, breaks, list marks
 * and pictures. Read() dispatches on braces, backslashes and plain characters; text of one look
 * gathers in `run`, which is flushed before another element is added so that the order holds.
 * Braces save and restore the formatting, and stored group depths tell which closing brace ends a
 * skipped or captured group. Font names are looked up when an element is made, so the font table
 * must come before the text that uses it. RtfToPlainText reduces the same list to text.
 */
#include "KOBURtfReader.h"

#include "KOBUText.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>

namespace {

// Character and paragraph formatting; saved and restored with the groups.
struct TFormat
{
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    // -1 stands for no font chosen, which gives an empty font name.
    int Font = -1;
    // Sizes count in half points, so 24 is 12 pt.
    int HalfPoints = 24;
    TKOBURtfAlignment Alignment = TKOBURtfAlignment::Left;
    int ReplacementChars = 1; // "\ucN"

    // ReplacementChars is left out because it only steers the parsing; comparing it would split
    // text runs that look the same.
    bool SameLook(const TFormat &o) const
    {
        return Bold == o.Bold && Italic == o.Italic && Underline == o.Underline &&
               StrikeOut == o.StrikeOut && Font == o.Font && HalfPoints == o.HalfPoints &&
               Alignment == o.Alignment;
    }
};

// Destinations whose content is not part of the visible text.
const QSet<QString> &SkippedDestinations()
{
    // Consulted only for the first control word of a group; the same word later in a group skips
    // nothing.
    static const QSet<QString> names = {
        QStringLiteral("colortbl"),
        QStringLiteral("stylesheet"),
        QStringLiteral("info"),
        QStringLiteral("header"),
        QStringLiteral("headerl"),
        QStringLiteral("headerr"),
        QStringLiteral("headerf"),
        QStringLiteral("footer"),
        QStringLiteral("footerl"),
        QStringLiteral("footerr"),
        QStringLiteral("footerf"),
        QStringLiteral("footnote"),
        QStringLiteral("object"),
        QStringLiteral("objdata"),
        QStringLiteral("nonshppict"),
        QStringLiteral("listtable"),
        QStringLiteral("listoverridetable"),
        QStringLiteral("revtbl"),
        QStringLiteral("rsidtbl"),
        QStringLiteral("filetbl"),
        QStringLiteral("generator"),
        QStringLiteral("xmlnstbl"),
        QStringLiteral("themedata"),
        QStringLiteral("datastore"),
        QStringLiteral("latentstyles"),
        QStringLiteral("fldinst"),
        QStringLiteral("pn"),
        QStringLiteral("comment"),
        QStringLiteral("annotation"),
        QStringLiteral("atnid"),
        QStringLiteral("atnauthor"),
        QStringLiteral("private"),
        QStringLiteral("userprops"),
        QStringLiteral("docvar"),
        QStringLiteral("xe"),
        QStringLiteral("tc"),
        QStringLiteral("txe"),
        QStringLiteral("bkmkstart"),
        QStringLiteral("bkmkend"),
        QStringLiteral("shpinst"),
    };
    return names;
}

// Serves for a single Read(). It keeps only a reference to the text, which must outlive the
// reader.
class TRtfReader
{
public:
    explicit TRtfReader(const QString &aRtf)
        : in(aRtf)
    {}

    QList<TKOBURtfElement> Read()
    {
        while (pos < in.size()) {
            const QChar c = in[pos++];
            if (c == u'{')
                openGroup();
            else if (c == u'}')
                closeGroup();
            else if (c == u'\\')
                readControl();
            else
                character(c);
        }
        // Input may stop without a final paragraph end or with groups still open; the pending text
        // and an open list are completed here.
        flushRun();
        if (inList)
            push(TKOBURtfElementKind::ListEnd);
        return out;
    }

private:
    enum class TCapture { None, FontTable, ListText };

    bool skipping() const { return skipDepth > 0; }

    void openGroup()
    {
        ++depth;
        // The sizes of `saved` and `unstacked` together always equal `depth`. Deeply nested input
        // thus costs bounded memory, while the braces still pair up.
        if (saved.size() < KOBURtfMaxGroupDepth)
            saved.append(format);
        else
            ++unstacked;
        // Stays true until the first control word or character, so that only the word opening a
        // group can make it a destination.
        groupStart = true;
        starred = false;
        pendingSkip = 0;
    }

    void closeGroup()
    {
        if (depth == 0)
            return; // a brace that closes nothing
        // Compared before `depth` goes down, because skipDepth holds the depth inside the skipped
        // group.
        if (skipDepth == depth)
            skipDepth = 0;
        // Runs before the formatting is restored, so a list item takes the format of its own
        // list-text group. A group nested in the font table ends one entry, even when its name
        // lacks the closing ";".
        if (capture != TCapture::None && captureDepth == depth)
            endCapture();
        else if (capture == TCapture::FontTable)
            storeFontName();
        // The innermost groups are the unsaved ones, so they are used up first. With none left,
        // `saved` holds at least one entry because `depth` is above 0.
        if (unstacked > 0)
            --unstacked;
        else
            format = saved.takeLast();
        --depth;
        groupStart = false;
        pendingSkip = 0;
    }

    void readControl()
    {
        if (pos >= in.size())
            return;
        const QChar c = in[pos];
        if (isLetter(c)) {
            readControlWord();
            return;
        }
        ++pos;
        // "\'e4" gives 14 * 16 + 4 = 228, which is then mapped through code page 1252. At a
        // character that is no hex digit the escape is dropped, and that character is read again
        // as ordinary input.
        if (c == u'\'') {
            int byte = 0;
            for (int k = 0; k < 2; ++k) {
                const int digit = pos < in.size() ? hexValue(in[pos]) : -1;
                if (digit < 0)
                    return;
                byte = byte * 16 + digit;
                ++pos;
            }
            groupStart = false;
            character(KOBUText::Cp1252ToChar(uchar(byte)), true);
        } else if (c == u'*') {
            // groupStart is left set, so the word after "\*" still counts as the first of the
            // group.
            if (groupStart)
                starred = true;
        } else if (c == u'\\' || c == u'{' || c == u'}') {
            groupStart = false;
            character(c, true);
        } else if (c == u'~') {
            groupStart = false;
            character(QChar(0x00A0), true);
        } else if (c == u'_') {
            groupStart = false;
            character(QChar(0x2011), true);
        } else if (c == u'\r' || c == u'\n') {
            // A backslash before a line break acts like "\par". With CR LF the CR ends the
            // paragraph and character() drops the LF.
            groupStart = false;
            if (!skipping() && !consumeSkip())
                paragraphEnd();
        } else {
            groupStart = false; // "\-" and other symbols: nothing visible
        }
    }

    void readControlWord()
    {
        const qsizetype start = pos;
        while (pos < in.size() && isLetter(in[pos]))
            ++pos;
        // An overlong word is consumed in full but gets an empty name, which matches no known
        // word.
        const QString word = pos - start <= 32 ? in.mid(start, pos - start) : QString();
        bool hasParam = false;
        qint64 param = 0;
        bool negative = false;
        // A minus belongs to the word only when a digit follows; otherwise it stays in the input
        // as text.
        if (pos + 1 < in.size() && in[pos] == u'-' && isDigit(in[pos + 1])) {
            negative = true;
            ++pos;
        }
        while (pos < in.size() && isDigit(in[pos])) {
            hasParam = true;
            // Accumulation stops once the number exceeds 32 bits, so param cannot overflow however
            // many digits follow. They are still consumed, and the value is clamped below.
            if (param <= std::numeric_limits<qint32>::max())
                param = param * 10 + (in[pos].unicode() - u'0');
            ++pos;
        }
        // A single blank ends the control word and is part of it; a second one is text.
        if (pos < in.size() && in[pos] == u' ')
            ++pos;
        if (negative)
            param = -param;
        const int value = int(std::clamp<qint64>(param, std::numeric_limits<qint32>::min(),
                                                 std::numeric_limits<qint32>::max()));
        const bool atGroupStart = groupStart;
        groupStart = false;

        // Handled before the check for skipping, because the raw data may hold braces that would
        // upset the group count even inside a skipped group. The clamp covers a negative length
        // and one beyond the end of the input.
        if (word == u"bin") {
            const qsizetype n = std::clamp<qsizetype>(value, 0, in.size() - pos);
            pos += n;
            return;
        }
        if (skipping())
            return;
        if (atGroupStart && startDestination(word, starred))
            return;
        if (consumeSkip())
            return;
        controlWord(word, hasParam, value);
    }

    // A control word that opens a group: true when it made the group a destination
    // that is skipped or captured.
    bool startDestination(const QString &word, bool isStarred)
    {
        // The destinations that are read come before the test for "\*", since a starred group
        // would otherwise be skipped as a whole.
        if (word == u"fonttbl") {
            beginCapture(TCapture::FontTable);
            return true;
        }
        if (word == u"pntext" || word == u"listtext") {
            beginCapture(TCapture::ListText);
            return true;
        }
        if (word == u"pict") {
            // Inside a captured destination the picture is not reported, but its data is skipped
            // all the same.
            if (capture == TCapture::None) {
                contentStarts();
                push(TKOBURtfElementKind::Picture);
            }
            skipDepth = depth;
            return true;
        }
        // Its counterpart "nonshppict" is on the skip list, so a picture stored in both forms is
        // reported once.
        if (word == u"shppict")
            return false; // the picture inside it is read
        if (isStarred || SkippedDestinations().contains(word)) {
            skipDepth = depth;
            return true;
        }
        return false;
    }

    void controlWord(const QString &word, bool hasParam, int value)
    {
        // "\b" and "\b1" switch on, "\b0" switches off.
        const bool on = !hasParam || value != 0;
        if (word == u"par") {
            paragraphEnd();
        } else if (word == u"line") {
            contentStarts();
            push(TKOBURtfElementKind::LineBreak);
        } else if (word == u"tab") {
            if (capture == TCapture::ListText)
                captured += u'\t';
            else if (capture == TCapture::None) {
                contentStarts();
                push(TKOBURtfElementKind::Tab);
            }
        } else if (word == u"u") {
            // The parameter is a signed 16-bit number: -4051 stands for 61485, or U+F02D. A
            // character beyond 16 bits arrives as two such words, one for each surrogate.
            const int code = value < 0 ? value + 65536 : value;
            if (code >= 0 && code <= 0xFFFF)
                character(QChar(char16_t(code)));
            // Set after character(), which would otherwise drop the character itself as a
            // replacement.
            pendingSkip = format.ReplacementChars;
        } else if (word == u"uc") {
            format.ReplacementChars = qBound(0, value, 16);
        } else if (word == u"b") {
            format.Bold = on;
        } else if (word == u"i") {
            format.Italic = on;
        } else if (word == u"ul" || word == u"uld" || word == u"uldb" || word == u"ulw" ||
                   word == u"uldash" || word == u"ulwave" || word == u"ulth") {
            format.Underline = on;
        } else if (word == u"ulnone") {
            format.Underline = false;
        } else if (word == u"strike" || word == u"striked") {
            format.StrikeOut = on;
        } else if (word == u"plain") {
            const TFormat plain;
            format.Bold = plain.Bold;
            format.Italic = plain.Italic;
            format.Underline = plain.Underline;
            format.StrikeOut = plain.StrikeOut;
            format.Font = defaultFont;
            format.HalfPoints = plain.HalfPoints;
        } else if (word == u"f") {
            // In the font table "\fN" gives the number of the entry being defined, elsewhere it
            // selects a font.
            if (capture == TCapture::FontTable)
                tableFont = value;
            else
                format.Font = value;
        } else if (word == u"deff") {
            // Also applied at once, so that text before the first "\f" has the default font.
            defaultFont = value;
            format.Font = value;
        } else if (word == u"fs") {
            // A missing, zero or negative size leaves the current one unchanged.
            if (hasParam && value > 0)
                format.HalfPoints = qMin(value, 3276);
        } else if (word == u"pard") {
            format.Alignment = TKOBURtfAlignment::Left;
        } else if (word == u"ql") {
            format.Alignment = TKOBURtfAlignment::Left;
        } else if (word == u"qc") {
            format.Alignment = TKOBURtfAlignment::Center;
        } else if (word == u"qr") {
            format.Alignment = TKOBURtfAlignment::Right;
        } else if (word == u"qj") {
            format.Alignment = TKOBURtfAlignment::Justify;
        } else if (word == u"emdash") {
            character(QChar(0x2014));
        } else if (word == u"endash") {
            character(QChar(0x2013));
        } else if (word == u"bullet") {
            character(QChar(0x2022));
        } else if (word == u"lquote") {
            character(QChar(0x2018));
        } else if (word == u"rquote") {
            character(QChar(0x2019));
        } else if (word == u"ldblquote") {
            character(QChar(0x201C));
        } else if (word == u"rdblquote") {
            character(QChar(0x201D));
        }
    }

    // One character of text; `escaped` for "\'hh" and the escaped symbols, which
    // count as replacement characters after "\uN" just as plain ones do.
    void character(QChar c, bool escaped = false)
    {
        if (!escaped) {
            groupStart = false;
            // Line breaks in the source are no text. They return before consumeSkip() and so do
            // not use up a replacement character.
            if (c == u'\r' || c == u'\n')
                return;
        }
        if (skipping() || consumeSkip())
            return;
        if (capture == TCapture::FontTable) {
            if (c == u';')
                storeFontName();
            else
                fontName += c;
            return;
        }
        if (capture == TCapture::ListText) {
            captured += c;
            return;
        }
        if (c == u'\t') {
            contentStarts();
            push(TKOBURtfElementKind::Tab);
            return;
        }
        if (c.unicode() < 32)
            return;
        contentStarts();
        // The look is compared only when a visible character arrives, so formatting switched on
        // and off again without text between does not split the run.
        if (!run.isEmpty() && !runFormat.SameLook(format))
            flushRun();
        if (run.isEmpty())
            runFormat = format;
        run += c;
    }

    // A replacement character after "\uN" is dropped.
    bool consumeSkip()
    {
        if (pendingSkip <= 0)
            return false;
        --pendingSkip;
        return true;
    }

    void paragraphEnd()
    {
        if (capture != TCapture::None)
            return;
        // An empty paragraph counts as content too, so one without list text closes the list
        // before its own end mark.
        contentStarts();
        push(TKOBURtfElementKind::ParagraphEnd);
        itemParagraph = false;
    }

    // Something visible follows: a list ends before a paragraph that is no item.
    void contentStarts()
    {
        // "\par" leaves the list open; what follows decides. List text continues it, anything else
        // visible closes it. Two items give ListStart, ListItem, Text, ParagraphEnd, ListItem,
        // Text, ParagraphEnd, ListEnd.
        if (inList && !itemParagraph) {
            flushRun();
            inList = false;
            push(TKOBURtfElementKind::ListEnd);
        }
    }

    void beginCapture(TCapture aKind)
    {
        if (capture != TCapture::None) {
            skipDepth = depth; // nothing nests inside a captured destination
            return;
        }
        capture = aKind;
        // Tells closeGroup() which brace ends the capture.
        captureDepth = depth;
        captured.clear();
        fontName.clear();
    }

    void endCapture()
    {
        if (capture == TCapture::FontTable) {
            storeFontName();
        } else if (capture == TCapture::ListText) {
            flushRun();
            if (!inList) {
                inList = true;
                push(TKOBURtfElementKind::ListStart);
            }
            itemParagraph = true;
            TKOBURtfElement item = element(TKOBURtfElementKind::ListItem, format);
            // The tab after the label goes, so "1." and a tab become "1.".
            item.Text = QString(captured).remove(u'\t').trimmed();
            out.append(item);
        }
        capture = TCapture::None;
        captured.clear();
    }

    void storeFontName()
    {
        const QString name = fontName.trimmed();
        // The first definition of a font number wins. The second call for an entry, at its closing
        // brace after the ";", finds an empty name and stores nothing.
        if (!name.isEmpty() && tableFont >= 0 && !fonts.contains(tableFont))
            fonts.insert(tableFont, name);
        fontName.clear();
    }

    void flushRun()
    {
        if (run.isEmpty())
            return;
        // Uses runFormat, because `format` may already have moved on to the next text.
        TKOBURtfElement text = element(TKOBURtfElementKind::Text, runFormat);
        text.Text = run;
        out.append(text);
        run.clear();
    }

    void push(TKOBURtfElementKind aKind)
    {
        flushRun();
        out.append(element(aKind, format));
    }

    TKOBURtfElement element(TKOBURtfElementKind aKind, const TFormat &f) const
    {
        TKOBURtfElement e;
        e.Kind = aKind;
        e.Bold = f.Bold;
        e.Italic = f.Italic;
        e.Underline = f.Underline;
        e.StrikeOut = f.StrikeOut;
        e.FontName = fonts.value(f.Font);
        e.FontSize = f.HalfPoints / 2.0;
        e.Alignment = f.Alignment;
        return e;
    }

    static bool isLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
    static bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
    static int hexValue(QChar c)
    {
        if (isDigit(c))
            return c.unicode() - u'0';
        if (c >= u'a' && c <= u'f')
            return c.unicode() - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c.unicode() - u'A' + 10;
        return -1;
    }

    const QString &in;
    qsizetype pos = 0;

    TFormat format;
    QList<TFormat> saved; // formatting of the enclosing groups, at most the bound
    int depth = 0;        // open groups
    int unstacked = 0;    // open groups beyond the bound, not saved
    bool groupStart = false;
    bool starred = false;
    int skipDepth = 0; // the group being skipped; 0 = none
    int pendingSkip = 0;

    TCapture capture = TCapture::None;
    int captureDepth = 0;
    QString captured;
    QString fontName;
    int tableFont = -1;
    int defaultFont = -1;
    QHash<int, QString> fonts;

    bool inList = false;
    // Whether the current paragraph began with list text.
    bool itemParagraph = false;

    QString run;
    TFormat runFormat;
    QList<TKOBURtfElement> out;
};

} // namespace

QList<TKOBURtfElement> ReadRtfElements(const QString &aRtf)
{
    return TRtfReader(aRtf).Read();
}

QList<TKOBURtfElement> ReadRtfElements(const QByteArray &aRtf)
{
    // Must be a named variable: the reader refers to it until Read() returns.
    const QString text = KOBUText::FromCp1252(aRtf);
    return TRtfReader(text).Read();
}

QString RtfToPlainText(const QString &aRtf)
{
    QString out;
    for (const TKOBURtfElement &e : ReadRtfElements(aRtf)) {
        switch (e.Kind) {
        case TKOBURtfElementKind::Text:
            out += e.Text;
            break;
        case TKOBURtfElementKind::ParagraphEnd:
        case TKOBURtfElementKind::LineBreak:
            out += QStringLiteral("\r\n");
            break;
        case TKOBURtfElementKind::Tab:
            out += u'\t';
            break;
        case TKOBURtfElementKind::ListItem:
            // The label is followed by a tab; an item without a label adds nothing.
            if (!e.Text.isEmpty())
                out += e.Text + u'\t';
            break;
        case TKOBURtfElementKind::ListStart:
        case TKOBURtfElementKind::ListEnd:
        case TKOBURtfElementKind::Picture:
            break;
        }
    }
    return out;
}
