/*
 * Pure text helpers: splitting of separated lists, replacing, filling and shortening, numbers in
 * free text, mask matching, and escapes for XML, identifiers and control characters. The
 * quote-aware list functions get their cuts from one scanner, CountingSeparators, which works on a
 * masked copy of the same length, so its indexes hold for the unmasked text too. Field numbers and
 * reported field or character positions start at 1, while lookups in a string list start at 0 and
 * give -1 for no match. Decoding runs in several passes over the whole text, so the order of the
 * passes is part of the result. No state is kept between calls; the static tables are constant.
 */
#include "HvkBasicStringProcs.h"

#include "KOBUError.h"
#include "KOBUText.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

using namespace KOBUText;

namespace {

// Plain ASCII on purpose of the tag scan: an umlaut ends a tag name here, whereas IsLetterChar
// further down accepts it.
bool IsAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool IsAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// ---------------------------------------------------------------------------------------
// Field lists
// ---------------------------------------------------------------------------------------

// Blanks out <format>...</format> and <pa>...</pa> elements (their content is never a
// separator), then the letters of every tag name. Only these two elements are tracked:
// another attribute-free tag before them (a <b>, say) does not stop the masking.
QString MaskElements(const QString &text)
{
    // Characters are overwritten and never removed, so an index into the mask is also an index
    // into the text.
    QString m = text;
    const qsizetype length = m.size();
    QString openTag;
    qsizetype openStart = 0;
    qsizetype i = 0;
    while (i < length - 1) {
        if (m[i] == u'<') {
            if (!openTag.isEmpty()) {
                // The slash and bracket are compared from i + 1, so i plus the length of the
                // closing part is the index of the final bracket. With the opening bracket of a
                // closing pa tag at 7, the part compared is 4 long and the element ends at 11.
                const QString closing = u'/' + openTag + u'>';
                if (QStringView(m).sliced(i + 1).startsWith(closing)) {
                    const qsizetype end = i + closing.size();
                    // The tags are blanked together with the content. An element that is never
                    // closed does not get here and stays readable, and while one is open no second
                    // one is looked for.
                    for (qsizetype k = openStart; k <= end; ++k)
                        m[k] = u' ';
                    openTag.clear();
                    i = end + 1;
                    continue;
                }
            } else {
                qsizetype j = i + 1;
                // The limit of 100 keeps a stray opening bracket in front of a long word from
                // costing a long scan.
                while (j < length && j - i - 1 < 100 && (IsAsciiLetter(m[j]) || IsAsciiDigit(m[j])))
                    ++j;
                if (j < length && m[j] == u'>') {
                    const QStringView name = QStringView(m).sliced(i + 1, j - i - 1);
                    if (name == u"format" || name == u"pa") {
                        openTag = name.toString();
                        openStart = i;
                        i = j + 1;
                        continue;
                    }
                }
            }
        }
        ++i;
    }
    // Letters count only directly behind the bracket. In a closing tag the slash comes first, so
    // its name is kept.
    for (qsizetype k = 0; k < length; ++k) {
        if (m[k] != u'<')
            continue;
        for (qsizetype j = k + 1; j < length && IsAsciiLetter(m[j]); ++j)
            m[j] = u' ';
    }
    return m;
}

// The indexes (from 0) of the counting separators of `text`.
std::vector<qsizetype> CountingSeparators(const QString &text, QChar sep)
{
    // Finds separators outside quotes in four steps: mask the elements, decide for each quote
    // whether it can open or close a value, settle the quotes that could do both, then count the
    // depth. In a;"b;c";d the quotes at 2 and 6 open and close, so the separators at 1 and 7 count
    // and the one at 4 does not.
    std::vector<qsizetype> result;
    const qsizetype length = text.size();
    if (length == 0)
        return result;

    const QString m = MaskElements(text);

    // An "=" directly before an empty quoted value ("" followed by ";") or before a
    // lone quote and ";" does not start a value.
    QString q = m;
    // The changes go into q, and m keeps the quotes. An = that has become @ no longer lets the
    // quote behind it open a value, so in a="";b the separator after the quotes still counts.
    for (qsizetype i = 0; i + 2 < length; ++i) {
        if (q[i] != u'=' || q[i + 1] != u'"')
            continue;
        if (i + 3 < length && q[i + 2] == u'"' && q[i + 3] == u';') {
            q[i] = q[i + 1] = q[i + 2] = u'@';
        } else if (q[i + 2] == u';') {
            q[i] = u'@';
        }
    }

    // A quote can open a value at the start of the text, behind a separator or =, or behind
    // another opening quote. The second loop applies the mirrored rule from the end to find the
    // closing ones.
    std::vector<bool> opening(length, false);
    std::vector<bool> closing(length, false);
    bool flag = true;
    for (qsizetype i = 0; i < length; ++i) {
        if (m[i] == u'"' && flag)
            opening[i] = true;
        flag = m[i] == sep || q[i] == u'=' || opening[i];
    }
    // Starts as true so that a quote at the very end of the text can close.
    flag = true;
    for (qsizetype i = length - 1; i >= 0; --i) {
        if (q[i] == u'"' && flag)
            closing[i] = true;
        flag = q[i] == sep || q[i] == u'=' || closing[i];
    }

    // The last character cannot open and the first cannot close, whatever the two loops said; a
    // bar marks a quote that could still do either.
    QString marks(length, u' ');
    for (qsizetype i = 0; i < length; ++i) {
        const bool open = opening[i] && i != length - 1;
        const bool close = closing[i] && i != 0;
        if (open && close)
            marks[i] = u'|';
        else if (open)
            marks[i] = u'<';
        else if (close)
            marks[i] = u'>';
    }
    // A quote that may open or close: runs of them pair up from the outside in, a
    // single one leans on whether the text ends with a quote mark.
    marks.replace(QStringLiteral("||||||"), QStringLiteral("<<<>>>"));
    // The longer runs must go first: four bars have to become two openings and two closings, not
    // two empty pairs. In a;"";b both quotes are ambiguous, become one opening and one closing,
    // and leave the depth at 0 before the second separator.
    marks.replace(QStringLiteral("||||"), QStringLiteral("<<>>"));
    marks.replace(QStringLiteral("||"), QStringLiteral("<>"));
    const QChar single = marks[length - 1] != u' ' ? u'<' : u'>';
    marks.replace(u'|', single);

    // A closing quote without an opening one is ordinary text: the depth stays at 0.
    int depth = 0;
    // The depth is updated before the separator test. Separators are read from q, where those
    // inside masked elements are already blanks.
    for (qsizetype i = 0; i < length; ++i) {
        if (marks[i] == u'<')
            ++depth;
        else if (marks[i] == u'>' && depth > 0)
            --depth;
        if (q[i] == sep && depth == 0)
            result.push_back(i);
    }
    return result;
}

// Takes off one pair of quotes at most and leaves quotes inside the field alone. The length test
// keeps a field that is a single quote mark from counting as its own pair.
QString Unquoted(QString field)
{
    if (field.size() >= 2 && field.startsWith(u'"') && field.endsWith(u'"'))
        return field.mid(1, field.size() - 2);
    return field;
}

// ---------------------------------------------------------------------------------------
// MultiReplace
// ---------------------------------------------------------------------------------------

// Replaces the leftmost occurrence of s by r until none is left. The text is read once
// into `out` through a KMP automaton; a match is cut off the end of `out` and r is read
// again in front of the rest, so occurrences that r forms with its neighbours on either
// side are found just as a restart from the front would find them.
QString ReplaceUntilGone(const QString &text, const QString &s, const QString &r, bool fold)
{
    // Needs a non-empty s that is not contained in r, which MultiReplace and ReplaceOnePair see
    // to, and with fold an s already in lower case. Then fail[i] is the length of the longest
    // proper prefix of s that also ends at i; for abab that is 0, 0, 1, 2.
    const qsizetype m = s.size();
    std::vector<qsizetype> fail(m, 0);
    for (qsizetype i = 1, k = 0; i < m; ++i) {
        while (k > 0 && s[i] != s[k])
            k = fail[k - 1];
        if (s[i] == s[k])
            ++k;
        fail[i] = k;
    }

    QString out;
    out.reserve(text.size());
    // Must stay as long as out: cutting both back by m puts the automaton where it stood before
    // the match began. Removing ab from aabb cuts the inner pair, falls back to the state after
    // the first a, and so also finds the outer pair.
    std::vector<qsizetype> state; // matched length after each character of `out`
    state.reserve(text.size());
    std::vector<QChar> pending; // text to read before text[next], last to be read first
    qsizetype next = 0;
    // Counts replacements, not characters, and grows with the text so that long but harmless input
    // is not stopped early.
    qint64 budget = std::max<qint64>(1'000'000, 16 * qint64(text.size()));

    for (;;) {
        QChar c;
        if (!pending.empty()) {
            c = pending.back();
            pending.pop_back();
        } else if (next < text.size()) {
            c = text[next++];
        } else {
            break;
        }
        // Only the comparison is folded; out receives the character as it was, so text that is not
        // replaced keeps its case.
        const QChar f = fold ? c.toLower() : c;
        // The state is below m here because a full match is cut off at once, so s[k] stays within
        // s.
        qsizetype k = state.empty() ? 0 : state.back();
        while (k > 0 && f != s[k])
            k = fail[k - 1];
        if (f == s[k])
            ++k;
        out.append(c);
        state.push_back(k);
        if (k < m)
            continue;

        out.chop(m);
        state.resize(state.size() - m);
        if (--budget < 0) {
            // The pair keeps forming new occurrences: stop with what is there.
            out.append(r);
            // Nothing is lost on stopping: the characters still pending and the unread text follow
            // unchanged, though they may hold further occurrences.
            for (auto it = pending.rbegin(); it != pending.rend(); ++it)
                out.append(*it);
            out.append(QStringView(text).sliced(next));
            return out;
        }
        // Pushed from the last character to the first, since pending is read from its back.
        for (qsizetype j = r.size() - 1; j >= 0; --j)
            pending.push_back(r[j]);
    }
    return out;
}

// Builds `text` with `insert` put in at each index of `at` (ascending) and the `cut`
// characters there removed.
QString Splice(const QString &text, const std::vector<qsizetype> &at, qsizetype cut,
               const QString &insert)
{
    // The positions must lie at least cut characters apart, or a slice would get a negative
    // length. A cut of 0 makes it a pure insertion.
    QString result;
    result.reserve(text.size() + qsizetype(at.size()) * (insert.size() - cut));
    qsizetype from = 0;
    for (qsizetype p : at) {
        result.append(QStringView(text).sliced(from, p - from));
        result.append(insert);
        from = p + cut;
    }
    result.append(QStringView(text).sliced(from));
    return result;
}

// Chooses the method by how r relates to s. If r does not contain s, replacing can go on until s
// is gone; if it does, that would never end, so the places are collected first and replaced once.
QString ReplaceOnePair(const QString &text, QString s, QString r, bool ignoreCase)
{
    if (ignoreCase) {
        s = Lower(s);
        r = Lower(r);
    }
    if (!r.contains(s))
        return ReplaceUntilGone(text, s, r, ignoreCase);

    std::vector<qsizetype> at;
    if (r.startsWith(s)) {
        // Insert the rest of r behind every occurrence, overlapping ones included.
        for (qsizetype p = text.indexOf(s); p >= 0; p = text.indexOf(s, p + 1))
            at.push_back(p + s.size());
        // With s = aa, r = aab and the text aaa, the occurrences at 0 and 1 give the places 2 and
        // 3, and the b goes in at both: aabab.
        return Splice(text, at, 0, r.mid(s.size()));
    }
    // Occurrences taken from the end towards the start, none overlapping the one
    // replaced after it.
    for (qsizetype p = text.lastIndexOf(s); p >= 0;) {
        at.push_back(p);
        // Needed for the loop to end: lastIndexOf reads a negative start as counted from the end
        // of the text and would find the same places again.
        if (p - s.size() < 0)
            break;
        // Starting s.size() further left makes the next match end at or before the current one.
        p = text.lastIndexOf(s, p - s.size());
    }
    // Collected from right to left, but Splice needs ascending places.
    std::reverse(at.begin(), at.end());
    return Splice(text, at, s.size(), r);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Quote-aware field lists
// ---------------------------------------------------------------------------------------

QString FieldMask(const QString &text, QChar sep)
{
    // A string as long as the text, blank except where a separator counts, so callers can search
    // it and use the positions on the text. For a;"b;c" only index 1 is set.
    QString mask(text.size(), u' ');
    for (qsizetype i : CountingSeparators(text, sep))
        mask[i] = sep;
    return mask;
}

int FieldCount(const QString &text, QChar sep)
{
    // Empty text has no field at all, while a lone separator has two empty ones.
    if (text.isEmpty())
        return 0;
    return 1 + int(CountingSeparators(text, sep).size());
}

// Numbers below 1 mean the first field. The fallback is given for a number past the last field and
// also for an empty last field: in "a;" field 2 gives the fallback, but in "a;;b" field 2 is an
// empty text.
QString GetField(const QString &text, int n, const QString &fallback, bool unquote, QChar sep)
{
    if (text.isEmpty())
        return fallback;
    if (n < 1)
        n = 1;
    const std::vector<qsizetype> seps = CountingSeparators(text, sep);
    // There is one field more than there are separators, so field n exists as long as n - 1 is not
    // above their number. This also keeps seps[n - 2] below in range.
    if (std::size_t(n - 1) > seps.size())
        return fallback;
    const qsizetype start = n == 1 ? 0 : seps[n - 2] + 1;
    if (start >= text.size())
        return fallback;
    const qsizetype end = std::size_t(n - 1) < seps.size() ? seps[n - 1] : text.size();
    const QString field = text.mid(start, end - start);
    return unquote ? Unquoted(field) : field;
}

int SemiCount(const QString &text)
{
    return FieldCount(text, u';');
}

QString SemiField(const QString &text, int n, const QString &fallback)
{
    return GetField(text, n, fallback, true, u';');
}

// Splits in a single scan, where a loop over SemiField would scan the text again for each field.
// An empty last field is in the list as an empty text; no fallback takes its place.
QStringList SemiFields(const QString &text)
{
    QStringList fields;
    if (text.isEmpty())
        return fields;
    const std::vector<qsizetype> seps = CountingSeparators(text, u';');
    qsizetype start = 0;
    // Runs once more than there are separators, to take the field behind the last one.
    for (std::size_t k = 0; k <= seps.size(); ++k) {
        const qsizetype end = k < seps.size() ? seps[k] : text.size();
        fields.append(Unquoted(text.mid(start, end - start)));
        start = end + 1;
    }
    return fields;
}

// Text without a counting separator is left as it is, so a loop that takes off fields has to stop
// by the count and cannot wait for the text to become empty.
void DeleteFirstField(QString &text)
{
    const std::vector<qsizetype> seps = CountingSeparators(text, u';');
    if (!seps.empty())
        text = text.mid(seps.front() + 1);
}

// Searches from the end, so of equal fields the last one is reported. A full match anywhere goes
// before a match at the beginning of a field: in ab;a;abc the item a gives 2, not 3.
int FieldIndex(const QString &text, const QString &item, bool prefixToo)
{
    const QStringList fields = SemiFields(text);
    for (qsizetype i = fields.size() - 1; i >= 0; --i) {
        if (fields[i] == item)
            return int(i + 1);
    }
    if (prefixToo) {
        for (qsizetype i = fields.size() - 1; i >= 0; --i) {
            if (!fields[i].isEmpty() && fields[i].startsWith(item))
                return int(i + 1);
        }
    }
    return -1;
}

// Takes the item first and the list second, the reverse of FieldIndex, and compares without regard
// to case. The last match wins here too.
int FieldIndexText(const QString &item, const QString &text)
{
    const QString upperItem = Upper(item);
    const QStringList fields = SemiFields(text);
    for (qsizetype i = fields.size() - 1; i >= 0; --i) {
        if (Upper(fields[i]) == upperItem)
            return int(i + 1);
    }
    return -1;
}

int FieldAsInt(const QString &text, int n, int fallback)
{
    return TextToIntDef(SemiField(text, n), fallback);
}

// NumberChars drops units and blanks before the conversion, so a field "12 kg" is read as 12.
// FieldAsInt hands its field on without this step.
double FieldAsFloat(const QString &text, int n, double fallback)
{
    return TextToFloatDef(NumberChars(SemiField(text, n)), fallback);
}

// ---------------------------------------------------------------------------------------
// Other splitting
// ---------------------------------------------------------------------------------------

bool SplitAtChars(const QString &text, const QString &chars, QStringList &list, bool clear,
                  int maxLen)
{
    if (clear)
        list.clear();
    // The characters are single separators, not one separator text, and empty pieces are dropped:
    // "a,,b" split at "," gives a and b.
    qsizetype start = 0;
    // Goes one step past the last character so that the end of the text closes the last piece.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !chars.contains(text[i]))
            continue;
        if (i > start) {
            QString piece = text.mid(start, i - start);
            // Zero or a negative maxLen means no limit. Longer pieces are cut, and the cut-off
            // part is not carried into the next piece.
            if (maxLen > 0)
                piece.truncate(maxLen);
            list.append(piece);
        }
        start = i + 1;
    }
    return true;
}

// Splits at a separator text of any length without regard to quotes or tags, unlike GetField.
// Positions in here start at 1, as Pos and Copy expect.
QString PlainField(const QString &text, int n, const QString &sep, const QString &fallback)
{
    // Without a separator the whole text is the first field.
    if (sep.isEmpty())
        return n <= 1 ? text : fallback;
    const qsizetype length = text.size();
    const qsizetype sepLength = sep.size();
    auto sepAt = [&](qsizetype p) {
        return QStringView(text).sliced(p - 1).startsWith(sep);
    };
    qsizetype p = 1;
    for (int k = 1; k <= n - 1; ++k) {
        // Stops at the last place where the separator still fits, so sepAt never slices past the
        // end.
        while (p + sepLength - 1 < length && !sepAt(p))
            ++p;
        ++p;
        // One field past the last is still an empty text, and the fallback starts after that: in
        // "a;b" field 3 is empty and field 4 gives the fallback.
        if (p - 1 >= length && k < n - 1)
            return fallback;
        p += sepLength - 1;
    }
    if (p > length)
        return QString();
    const qsizetype end = Pos(sep, text, p);
    return end == 0 ? CopyFrom(text, p) : Copy(text, p, end - p);
}

int PlainFieldCount(const QString &text, const QString &sep)
{
    if (text.isEmpty())
        return 0;
    if (sep.isEmpty())
        return 1;
    int count = 1;
    for (qsizetype p = text.indexOf(sep); p >= 0; p = text.indexOf(sep, p + 1))
        ++count;
    return count;
}

// Double and single quotes switch the same flag, so either one can end what the other began, and
// an apostrophe in a word counts as well. The result starts at 1, and 0 means not found.
int QuoteFreePos(const QString &text, QChar c)
{
    bool inQuotes = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Tested before the flag changes, so a quote mark can itself be searched for.
        if (text[i] == c && !inQuotes)
            return int(i + 1);
        if (text[i] == u'"' || text[i] == u'\'')
            inQuotes = !inQuotes;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------
// Replacing
// ---------------------------------------------------------------------------------------

QString MultiReplace(const QString &text, const QStringList &searches,
                     const QStringList &replacements, bool ignoreCase)
{
    // The lists are paired by index, so one entry missing would shift the pairs behind it.
    if (searches.size() != replacements.size())
        throw EKOBUError(QStringLiteral("msr #args not equal"));
    // The pairs work one after another on the same text, so a later pair also changes what an
    // earlier one put in; the order of the lists matters.
    QString result = text;
    for (qsizetype i = 0; i < searches.size(); ++i) {
        const QString &s = searches[i];
        const QString &r = replacements[i];
        if (s.isEmpty() || s == r)
            continue;
        result = ReplaceOnePair(result, s, r, ignoreCase);
    }
    return result;
}

// One pass without reading the inserted text again, unlike MultiReplace. Replacing ab by b in aab
// gives ab here, but b with MultiReplace.
void ReplaceAll(const QString &search, const QString &replacement, QString &text)
{
    if (search == replacement || search.isEmpty() || text.isEmpty())
        return;
    text.replace(search, replacement);
}

QString ReplaceChar(QChar c, QChar d, const QString &text)
{
    QString result = text;
    result.replace(c, d);
    return result;
}

void StripTrailingChar(QString &text, QChar c)
{
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == c)
        --n;
    text.truncate(n);
}

// Takes off one separator, so "a;;" becomes "a;". A line break of two characters counts as one,
// and a carriage return alone is kept.
QString RemoveTrailingSeparator(const QString &text)
{
    if (text.isEmpty())
        return text;
    const QChar last = text.back();
    if (last == u'\n') {
        const qsizetype cut = text.size() >= 2 && text[text.size() - 2] == u'\r' ? 2 : 1;
        return text.left(text.size() - cut);
    }
    if (QStringView(u"\t &+,-.;").contains(last))
        return text.left(text.size() - 1);
    return text;
}

void RemoveSuffix(QString &text, const QString &suffix)
{
    if (text == suffix)
        text.clear();
    else if (text.size() > suffix.size() && text.endsWith(suffix))
        text.chop(suffix.size());
}

QString EnsureTrailingBackslash(const QString &text)
{
    // An empty text becomes a lone backslash.
    return text.endsWith(u'\\') ? text : text + u'\\';
}

void SplitAtFirstBreak(const QString &text, bool html, QString &head, QString &rest)
{
    const QString brk = html ? QStringLiteral("<br/>") : QStringLiteral("\r\n");
    const qsizetype p = text.indexOf(brk);
    if (p < 0) {
        head = text;
        rest.clear();
        return;
    }
    // The head is written while text is still needed for the rest, so a caller must not pass the
    // same string as text and head.
    head = text.left(p);
    rest = text.mid(p + brk.size());
}

// The offset starts at 0 and the result at 1, so passing the last result as the next offset
// continues directly behind the start of the match. For X in aXaX the offset 0 gives 2, then the
// offset 2 gives 4.
int PosFrom(const QString &sub, const QString &text, int offset)
{
    if (sub.isEmpty())
        return 0;
    return int(text.indexOf(sub, std::max(offset, 0)) + 1);
}

// Without a body tag the text is taken for a fragment and returned whole; an opening tag that is
// never closed gives an empty text.
QString BodyOfHTML(const QString &text)
{
    const qsizetype body = text.indexOf(QStringLiteral("<body"), 0, Qt::CaseInsensitive);
    if (body < 0)
        return text;
    const qsizetype close = text.indexOf(u'>', body);
    if (close < 0)
        return QString();
    QString result = text.mid(close + 1);
    // Removes the tags but not what stands between or behind them, and the first of each at most.
    for (const QString &tag : {QStringLiteral("</body>"), QStringLiteral("</html>")}) {
        const qsizetype p = result.indexOf(tag, 0, Qt::CaseInsensitive);
        if (p >= 0)
            result.remove(p, tag.size());
    }
    return result;
}

// ---------------------------------------------------------------------------------------
// Filling, shortening and picking
// ---------------------------------------------------------------------------------------

QString CenterText(const QString &text, int width)
{
    // Blanks go alternately behind and in front, chosen by the current length: ab in width 5 grows
    // to "ab ", " ab " and " ab  ". A longer text is cut to the width at the end.
    QString result = text;
    while (result.size() < width) {
        if (result.size() % 2 == 1)
            result.prepend(u' ');
        else
            result.append(u' ');
    }
    return Copy(result, 1, width);
}

QString PadLeft(const QString &text, int width)
{
    // A longer text is returned whole, where CenterText would cut it.
    return text.size() >= width ? text : QString(width - text.size(), u' ') + text;
}

QString ShortenText(const QString &text, int max)
{
    if (text.startsWith(QStringLiteral("0020")))
        return QStringLiteral("....");
    if (text.size() < max)
        return text;
    // The two dots come on top of max, so the result can be max + 2 long.
    return Copy(text, 1, max) + QStringLiteral("..");
}

QString TextInBraces(const QString &text)
{
    const qsizetype open = text.indexOf(u'{');
    const qsizetype close = open < 0 ? -1 : text.indexOf(u'}', open + 1);
    // A string holding one null character means that there is no pair of braces; an empty string
    // means that the braces are there with nothing between them.
    if (close < 0)
        return QString(QChar(0));
    return text.mid(open + 1, close - open - 1);
}

bool StartsWithText(const QString &text, const QString &prefix, bool ignoreCase)
{
    // Empty text begins with nothing, not even with an empty prefix. For other text an empty
    // prefix matches, so an empty item ends the search in IndexOfPrefix.
    if (text.isEmpty())
        return false;
    if (ignoreCase)
        return Lower(text).startsWith(Lower(prefix));
    return text.startsWith(prefix);
}

int IndexOfText(const QString &text, const QStringList &items, bool ignoreCase)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (ignoreCase ? SameText(items[i], text) : items[i] == text)
            return int(i);
    }
    return -1;
}

