/*
 * Writes each password character as two symbols taken from the key and mixes them with filler that
 * shares no symbol with the key. Descrambling drops whatever is not in the key and looks up the
 * positions of the rest. Both directions must rotate the key once after each symbol, in the same
 * order, or stored texts can no longer be read. IsValidScrambleKey guards both directions, because
 * rotation and lookup need a long enough key without repeats.
 */
#include "KOBUPasswordScrambler.h"

#include <QRandomGenerator>

namespace {

const QString &alphabet()
{
    static const QString a =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-");
    return a;
}

QString defaultKey()
{
    return QStringLiteral("Qk7-tZb2Xp9LmR4w");
}

// Moves the last character to the front.
void rotate(QString &aKey)
{
    // Needs a non-empty key; the callers check it first.
    aKey.prepend(aKey.back());
    aKey.chop(1);
}

// n characters drawn without repetition from the alphabet less the key's characters.
QString randomFiller(int n, const QString &aKey)
{
    // A key of 16 symbols leaves 48, so a longer request ends at 48 characters.
    QString rest;
    for (const QChar c : alphabet()) {
        if (!aKey.contains(c))
            rest += c;
    }
    QString out;
    for (int i = 0; i < n && !rest.isEmpty(); ++i) {
        const int pos = int(QRandomGenerator::global()->bounded(quint32(rest.size())));
        out += rest[pos];
        rest.remove(pos, 1);
    }
    return out;
}

int randomBelow(int n)
{
    // The bound is exclusive: n = 3 gives 0 to 2.
    return n > 0 ? int(QRandomGenerator::global()->bounded(quint32(n))) : 0;
}

} // namespace

bool IsValidScrambleKey(const QString &aKey)
{
    if (aKey.size() < 16)
        return false;
    // Repeats are refused because descrambling finds a symbol by its first position in the key.
    for (qsizetype i = 0; i < aKey.size(); ++i) {
        if (!alphabet().contains(aKey[i]) || aKey.indexOf(aKey[i], i + 1) >= 0)
            return false;
    }
    return true;
}

QString SettingsKey()
{
    const QString configured = qEnvironmentVariable("KOBU_SETTINGS_KEY");
    return IsValidScrambleKey(configured) ? configured : defaultKey();
}

QString ScramblePassword(const QString &aPlain, const QString &aKey, int aMinFill, int aMaxFill)
{
    if (aMaxFill < aMinFill)
        std::swap(aMinFill, aMaxFill);
    aMinFill = qMax(aMinFill, 0);
    aMaxFill = qMin(aMaxFill, 100);
    aMinFill = qMin(aMinFill, aMaxFill);
    if (!IsValidScrambleKey(aKey))
        return {};
    QString key = aKey;
    QString symbols;
    for (const QChar c : aPlain) {
        if (c.unicode() >= 256)
            return {};
        // The low four bits come first. With the key ABCDEFGHIJKLMNOP, 'A' (65 = 4 * 16 + 1) gives
        // B at position 1; after the rotation to PABC..., position 4 gives D.
        symbols += key[c.unicode() % 16];
        rotate(key);
        symbols += key[c.unicode() / 16];
        rotate(key);
    }
    // With limits 2 and 5 the leading filler asks for 3 to 5 characters, and the filler after each
    // symbol for 2 to 4.
    QString out = randomFiller(randomBelow(aMaxFill - aMinFill) + aMinFill + 1, aKey);
    for (const QChar s : symbols)
        out += s + randomFiller(randomBelow(aMaxFill - aMinFill) + aMinFill, aKey);
    return out;
}

QString DescramblePassword(const QString &aText, const QString &aKey)
{
    const QString failure(QChar(1));
    if (!IsValidScrambleKey(aKey))
        return failure;
    QString kept;
    for (const QChar c : aText) {
        if (aKey.contains(c))
            kept += c;
    }
    if (kept.isEmpty())
        return {};
    if (kept.size() % 2 != 0)
        return failure;
    QString key = aKey;
    QString out;
    for (qsizetype i = 0; i < kept.size(); i += 2) {
        const qsizetype lo = key.indexOf(kept[i]);
        rotate(key);
        const qsizetype hi = key.indexOf(kept[i + 1]);
        // Reverses the example above: positions 1 and 4 give 1 + 16 * 4 = 65.
        out += QChar(char16_t(lo + 16 * hi));
        rotate(key);
    }
    return out;
}
