#include "KOBUTextFont.h"

#include <QStringList>

QFont KOBUTextFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans")});
    font.setPixelSize(KOBUTextFontPixels);
    return font;
}
