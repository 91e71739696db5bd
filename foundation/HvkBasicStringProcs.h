#pragma once

#include <QString>
#include <QStringList>

// Stateless procedures on texts. Positions count from 1; a procedure gives a new
// text and leaves its arguments alone unless the argument is documented as changed
// in place. All of them may run on any thread. The primitives they are built on
// (1-based Copy/Pos, length-keeping case conversion, German number texts,
// Windows-1252) are in KOBUText.h.

// ---------------------------------------------------------------------------------------
// Quote-aware field lists
//
// A field list is a text whose fields are separated by one character (";" nearly
// everywhere). A double quote opens a quoted run when it stands at the start of the
// text, after a separator or after "="; it closes one when it stands at the end, before
// a separator or before "=". A separator inside a quoted run does not count, so
//   x;"a;b";y      has three fields, the second "a;b" (a;b once unquoted), and
//   k="a;b";m=1    has two.
// "a="";b" has two fields: an empty quoted value does not swallow the separator. The
// contents of <format>...</format> and <pa>...</pa> elements never count as
// separators. A closing quote that closes nothing is ordinary text: abc";def has the
// two fields abc" and def (one stray quote never swallows the rest of a list).
// ---------------------------------------------------------------------------------------

// A text of the length of `text` holding `sep` where `text` holds a counting separator
// and a blank elsewhere.
QString FieldMask(const QString &text, QChar sep);

// 0 for the empty text, else 1 + the number of counting separators.
int FieldCount(const QString &text, QChar sep);

// Field `n` (from 1; below 1 reads field 1). `fallback` when the text is empty, has
// fewer than n fields, or field n is the empty field after a separator that ends the
// text; field n may otherwise be empty ("a;;b" field 2 is ""). With `unquote`, a field
// of at least two characters that begins and ends with a double quote loses both.
QString GetField(const QString &text, int n, const QString &fallback, bool unquote, QChar sep);

// FieldCount(text, ';').
int SemiCount(const QString &text);

// GetField(text, n, fallback, unquote, ';'): what "field n of a ;-list" means everywhere.
QString SemiField(const QString &text, int n, const QString &fallback = QString());

// All fields 1 .. SemiCount(text) as SemiField reads them (fallback ""), in one pass.
QStringList SemiFields(const QString &text);

// Removes the first ;-field and its separator (in place): the text after the first
// counting ";". Unchanged when there is no counting ";".
void DeleteFirstField(QString &text);

// The number of the last field (SemiField) equal to `item`; when there is none and
// `prefixToo` is set, the number of the last non-empty field that begins with `item`;
// -1 when nothing is found.
int FieldIndex(const QString &text, const QString &item, bool prefixToo);

// The number of the last field of `text` equal to `item`, both upper-cased; -1 if none.
int FieldIndexText(const QString &item, const QString &text);

// SemiField(text, n) as a decimal integer; `fallback` when it is empty or not one.
int FieldAsInt(const QString &text, int n, int fallback);

// SemiField(text, n) reduced by NumberChars and read as a number; `fallback` when that
// fails.
double FieldAsFloat(const QString &text, int n, double fallback);

// ---------------------------------------------------------------------------------------
// Other splitting
// ---------------------------------------------------------------------------------------

// Appends to `list` the pieces of `text` between characters that occur in `chars`,
// skipping empty pieces and cutting each to `maxLen` characters when maxLen > 0.
// Empties `list` first when `clear` is set. Returns true.
bool SplitAtChars(const QString &text, const QString &chars, QStringList &list, bool clear,
                  int maxLen);

// Field `n` of `text` split at every occurrence of the text `sep`, without quote
// handling. Fields 1 .. PlainFieldCount read as expected (n below 1 reads field 1);
// the number one past the count reads "" unless the text ends with `sep`, in which case
// it reads `fallback`; higher numbers read `fallback`. An empty `sep` makes the whole
// text field 1 and every other field `fallback`.
QString PlainField(const QString &text, int n, const QString &sep, const QString &fallback);

