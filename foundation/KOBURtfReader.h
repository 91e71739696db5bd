#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Reads RTF into a flat list of elements: text runs with their character and paragraph
// formatting, paragraph ends, line breaks, tabs, list starts, items and ends, and
// pictures. It is what the text editor's RTF import and paste and the plain-text
// conversion of RTF values are built on.
//
// The reader never raises and never crashes on malformed input: it gives what it read
// up to the point where the text stops making sense (unbalanced braces, a cut-off
// control word). Its bounds:
//  - groups deeper than KOBURtfMaxGroupDepth are read without stacking their
//    formatting (a change inside one stays in force after its end);
//  - "\binN" skips N bytes, at most the rest of the input;
//  - "\ucN" is clamped to 0 .. 16;
//  - a control word keeps at most 32 letters (longer ones match nothing), a numeric
//    parameter is clamped to the 32-bit range.
// "\'hh" is read through the code page of "\ansicpg" (1252 by default; other code pages
// are read as 1252 too: writers add the exact character as "\uN" anyway). "\uN" skips
// the N replacement characters that follow ("\ucN", 1 by default). Destinations that
// hold no visible text ("{\*...}", font and colour tables, style sheets, document
// information, headers and footers, objects) are skipped.

inline constexpr int KOBURtfMaxGroupDepth = 128;

enum class TKOBURtfElementKind {
    Text,         // a run of characters with one formatting
    ParagraphEnd, // "\par"
    LineBreak,    // "\line"
    Tab,          // "\tab"
    ListStart,    // before the first item of a list
    ListItem,     // the bullet or number of an item ("\pntext", "\listtext")
    ListEnd,      // after the last paragraph of a list
    Picture,      // "\pict" (its bytes are not kept)
};

enum class TKOBURtfAlignment { Left, Center, Right, Justify };

struct TKOBURtfElement
{
    TKOBURtfElementKind Kind = TKOBURtfElementKind::Text;
    // The characters of a text run; the bullet or number of a list item (without tabs
    // and surrounding blanks).
    QString Text;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    QString FontName;     // "" when the font table does not name the font
    double FontSize = 12; // points
    TKOBURtfAlignment Alignment = TKOBURtfAlignment::Left;

    bool operator==(const TKOBURtfElement &) const = default;
};

// The elements of an RTF text. A QString holds the RTF as characters: characters above
// code 127 are text as they stand.
QList<TKOBURtfElement> ReadRtfElements(const QString &aRtf);
// The same for RTF bytes (8-bit characters are read as Windows-1252).
QList<TKOBURtfElement> ReadRtfElements(const QByteArray &aRtf);

// The plain text of an RTF text: text runs as they are, paragraph ends and line breaks
// as CR LF, tabs as TAB, a list item as its bullet or number followed by a TAB.
QString RtfToPlainText(const QString &aRtf);
