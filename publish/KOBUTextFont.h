#pragma once

#include <QFont>

// The font of the program's texts: editors of free texts, the publication and its PDF.
// "Segoe UI" where it exists (Windows), else the metric-compatible "Liberation Sans", else
// "DejaVu Sans"; 14 px. The families are named one by one: Qt skips an alias such as "Arial"
// in a family list and falls back to fontconfig's substitute of the first family.
QFont KOBUTextFont();

constexpr int KOBUTextFontPixels = 14;