// The first matching item wins, not the longest, so longer prefixes have to stand before the
// shorter ones they begin with.
int IndexOfPrefix(const QString &text, const QStringList &items, bool ignoreCase)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (StartsWithText(text, items[i], ignoreCase))
            return int(i);
    }
    return -1;
}

// The first matching item wins, as in IndexOfPrefix. The rest is taken from text itself, so it
// keeps its case when the comparison ignores case, and it is empty when nothing matches.
int MatchPrefix(const QString &text, const QStringList &items, bool caseSensitive, QString &rest)
{
    const QString subject = caseSensitive ? text : Upper(text);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString item = caseSensitive ? items[i] : Upper(items[i]);
        if (subject.startsWith(item)) {
            rest = text.mid(item.size());
            return int(i);
        }
    }
    rest.clear();
    return -1;
}

QString IfThenText(bool condition, const QString &a, const QString &b)
{
    return condition ? a : b;
}

QString IntToText(qint64 i)
{
    return QString::number(i);
}

int TextToIntOrMinus1(const QString &text)
{
    return TextToIntDef(text, -1);
}

int MinOf(int a, int b)
{
    return std::min(a, b);
}

int MaxOf(int a, int b)
{
    return std::max(a, b);
}

// ---------------------------------------------------------------------------------------
// Numbers in free text
// ---------------------------------------------------------------------------------------

