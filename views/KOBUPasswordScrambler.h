#pragma once

#include <QString>

// The scrambler of passwords in the local settings file (files of earlier versions hold
// their saved password this way). Not encryption: it only keeps the password from
// being read at a glance.
//
// Symbols come from a fixed alphabet of 64 characters; a key is 16 distinct symbols.
// Every character (below 256) becomes two key symbols, the key rotating after each, and
// random filler symbols from the rest of the alphabet surround them.

// The key of the settings file: the environment variable KOBU_SETTINGS_KEY when it
// holds a valid key, else the program's default.
QString SettingsKey();

// Whether aKey has at least 16 characters, all from the alphabet, none repeated.
bool IsValidScrambleKey(const QString &aKey);

// Empty for an invalid key or a password with a character at or above U+0100.
QString ScramblePassword(const QString &aPlain, const QString &aKey, int aMinFill, int aMaxFill);

// U+0001 alone for an invalid key or an odd number of key symbols; empty when the
// text holds no key symbol.
QString DescramblePassword(const QString &aText, const QString &aKey);

// The answer of DescramblePassword that means "no password".
inline bool IsScrambleFailure(const QString &aDescrambled)
{
    return aDescrambled == QString(QChar(1));
}