// 0 for the empty text, else 1 + the number of positions at which `sep` stands
// (overlapping occurrences each count). An empty `sep` gives 1.
int PlainFieldCount(const QString &text, const QString &sep);

// The position of the first `c` outside quotes, where every double quote and every
// apostrophe toggles one shared in-quote state; 0 when there is none.
int QuoteFreePos(const QString &text, QChar c);

// ---------------------------------------------------------------------------------------
// Replacing
// ---------------------------------------------------------------------------------------

// Applies the pairs (searches[i] -> replacements[i]) one after the other, each to the
// whole current result. Pairs whose search text is empty or equals its replacement are
// skipped. With `ignoreCase` search and replacement are lower-cased (Lower) first. For
// one pair (s, r):
//  - r does not contain s: the leftmost occurrence of s is replaced, again and again,
//    until none is left, so occurrences formed by a replacement with its neighbours are
//    replaced as well ("aaaa" with aa -> a gives "a"); with ignoreCase occurrences are
//    found in any case.
//  - r begins with s: the rest of r is inserted after every occurrence of s ("a&b" with
//    & -> &amp; gives "a&amp;b"); overlapping occurrences each count.
//  - r contains s elsewhere: every occurrence of s, taken from the end of the text
//    towards its start without overlaps, is replaced by r.
//  In the last two cases only occurrences written exactly as (the lower-cased) s count.
// Inserted text is never searched again in the last two cases. The first case resumes
// the search just before the replacement instead of restarting at the front, which
// gives the same result in time linear in the text; a pair whose replacements would go
// on without end stops after a bound of max(1,000,000, 16 x length) replacements.
// Throws EKOBUError("msr #args not equal") when the lists differ in length.
QString MultiReplace(const QString &text, const QStringList &searches,
                     const QStringList &replacements, bool ignoreCase);

// Replaces every occurrence of `search`, from left to right, by `replacement` (in
// place); inserted text is not searched again. Nothing happens when search equals
// replacement or either search or text is empty.
void ReplaceAll(const QString &search, const QString &replacement, QString &text);

// Every character c replaced by d.
QString ReplaceChar(QChar c, QChar d, const QString &text);

// Removes all trailing characters c (in place).
void StripTrailingChar(QString &text, QChar c);

// One trailing TAB, blank, "&", "+", ",", "-", "." or ";" removed; a trailing LF is
// removed together with a CR directly before it, when there is one. Otherwise the text
// is unchanged.
QString RemoveTrailingSeparator(const QString &text);

// Removes `suffix` from the end when the text is longer than it and ends with it;
// empties the text when it equals `suffix` (in place).
void RemoveSuffix(QString &text, const QString &suffix);

// The text with "\" appended when it is empty or does not end with "\".
QString EnsureTrailingBackslash(const QString &text);

// Splits at the first "<br/>" (`html`) or the first CR LF: `head` the text before it,
// `rest` the text after it; without a break `head` is the whole text and `rest` "".
void SplitAtFirstBreak(const QString &text, bool html, QString &head, QString &rest);

// The position (in the whole text) of the first `sub` that begins after the first
// `offset` characters; 0 when there is none.
int PosFrom(const QString &sub, const QString &text, int offset);

// When the text contains "<body" (any case): the text after the ">" that ends that start
// tag ("" when none does), with the first "</body>" and then the first "</html>" (any
// case) removed. Otherwise the text unchanged.
QString BodyOfHTML(const QString &text);

// ---------------------------------------------------------------------------------------
// Filling, shortening and picking
// ---------------------------------------------------------------------------------------

// Blanks added alternately (in front while the length is odd, behind while it is even)
// until the text is `width` long; a longer text is cut to `width`.
QString CenterText(const QString &text, int width);

// Blanks put in front until the text is `width` long; a longer text is unchanged.
QString PadLeft(const QString &text, int width);

// "...." when the text begins with "0020"; the text when it is shorter than `max`;
// otherwise its first `max` characters followed by "..".
QString ShortenText(const QString &text, int max);