bool TryReadNumber(const QString &text, double &value)
{
    // Set before any return, which is why ReadNumber can ignore the result and still gives 0 for
    // text without a number.
    value = 0;
    qsizetype start = 0;
    qsizetype last = 0;
    if (!NumberSpan(text, start, last))
        return false;
    // NumberSpan reports the index of the last character itself, hence the + 1.
    const std::optional<double> number = TextToFloat(text.mid(start, last - start + 1));
    if (!number)
        return false;
    value = *number;
    return true;
}

double ReadNumber(const QString &text)
{
    double value = 0;
    TryReadNumber(text, value);
    return value;
}

// Looks at the form alone, not at the range: a text of twenty digits passes, one with a plus sign
// or a blank does not.
bool IsIntegerText(const QString &text)
{
    if (text.isEmpty() || !(IsAsciiDigit(text[0]) || text[0] == u'-'))
        return false;
    return std::all_of(text.begin() + 1, text.end(), IsAsciiDigit);
}

QString NumberChars(const QString &text)
{
    // Only the last separator is the decimal one; the same character further left is taken for
    // grouping and dropped.
    const qsizetype lastSeparator = text.lastIndexOf(kDecimalSeparator);
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (IsAsciiDigit(text[i]) || text[i] == u'-')
            result.append(text[i]);
        else if (i == lastSeparator)
            result.append(kDecimalSeparator);
    }
    return result;
}

