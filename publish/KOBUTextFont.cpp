/*
 * Builds the program's text font and derives every zoomed size from its base pixel size, so the
 * step alone decides the result.
 */
#include "KOBUTextFont.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

QFont KOBUTextFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans")});
    font.setPixelSize(KOBUTextFontPixels);
    return font;
}

namespace KOBUTextZoom {

double Factor(int aStep)
{
    return std::pow(1.1, aStep);
}

QFont Font(int aStep)
{
    QFont font = KOBUTextFont();
    // 14 × 1.21 = 16.94 gives 17 px for step 2.
    font.setPixelSize(std::max(1, int(std::lround(KOBUTextFontPixels * Factor(aStep)))));
    return font;
}

int In(int aStep)
{
    return std::clamp(aStep + 1, MinStep, MaxStep);
}

int Out(int aStep)
{
    return std::clamp(aStep - 1, MinStep, MaxStep);
}

} // namespace KOBUTextZoom