// The characters after the first "{" up to the next "}"; without "{" or without a "}"
// after it the one-character text holding the character of code 0.
QString TextInBraces(const QString &text);

// false for an empty text; else whether it begins with `prefix` (an empty prefix
// always matches). Ignoring case compares both lower-cased.
bool StartsWithText(const QString &text, const QString &prefix, bool ignoreCase);

// The index (from 0) of the first entry equal to `text`; -1 when none.
int IndexOfText(const QString &text, const QStringList &items, bool ignoreCase);

// The index (from 0) of the first entry with which `text` begins (StartsWithText);
// -1 when none.
int IndexOfPrefix(const QString &text, const QStringList &items, bool ignoreCase);

// The index of the first entry with which `text` begins (both upper-cased unless
// `caseSensitive`), `rest` the text after that entry; -1 and rest "" when none.
int MatchPrefix(const QString &text, const QStringList &items, bool caseSensitive, QString &rest);

// `a` when the condition holds, else `b`.
QString IfThenText(bool condition, const QString &a, const QString &b);

// The decimal text of an integer.
QString IntToText(qint64 i);

// The integer of a decimal text (optional sign, digits); -1 when the text is not one.
int TextToIntOrMinus1(const QString &text);

// The smaller and the larger of two integers.
int MinOf(int a, int b);
int MaxOf(int a, int b);

// ---------------------------------------------------------------------------------------
// Numbers in free text. The decimal separator is KOBUText::kDecimalSeparator (","); the
// conversions accept "," or "." as the decimal mark (KOBUText::TextToFloat).
// ---------------------------------------------------------------------------------------

// The number written from the first "+", "-" or digit of the text up to its last digit
// ("ca. 12,5 kg" -> 12.5). false and value 0 when there is no such start, no digit after
// it, or the conversion fails.
bool TryReadNumber(const QString &text, double &value);

// The value of TryReadNumber, or 0.
double ReadNumber(const QString &text);

// true when the text is not empty, begins with a digit or "-", and all further
// characters are digits ("-" alone is true).
bool IsIntegerText(const QString &text);

// The digits and minus signs of the text in their order, plus the rightmost "," at its
// place; everything else is dropped ("EUR 1.234,50" -> "1234,50").
QString NumberChars(const QString &text);

// The digits and minus signs of the text in their order.
QString IntegerChars(const QString &text);

// IntegerChars(text) as a decimal integer; `fallback` when that is empty or not one.
int ReadInteger(const QString &text, int fallback);

// The first "," and the first "." each made the decimal separator, then converted; 0
// when that fails ("12.5" and "12,5" give 12.5; "1.234,5" gives 0).
double CommaTextToFloat(const QString &text);

// All but ",", "-", "." and digits dropped, then CommaTextToFloat.
double NumberTextToFloat(const QString &text);

// A number written after a pattern, the German way (group separator ".", decimal
// separator ","). In the pattern "0" is a digit that is always written, "#" a digit
// written only when it is significant, "," anywhere before the decimal position asks
// for groups of three, the first "." is the decimal position; text in single or
// double quotes and every other character is written as it stands. Digits beyond the
// integer placeholders are written in front of the leftmost one. The value is rounded
// to the pattern's decimal places with RoundDecimalDigits (halves away from zero on
// its 15-digit form): "#,##0.00" with -1234.5 gives "-1.234,50", "0.00" with 12.345
// "12,35", "0" with 2.5 "3". An empty pattern, NaN and infinities give FloatToText.
QString FormatFloatPattern(const QString &pattern, double value);

// A 64-bit value of 1 to 16 hexadecimal digits; 0 for the empty text, more than 16
// characters or any other character. 16 digits fill all 64 bits (FFFFFFFFFFFFFFFF is -1).
qint64 HexToInt(const QString &text);

// ---------------------------------------------------------------------------------------
// Character classes. Each is true for the empty text; a character above code 255 is in
// none of the sets.
//   letters      65-90, 97-122, 156, 159, 192-214, 216-246, 248-255
//   digits       48-57
//   white space  9, 10, 13, 32
// ---------------------------------------------------------------------------------------