// Separators vanish and the digits around them join: "1.50" becomes 150. ReadInteger converts
// exactly this text.
QString IntegerChars(const QString &text)
{
    QString result;
    for (QChar c : text) {
        if (IsAsciiDigit(c) || c == u'-')
            result.append(c);
    }
    return result;
}

int ReadInteger(const QString &text, int fallback)
{
    return TextToIntDef(IntegerChars(text), fallback);
}

double CommaTextToFloat(const QString &text)
{
    // A comma or a point may mark the decimals. The first of each is replaced, and the result goes
    // to the converter with 0 as its fallback.
    QString number = text;
    for (QChar mark : {QChar(u','), QChar(u'.')}) {
        const qsizetype p = number.indexOf(mark);
        if (p >= 0)
            number[p] = kDecimalSeparator;
    }
    return TextToFloatDef(number, 0);
}

// Works in three steps: split the pattern into items, derive the number of digits from the
// placeholders, then fill the integer part from the right and the fraction from the left. The
// pattern always uses a point for decimals and a comma for grouping; the output has
// kDecimalSeparator and points between the groups.
QString FormatFloatPattern(const QString &pattern, double value)
{
    if (pattern.isEmpty() || !std::isfinite(value))
        return FloatToText(value);

    // The pattern as items: a digit placeholder ("0" or "#") or a literal text.
    struct Item
    {
        QChar placeholder; // null for a literal
        QString literal;
    };
    QList<Item> intItems;
    QList<Item> fracItems;
    bool grouping = false;
    bool inFraction = false;
    // Only the first point starts the fraction, a second one is ordinary text. A comma is never
    // output: before the point it turns on grouping, behind it it is ignored.
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        QList<Item> &items = inFraction ? fracItems : intItems;
        if (c == u'0' || c == u'#') {
            items.append({c, QString()});
        } else if (c == u'.' && !inFraction) {
            inFraction = true;
        } else if (c == u',') {
            grouping = grouping || !inFraction;
        } else if (c == u'\'' || c == u'"') {
            const qsizetype end = pattern.indexOf(c, i + 1);
            // A quote that is not closed takes the rest of the pattern as text.
            const qsizetype stop = end < 0 ? pattern.size() : end;
            items.append({QChar(), pattern.mid(i + 1, stop - i - 1)});
            i = stop;
        } else {
            items.append({QChar(), QString(c)});
        }
    }

    // All placeholders set the rounding, but the last 0 sets how many decimals must stay: .0#0#
    // rounds to 4 places and keeps at least 3.
    int decimals = 0;
    int minDecimals = 0;
    for (const Item &item : std::as_const(fracItems)) {
        if (!item.placeholder.isNull()) {
            ++decimals;
            if (item.placeholder == u'0')
                minDecimals = decimals;
        }
    }
    // Once a 0 has been seen, each # to its right is a required digit as well: #0## asks for at
    // least 3 digits.
    int minInteger = 0;
    int intPlaceholders = 0;
    for (const Item &item : std::as_const(intItems)) {
        if (item.placeholder.isNull())
            continue;
        ++intPlaceholders;
        if (item.placeholder == u'0' && minInteger == 0)
            minInteger = 1; // counted from here to the decimal position
        else if (minInteger > 0)
            ++minInteger;
    }

    const KOBUText::TDecimalDigits number = RoundDecimalDigits(value, decimals);
    // A zero integer part counts as no digits, so it is shown only where the pattern has a 0 for
    // it.
    QString digits = number.Integer == u"0" ? QString() : number.Integer;
    if (digits.size() < minInteger)
        digits.prepend(QString(minInteger - digits.size(), u'0'));
    QString fraction = number.Fraction;
    while (fraction.size() > minDecimals && fraction.endsWith(u'0'))
        fraction.chop(1);

    // Integer part from right to left: each placeholder takes the next digit, the
    // leftmost one all that are left.
    QString integerText;
    qsizetype digitIndex = 0; // from the right
    int placeholdersLeft = intPlaceholders;
    auto takeDigit = [&] {
        const QChar d = digits[digits.size() - 1 - digitIndex];
        // The point goes in just before the digit to its left is added, so the result cannot begin
        // with one.
        if (grouping && digitIndex > 0 && digitIndex % 3 == 0)
            integerText.prepend(u'.');
        integerText.prepend(d);
        ++digitIndex;
    };
    // With #,##0 the number 1234567 gives 7, 6 and 5 to the three right placeholders and the
    // remaining four digits to the first one: 1.234.567. Literals keep their place between the
    // placeholders.
    for (qsizetype i = intItems.size() - 1; i >= 0; --i) {
        const Item &item = intItems[i];
        if (item.placeholder.isNull()) {
            integerText.prepend(item.literal);
            continue;
        }
        --placeholdersLeft;
        if (placeholdersLeft == 0) {
            while (digitIndex < digits.size())
                takeDigit();
        } else if (digitIndex < digits.size()) {
            takeDigit();
        }
    }

    QString fractionText;
    qsizetype fracIndex = 0;
    for (const Item &item : std::as_const(fracItems)) {
        if (item.placeholder.isNull())
            fractionText += item.literal;
        else if (fracIndex < fraction.size())
            fractionText += fraction[fracIndex++];
    }
    QString out = number.Negative ? QStringLiteral("-") : QString();
    out += integerText;
    // No separator is left standing when all decimals were cut off: 2 with the pattern 0.## is
    // written as 2.
    if (!fraction.isEmpty())
        out += kDecimalSeparator;
    out += fractionText;
    return out;
}

