#pragma once

#include <QFont>

// The font of the program's texts: editors of free texts, the publication and its PDF.
// "Segoe UI" where it exists (Windows), else the metric-compatible "Liberation Sans", else
// "DejaVu Sans"; 14 px. The families are named one by one: Qt skips an alias such as "Arial"
// in a family list and falls back to fontconfig's substitute of the first family.
QFont KOBUTextFont();

constexpr int KOBUTextFontPixels = 14;

// The zoom of the displays of the program's texts (the text view, the publication): whole
// steps of a factor 1.1, from MinStep to MaxStep. Factors are computed from the step, so
// zooming in and out again gives exactly the start. Display only: what is stored or printed
// keeps the text font.
namespace KOBUTextZoom {
constexpr int MinStep = -10;
constexpr int MaxStep = 20;
// 1.1 to the power of aStep.
double Factor(int aStep);
// The text font at KOBUTextFontPixels × Factor(aStep), rounded, at least 1 px.
QFont Font(int aStep);
// The step one further in or out, within the bounds.
int In(int aStep);
int Out(int aStep);
} // namespace KOBUTextZoom