bool IsNumberLike(const QString &text); // "+", ",", "-", "." or digits
bool IsDigits(const QString &text);
bool IsLetters(const QString &text);
bool IsWordText(const QString &text); // letters, "-" or "/"
bool IsNameText(const QString &text); // letters, blank, "-" or "/"
bool IsWhitespace(const QString &text);
bool IsIdentifier(const QString &text); // letters, digits, "." or "_"

// A name that is safe as one file or folder name on every platform: the characters
// " ' * + , / : ; < = > ? [ \ ] | and control characters (below 32, and 127) become "_",
// trailing dots and blanks each become "_" (so neither "." nor ".." can result), and a
// Windows device name (CON, PRN, AUX, NUL, COM0-9, LPT0-9, CONIN$, CONOUT$, with or
// without an extension, in any case) gets a "_" in front. The empty text stays empty.
QString SafeFileName(const QString &text);

// Whether the whole text fits the mask of typed runs. A "%" starts a typed element of
// four characters: "%", a type letter, minimum and maximum length (a digit each, or "-"
// for no limit). Types: A letters, N IsNumberLike, R digits, S white space, T IsNameText,
// W IsWordText (other letters: no test). Every other mask character must stand in the
// text as it is. A typed run ends at the next mask character, or, when another typed
// element follows directly, at the first character of that element's class (letters for
// A, T, W; digits for N, R; white space for S). `list`, when given, is emptied and
// receives the run of each typed element in order. "%R12.%R12.%R14" fits "1.5.2024"
// (runs 1, 5, 2024) and neither "1.123.2024" nor "1.5.20245".
bool MatchMask(const QString &mask, const QString &text, QStringList *list = nullptr);

// ---------------------------------------------------------------------------------------
// Escapes and encodings
// ---------------------------------------------------------------------------------------

// The escape words of parameter strings replaced, in this order (MultiReplace):
// "#null" -> "", "#komma" -> ", ", "\komma" -> ",", "\tab" -> " ", "\semi" -> ";",
// "\colon" -> ":", "\blank" -> " ", "\newline" -> "<br/>", "\slash" -> "/",
// "\bslash" -> "\", "\minus" -> "-", "#tab" -> " ", "#newline" -> "<br/>", "#cbo" -> "{",
// "#cbc" -> "}", "#bs" -> "\", "#quot" -> "&quot;".
QString DecodeEscapeWords(const QString &text);

// acc becomes acc + sep + text, or text when acc is empty (in place); a result that is
// exactly "#newline" becomes CR LF.
void AppendWithSeparator(QString &acc, const QString &text, const QString &sep);

// The text form of string values inside XML: LF -> "%%10$", CR -> "%%13$", the other
// control characters (0-9, 11, 12, 14-31) -> "&#" + code + ";", '"' -> "&quot;",
// "&" -> "&amp;", "<" -> "&lt;", ">" -> "&gt;". An XML parser refuses the references to
// control characters, so our readers of this form decode them before parsing.
QString EncodeSpecialChars(const QString &text);

// Reverses EncodeSpecialChars: "&lt;", "&gt;", "&amp;", "&#34;", "&quot;", "&#8364;"
// (MultiReplace, in this order), then the repair of mis-decoded UTF-8 (below), then
// "&#n;" for n = 127..255 and then 0..31, then DecodePercentCodes. Text without "&" and
// "%%" only gets the repair (RepairUtf8): "MÃ¼ller" -> "Müller", while "Müller" is kept.
QString DecodeSpecialChars(const QString &text);

// The repair of UTF-8 that was read as Windows-1252 (see DecodeSpecialChars): each unit
// becomes its byte in that code page; when every unit has one, some byte is above 0x7F
// and the bytes form valid UTF-8, the result is the decoded UTF-8 ("StraÃŸe" ->
// "Straße", "â‚¬" -> "€"). Otherwise the text is returned unchanged, so correct text
// never gains replacement characters.
QString RepairUtf8(const QString &text);