double NumberTextToFloat(const QString &text)
{
    QString kept;
    for (QChar c : text) {
        if (IsAsciiDigit(c) || c == u',' || c == u'-' || c == u'.')
            kept.append(c);
    }
    return CommaTextToFloat(kept);
}

// Reads bare hex digits without any prefix. Sixteen of them fill the 64 bits, so longer text is
// refused, and sixteen F give -1. An invalid character gives 0, which a caller cannot tell from a
// real zero.
qint64 HexToInt(const QString &text)
{
    if (text.isEmpty() || text.size() > 16)
        return 0;
    quint64 value = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        int digit;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else
            return 0;
        value = value * 16 + quint64(digit);
    }
    return qint64(value);
}

// ---------------------------------------------------------------------------------------
// Character classes
// ---------------------------------------------------------------------------------------

namespace {

bool IsLetterChar(QChar c)
{
    const char16_t u = c.unicode();
    // The ranges from 192 skip 215 and 247, the signs × and ÷ in Latin-1. Letters above 255, such
    // as ł, are not accepted.
    return (u >= 65 && u <= 90) || (u >= 97 && u <= 122) || u == 156 || u == 159 ||
           (u >= 192 && u <= 214) || (u >= 216 && u <= 246) || (u >= 248 && u <= 255);
}

bool IsWhitespaceChar(QChar c)
{
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ';
}

// True for empty text, and so are the tests below that use it; callers that need content must
// check for it themselves.
template<typename Pred> bool AllChars(const QString &text, Pred pred)
{
    return std::all_of(text.begin(), text.end(), pred);
}

} // namespace

bool IsNumberLike(const QString &text)
{
    // Checks the characters, not their order, so a text that passes need not be a valid number.
    return AllChars(text, [](QChar c) {
        return IsAsciiDigit(c) || c == u'+' || c == u',' || c == u'-' || c == u'.';
    });
}

bool IsDigits(const QString &text)
{
    return AllChars(text, IsAsciiDigit);
}

bool IsLetters(const QString &text)
{
    return AllChars(text, IsLetterChar);
}

bool IsWordText(const QString &text)
{
    return AllChars(text, [](QChar c) { return IsLetterChar(c) || c == u'-' || c == u'/'; });
}

bool IsNameText(const QString &text)
{
    return AllChars(text,
                    [](QChar c) { return IsLetterChar(c) || c == u' ' || c == u'-' || c == u'/'; });
}

bool IsWhitespace(const QString &text)
{
    return AllChars(text, IsWhitespaceChar);
}

bool IsIdentifier(const QString &text)
{
    return AllChars(
        text, [](QChar c) { return IsLetterChar(c) || IsAsciiDigit(c) || c == u'.' || c == u'_'; });
}

