#pragma once

#include <QString>

// Name matching of the officials search.
namespace SyncTextMatch {

// Lower case, umlauts spelt out (ä -> ae, ß -> ss), other accents dropped, only
// letters and digits kept: "Müller-Lüdenscheidt" and "MUELLER LUEDENSCHEIDT" fold
// alike.
QString Fold(const QString &aName);

// The Cologne phonetic code of a name: "Meier", "Mayer" and "Meyer" all give "67".
QString ColognePhonetic(const QString &aName);

} // namespace SyncTextMatch