// When the text contains "%%": for n = 0..last in turn every "%%" + n + "$" becomes the
// character of code n.
QString DecodePercentCodes(const QString &text, int last = 31);
// "&lt;", "&gt;", "&amp;", "&#34;", "&quot;", "&#8364;" replaced by "<", ">", "&", '"',
// '"', "€" (MultiReplace, in this order, each until it no longer occurs: "&amp;amp;"
// gives "&").
QString DecodeMarkupEntities(const QString &text);
// When the text contains "&#": every "&#" + n + ";" becomes the character of code n,
// first for n = 127..255, then for n = 0..lastControl.
QString DecodeCharReferences(const QString &text, int lastControl);

// "&auml;", "&Auml;", "&Ouml;", "&ouml;", "&uuml;", "&Uuml;", "&szlig;", "&copy;",
// "&euro;", "&nbsp;" replaced, in this order, by ä Ä Ö ö ü Ü ß © € and U+00A0; no other
// entity is decoded.
QString DecodeHTMLEntities(const QString &text);

// Small accented letters to plain ones: à-æ -> a, ç -> c, è-ë -> e, ì-ï -> i, ð -> d,
// ñ -> n, ò-ö and ø -> o, ù-ü -> u, ý and ÿ -> y, þ -> p. Capitals are unchanged.
QString Transliterate(const QString &text);

// "ö" -> "oe", "ü" -> "ue", "ä" -> "ae", "ø" -> "oe", "æ" -> "ae", "ß" -> "ss" (in this
// order), then Transliterate. "Müßig" -> "Muessig".
QString ToASCIIName(const QString &text);

// "$" -> "__D", "/" -> "__S", "\" -> "__B", "&" -> "__A", "§" -> "__P", "#" -> "__C",
// "{" -> "__X1", "}" -> "__X2", "=" -> "__EQ", "-" -> "__M" (in this order); "ERROR"
// when the result is not IsIdentifier.
QString EncodeIdentifier(const QString &text);

// The same ten pairs the other way round, in the same order.
QString DecodeIdentifier(const QString &text);

// ---------------------------------------------------------------------------------------
// XML on plain text: one element or attribute read out of a small XML text by substring
// search. Nested elements of the same name are not recognised (the first end tag closes
// the element); no entity is decoded except by AttributeValue.
// ---------------------------------------------------------------------------------------

// The content of the k-th (from 1) element `name`; "" when there is none.
QString ElementText(const QString &xml, const QString &name, int k);

// The k-th element `name` with its tags; "" when there is none.
QString ElementXML(const QString &xml, const QString &name, int k);

// Attribute `attr` (in double quotes) of the first element `name`, passed through
// XMLUnescape; XMLUnescape(fallback) when there is none.
QString AttributeValue(const QString &xml, const QString &name, const QString &attr,
                       const QString &fallback);

// AttributeValue(xml, name, attr, "0") as a number; 0 when it is none.
double AttributeAsFloat(const QString &xml, const QString &name, const QString &attr);

// AttributeAsFloat rounded to the nearest integer, halves to the even neighbour.
qint64 AttributeAsInt(const QString &xml, const QString &name, const QString &attr);

// "&" -> "&amp;" (first), '"' -> "&quot;", "<" -> "&lt;", ">" -> "&gt;", "€" -> "¤"
// (U+00A4), LF -> "&#10;", CR -> "&#13;", TAB -> "&#9;".
QString XMLEscape(const QString &text);

// Reverses XMLEscape: unchanged without "&" and "¤"; else "&lt;", "&gt;", "&amp;",
// "&#34;", "&quot;", "¤", "&#10;", "&#13;", "&#9;" replaced in this order; then, when
// "&#" is left, "&#n;" for n = 0..255 in turn becomes the character n.
QString XMLUnescape(const QString &text);

// XMLUnescape without the "¤" pair, and only when the text contains "&".
QString XMLUnescapePlain(const QString &text);