QString SafeFileName(const QString &text)
{
    QString result = text;
    // Replaces one for one, so different names can become equal: a:b and a?b both give a_b.
    for (QChar &c : result) {
        if (c.unicode() < 32 || c.unicode() == 127 ||
            QStringView(u"\"'*+,/:;<=>?[\\]|").contains(c))
            c = u'_';
    }
    // Windows drops dots and blanks at the end of a name, so the file created would not have the
    // name asked for.
    for (qsizetype i = result.size() - 1; i >= 0 && (result[i] == u'.' || result[i] == u' '); --i)
        result[i] = u'_';

    // Windows opens a device for these names, also with an extension ("nul.txt").
    const QString base = Upper(result.left(result.indexOf(u'.')).trimmed());
    static const QStringList devices = {QStringLiteral("CON"),    QStringLiteral("PRN"),
                                        QStringLiteral("AUX"),    QStringLiteral("NUL"),
                                        QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    // The base is the part before the first dot; without a dot indexOf gives -1, and left then
    // returns the whole name.
    const bool numbered =
        base.size() == 4 &&
        (base.startsWith(QStringLiteral("COM")) || base.startsWith(QStringLiteral("LPT"))) &&
        (IsAsciiDigit(base[3]) || QStringView(u"¹²³").contains(base[3]));
    if (numbered || devices.contains(base))
        result.prepend(u'_');
    return result;
}

// Walks through the mask once without going back. An element is a literal character or % with a
// type, a minimum and a maximum length, one character each. The mask %A-3-%N12 takes AB-12 apart
// into AB (letters, at most 3), the literal - and 12 (a number of 1 to 2 characters).
bool MatchMask(const QString &mask, const QString &text, QStringList *list)
{
    if (list)
        list->clear();
    // The end mark on both sides lets the end of the text be matched like any other literal.
    const QString m = mask + u'~';
    const QString t = text + u'~';

    struct Element
    {
        bool typed = false;
        QChar type, minLength, maxLength; // typed
        QChar literal;                    // literal
        qsizetype end = 0;                // index in m after the element
    };
    auto readElement = [&](qsizetype at) {
        Element e;
        if (m[at] != u'%') {
            e.literal = m[at];
            e.end = at + 1;
            return e;
        }
        e.typed = true;
        auto charAt = [&](qsizetype k) {
            // A mask that breaks off inside an element reads as if dashes followed, and a dash as
            // length means no limit.
            return k < m.size() ? m[k] : QChar(u'-');
        };
        e.type = charAt(at + 1);
        e.minLength = charAt(at + 2);
        e.maxLength = charAt(at + 3);
        e.end = std::min(at + 4, m.size());
        return e;
    };
    // Gives the characters at which a typed element begins, used to end the run before it. With
    // %A--%N-- the text AB12 is cut at the 1. Two neighbours of the same class leave the first run
    // empty, because its very first character already starts the second.
    auto classOf = [](QChar type) -> std::function<bool(QChar)> {
        switch (type.unicode()) {
        case u'A':
        case u'T':
        case u'W':
            return IsLetterChar;
        case u'N':
        case u'R':
            return IsAsciiDigit;
        case u'S':
            return IsWhitespaceChar;
        default:
            return [](QChar c) {
                return c == u'%';
            };
        }
    };
    // Accepts more than the stop class: N begins at a digit but may also hold signs, points and
    // commas, and T may hold blanks. An unknown type accepts any run.
    auto passesTest = [](QChar type, const QString &run) {
        switch (type.unicode()) {
        case u'A':
            return IsLetters(run);
        case u'N':
            return IsNumberLike(run);
        case u'R':
            return IsDigits(run);
        case u'S':
            return IsWhitespace(run);
        case u'T':
            return IsNameText(run);
        case u'W':
            return IsWordText(run);
        default:
            return true;
        }
    };

    qsizetype pos = 0;
    qsizetype at = 0;
    while (at < m.size()) {
        const Element e = readElement(at);
        // The stop set of the element, and whether it is exactly "~".
        std::function<bool(QChar)> stops;
        bool stopsAtEnd = false;
        if (!e.typed) {
            const QChar literal = e.literal;
            stops = [literal](QChar c) {
                return c == literal;
            };
            stopsAtEnd = literal == u'~';
        } else if (e.end >= m.size()) {
            // This element has used up the end mark, so nothing can stop it and the match fails. A
            // final element therefore needs all four characters: %A-- and not %A.
            stops = [](QChar) {
                return false;
            };
        } else if (m[e.end] == u'%') {
            stops = classOf(e.end + 1 < m.size() ? m[e.end + 1] : QChar(u'-'));
        } else {
            const QChar next = m[e.end];
            stops = [next](QChar c) {
                return c == next;
            };
            stopsAtEnd = next == u'~';
        }

        qsizetype stop = pos;
        while (stop < t.size() && !stops(t[stop]))
            ++stop;
        if (stop >= t.size())
            return false;
        const QString run = t.mid(pos, stop - pos);
        pos = stop;

        if (e.typed) {
            // Added before the checks, so after a failed match the list still holds the runs read
            // so far, including the one refused.
            if (list)
                list->append(run);
            if (IsAsciiDigit(e.minLength) && run.size() < e.minLength.unicode() - u'0')
                return false;
            if (IsAsciiDigit(e.maxLength) && run.size() > e.maxLength.unicode() - u'0')
                return false;
            if (!passesTest(e.type, run))
                return false;
        } else {
            // A literal has to stand exactly here; a run in front of it is text the mask does not
            // allow.
            if (!run.isEmpty())
                return false;
            ++pos;
        }
        if (stopsAtEnd)
            return true;
        at = e.end;
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// Escapes and encodings
// ---------------------------------------------------------------------------------------

namespace {

// Replaces each pair in order, every occurrence left to right (no re-scan of inserted
// text), as the original's plain replace-all did.
QString ReplaceInOrder(QString text,
                       std::initializer_list<std::pair<QStringView, QStringView>> pairs)
{
    for (const auto &[search, replacement] : pairs)
        text.replace(search.toString(), replacement.toString());
    return text;
}

// The text with each character replaced by what `code` gives for it; nothing keeps it.
template<typename Code> QString EscapeChars(const QString &text, Code code)
{
    QString result;
    // Each character is looked at once, so the & of an entity just written is not escaped again.
    // The views handed back by code must outlive the call, which string literals do.
    result.reserve(text.size());
    for (QChar c : text) {
        if (const std::optional<QStringView> replacement = code(c))
            result += *replacement;
        else
            result += c;
    }
    return result;
}

// "&#n;" -> the character n, for n = first..last in turn.
void DecodeNumericReferences(QString &text, int first, int last)
{
    // Finds decimal numbers without leading zeros only; &#09; and hexadecimal references stay as
    // they are.
    for (int n = first; n <= last; ++n)
        text.replace(QStringLiteral("&#") + QString::number(n) + u';', QString(QChar(n)));
}

// The entity of a character that is markup in XML: " & < >.
std::optional<QStringView> MarkupEntity(QChar c)
{
    switch (c.unicode()) {
    case u'"':
        return u"&quot;";
    case u'&':
        return u"&amp;";
    case u'<':
        return u"&lt;";
    case u'>':
        return u"&gt;";
    default:
        return std::nullopt;
    }
}

} // namespace

// Undoes UTF-8 that was read as Windows-1252: Ã¼ goes back to the bytes C3 BC and becomes ü. Text
// already correct is normally not valid UTF-8 as bytes and stays: in für the byte FC is followed
// by a plain r.
QString RepairUtf8(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    bool high = false;
    for (QChar c : text) {
        const std::optional<uchar> byte = KOBUText::CharToCp1252(c);
        // One character without a Windows-1252 byte shows that the text did not come about this
        // way.
        if (!byte)
            return text;
        high = high || *byte > 0x7F;
        bytes.append(char(*byte));
    }
    if (!high || !IsValidUtf8(bytes))
        return text;
    return QString::fromUtf8(bytes);
}

QString DecodeEscapeWords(const QString &text)
{
    // Paired by position with the list below; with unequal lengths MultiReplace throws. The word
    // #bs stands near the end so that the backslash it gives is not read as the start of another
    // word: #bstab ends as \tab.
    static const QStringList words = {
        QStringLiteral("#null"),    QStringLiteral("#komma"),    QStringLiteral("\\komma"),
        QStringLiteral("\\tab"),    QStringLiteral("\\semi"),    QStringLiteral("\\colon"),
        QStringLiteral("\\blank"),  QStringLiteral("\\newline"), QStringLiteral("\\slash"),
        QStringLiteral("\\bslash"), QStringLiteral("\\minus"),   QStringLiteral("#tab"),
        QStringLiteral("#newline"), QStringLiteral("#cbo"),      QStringLiteral("#cbc"),
        QStringLiteral("#bs"),      QStringLiteral("#quot")};
    static const QStringList replacements = {QString(),
                                             QStringLiteral(", "),
                                             QStringLiteral(","),
                                             QStringLiteral(" "),
                                             QStringLiteral(";"),
                                             QStringLiteral(":"),
                                             QStringLiteral(" "),
                                             QStringLiteral("<br/>"),
                                             QStringLiteral("/"),
                                             QStringLiteral("\\"),
                                             QStringLiteral("-"),
                                             QStringLiteral(" "),
                                             QStringLiteral("<br/>"),
                                             QStringLiteral("{"),
                                             QStringLiteral("}"),
                                             QStringLiteral("\\"),
                                             QStringLiteral("&quot;")};
    return MultiReplace(text, words, replacements, false);
}

void AppendWithSeparator(QString &acc, const QString &text, const QString &sep)
{
    // The first entry gets no separator in front of it.
    acc = acc.isEmpty() ? text : acc + sep + text;
    // Compares the whole accumulated text, so the word becomes a line break only while it stands
    // there alone.
    if (acc == QStringLiteral("#newline"))
        acc = QStringLiteral("\r\n");
}

// The counterpart of DecodeSpecialChars. Line feed and carriage return get percent codes, other
// control characters numeric references: a tab becomes &#9;.
QString EncodeSpecialChars(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n') {
            result += u"%%10$";
        } else if (u == u'\r') {
            result += u"%%13$";
        } else if (u < 32) {
            result += u"&#";
            result += QString::number(int(u));
            result += u';';
        } else if (const std::optional<QStringView> entity = MarkupEntity(c)) {
            result += *entity;
        } else {
            result += c;
        }
    }
    return result;
}

QString DecodeSpecialChars(const QString &text)
{
    if (!text.contains(u'&') && !text.contains(QStringLiteral("%%")))
        return RepairUtf8(text);
    // The UTF-8 repair comes before the numeric references are decoded, so a character written as
    // &#228; is not mistaken for a byte of a broken sequence.
    return DecodePercentCodes(DecodeCharReferences(RepairUtf8(DecodeMarkupEntities(text)), 31));
}

QString DecodeMarkupEntities(const QString &text)
{
    static const QStringList entities = {QStringLiteral("&lt;"),   QStringLiteral("&gt;"),
                                         QStringLiteral("&amp;"),  QStringLiteral("&#34;"),
                                         QStringLiteral("&quot;"), QStringLiteral("&#8364;")};
    static const QStringList characters = {QStringLiteral("<"),  QStringLiteral(">"),
                                           QStringLiteral("&"),  QStringLiteral("\""),
                                           QStringLiteral("\""), QStringLiteral("€")};
    // MultiReplace reads its own results again, so nested escapes collapse in one call: &amp;amp;
    // becomes a single &. XMLUnescape takes off one level there and gives &amp;.
    return MultiReplace(text, entities, characters, false);
}

// Decodes 127 to 255 and 0 to lastControl. With 31, references to printable ASCII characters stay
// encoded.
QString DecodeCharReferences(const QString &text, int lastControl)
{
    if (!text.contains(QStringLiteral("&#")))
        return text;
    QString result = text;
    DecodeNumericReferences(result, 127, 255);
    DecodeNumericReferences(result, 0, lastControl);
    return result;
}

QString DecodePercentCodes(const QString &text, int last)
{
    // Saves a search through the text for every number when there is no code in it.
    if (!text.contains(QStringLiteral("%%")))
        return text;
    QString result = text;
    for (int n = 0; n <= last; ++n)
        result.replace(QStringLiteral("%%") + QString::number(n) + u'$', QString(QChar(n)));
    return result;
}

QString DecodeHTMLEntities(const QString &text)
{
    // The entities for markup characters are not in the list, so escaped brackets stay escaped and
    // the result can still be used as HTML.
    return ReplaceInOrder(text, {{u"&auml;", u"ä"},
                                 {u"&Auml;", u"Ä"},
                                 {u"&Ouml;", u"Ö"},
                                 {u"&ouml;", u"ö"},
                                 {u"&uuml;", u"ü"},
                                 {u"&Uuml;", u"Ü"},
                                 {u"&szlig;", u"ß"},
                                 {u"&copy;", u"©"},
                                 {u"&euro;", u"€"},
                                 {u"&nbsp;", u"\u00A0"}});
}

QString Transliterate(const QString &text)
{
    // Plain letters for U+00E0 .. U+00FF; 0 keeps the character (÷).
    static constexpr char16_t plain[32] = {u'a', u'a', u'a', u'a', u'a', u'a', u'a', u'c',
                                           u'e', u'e', u'e', u'e', u'i', u'i', u'i', u'i',
                                           u'd', u'n', u'o', u'o', u'o', u'o', u'o', 0,
                                           u'o', u'u', u'u', u'u', u'u', u'y', u'p', u'y'};
    // One letter for one letter, so the length stays. Only the small letters of Latin-1 are
    // covered; capitals and ß lie below the range and are kept.
    QString result = text;
    for (QChar &c : result) {
        const char16_t u = c.unicode();
        if (u >= 0xE0 && u <= 0xFF && plain[u - 0xE0] != 0)
            c = QChar(plain[u - 0xE0]);
    }
    return result;
}

QString ToASCIIName(const QString &text)
{
    // The two-letter forms have to be put in first, because Transliterate would turn ö into a
    // plain o. Größe becomes Groesse, and é is left for the second step.
    return Transliterate(ReplaceInOrder(text, {{u"ö", u"oe"},
                                               {u"ü", u"ue"},
                                               {u"ä", u"ae"},
                                               {u"ø", u"oe"},
                                               {u"æ", u"ae"},
                                               {u"ß", u"ss"}}));
}

namespace {

// Read in both directions. A new code must consist of characters that IsIdentifier accepts, or
// encoding ends in ERROR, and must not be the beginning of another code, or decoding would cut
// that one short.
const std::pair<QStringView, QStringView> kIdentifierPairs[] = {
    {u"$", u"__D"}, {u"/", u"__S"},  {u"\\", u"__B"}, {u"&", u"__A"},  {u"§", u"__P"},
    {u"#", u"__C"}, {u"{", u"__X1"}, {u"}", u"__X2"}, {u"=", u"__EQ"}, {u"-", u"__M"}};

} // namespace

// Turns a-b into a__Mb. A character without a code, such as a blank, makes the whole result the
// word ERROR; an empty text stays empty.
QString EncodeIdentifier(const QString &text)
{
    QString result = text;
    for (const auto &[plain, code] : kIdentifierPairs)
        result.replace(plain.toString(), code.toString());
    return IsIdentifier(result) ? result : QStringLiteral("ERROR");
}

QString DecodeIdentifier(const QString &text)
{
    QString result = text;
    for (const auto &[plain, code] : kIdentifierPairs)
        result.replace(code.toString(), plain.toString());
    return result;
}

// ---------------------------------------------------------------------------------------
// XML on plain text
// ---------------------------------------------------------------------------------------

namespace {

enum class ElementPart { Content, Whole };

// Finds the k-th opening tag by plain text search and reads up to the first closing tag behind it,
// so elements of one name must not be nested. The name has to be followed by a blank or the
// closing bracket. What is not found gives an empty text, and so does an empty element when only
// the content is asked for.
QString ReadElement(const QString &xml, const QString &name, int k, ElementPart part)
{
    const QString openBlank = u'<' + name + u' ';
    const QString openPlain = u'<' + name + u'>';
    const QString closeTag = QStringLiteral("</") + name + u'>';

    // The k-th place where "<name " or "<name>" stands.
    qsizetype place = -1;
    qsizetype from = 0;
    for (int i = 0; i < std::max(k, 1); ++i) {
        const qsizetype a = xml.indexOf(openBlank, from);
        const qsizetype b = xml.indexOf(openPlain, from);
        place = a < 0 ? b : (b < 0 ? a : std::min(a, b));
        if (place < 0)
            return QString();
        // Both forms of the opening tag have the same length, so this is right behind whichever
        // was found.
        from = place + openBlank.size();
    }
    const QStringView r = QStringView(xml).sliced(place);

    const qsizetype withAttributes = r.indexOf(openBlank);
    if (withAttributes < 0) {
        const qsizetype start = r.indexOf(openPlain);
        const qsizetype end = r.indexOf(closeTag);
        if (start < 0 || end < 0 || end < start + openPlain.size())
            return QString();
        if (part == ElementPart::Content)
            return r.sliced(start + openPlain.size(), end - start - openPlain.size()).toString();
        return r.sliced(start, end + closeTag.size() - start).toString();
    }

    // Starts at the blank behind the name, the earliest place from which the end of the tag can
    // follow.
    const qsizetype close = r.indexOf(u'>', withAttributes + openBlank.size() - 1);
    if (close < 0)
        return QString();
    // A tag closed in itself has no content, and no closing tag may be looked for, since the next
    // one would belong to another element.
    if (r[close - 1] == u'/') {
        if (part == ElementPart::Content)
            return QString();
        return r.sliced(withAttributes, close + 1 - withAttributes).toString();
    }
    const qsizetype end = r.indexOf(closeTag);
    if (end < 0 || end < close + 1)
        return QString();
    if (part == ElementPart::Content)
        return r.sliced(close + 1, end - close - 1).toString();
    return r.first(end + closeTag.size()).toString();
}

} // namespace

QString ElementText(const QString &xml, const QString &name, int k)
{
    return ReadElement(xml, name, k, ElementPart::Content);
}

QString ElementXML(const QString &xml, const QString &name, int k)
{
    return ReadElement(xml, name, k, ElementPart::Whole);
}

// Works on the first element of that name that has a blank behind it. The fallback goes through
// the unescaping as well, so it has to be given in escaped form.
QString AttributeValue(const QString &xml, const QString &name, const QString &attr,
                       const QString &fallback)
{
    QString result = fallback;
    const qsizetype element = xml.indexOf(u'<' + name + u' ');
    if (element >= 0) {
        const qsizetype from = element + 1 + name.size(); // the blank after the name
        const qsizetype tagEnd = xml.indexOf(u'>', from);
        // The blank in front keeps id from being found inside an attribute such as xid; the search
        // starts at the blank after the element name so that the first attribute matches too.
        const QString needle = u' ' + attr + QStringLiteral("=\"");
        const qsizetype at = xml.indexOf(needle, from);
        // A match behind the end of the tag belongs to a later element.
        if (at >= 0 && (tagEnd < 0 || at < tagEnd)) {
            const qsizetype valueStart = at + needle.size();
            qsizetype valueEnd = xml.indexOf(u'"', valueStart);
            // A value without a closing quote runs to the end of the text.
            if (valueEnd < 0)
                valueEnd = xml.size();
            result = xml.mid(valueStart, valueEnd - valueStart);
        }
    }
    return XMLUnescape(result);
}

double AttributeAsFloat(const QString &xml, const QString &name, const QString &attr)
{
    // A missing attribute is read as 0, the same as a written zero.
    return TextToFloatDef(AttributeValue(xml, name, attr, QStringLiteral("0")), 0);
}

qint64 AttributeAsInt(const QString &xml, const QString &name, const QString &attr)
{
    // The way through double means that whole numbers above 2 to the power of 53 can lose their
    // last digits.
    return RoundHalfEven(AttributeAsFloat(xml, name, attr));
}

QString XMLEscape(const QString &text)
{
    // Line breaks and tabs are written as references because an XML parser turns bare ones in
    // attribute values into blanks. The euro sign is written as ¤, which XMLUnescape turns back,
    // so a genuine ¤ comes back as a euro sign.
    return EscapeChars(text, [](QChar c) -> std::optional<QStringView> {
        switch (c.unicode()) {
        case u'€':
            return u"\u00A4";
        case u'\n':
            return u"&#10;";
        case u'\r':
            return u"&#13;";
        case u'\t':
            return u"&#9;";
        default:
            return MarkupEntity(c);
        }
    });
}

namespace {

QString Unescape(const QString &text, bool withCurrencySign)
{
    // &lt; and &gt; are decoded before &amp;, so &amp;lt; gives the text &lt; and not a bracket.
    QString result = ReplaceInOrder(text, {{u"&lt;", u"<"},
                                           {u"&gt;", u">"},
                                           {u"&amp;", u"&"},
                                           {u"&#34;", u"\""},
                                           {u"&quot;", u"\""}});
    // Done before the numeric references, so that a sign written as &#164; stays a ¤.
    if (withCurrencySign)
        result.replace(QChar(0xA4), QChar(0x20AC));
    result = ReplaceInOrder(result, {{u"&#10;", u"\n"}, {u"&#13;", u"\r"}, {u"&#9;", u"\t"}});
    if (result.contains(QStringLiteral("&#")))
        DecodeNumericReferences(result, 0, 255);
    return result;
}

} // namespace

QString XMLUnescape(const QString &text)
{
    // The bare ¤ has to be tested too, as it needs replacing even in text without any entity.
    if (!text.contains(u'&') && !text.contains(QChar(0xA4)))
        return text;
    return Unescape(text, true);
}

// For text in which ¤ stands for itself; otherwise it decodes the same as XMLUnescape.
QString XMLUnescapePlain(const QString &text)
{
    if (!text.contains(u'&'))
        return text;
    return Unescape(text, false);
}
