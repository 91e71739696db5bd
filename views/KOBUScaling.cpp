#include "KOBUScaling.h"

#include <QFont>
#include <QLabel>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

#include <cmath>

namespace {

// The design and applied values of a quantity are written together; designValue ignores one
// without the other.
const char *const kFactor = "_kobu_scale";
const char *const kFontDesign = "_kobu_font_design";
const char *const kFontApplied = "_kobu_font_applied";
const char *const kWidthDesign = "_kobu_width_design";
const char *const kWidthApplied = "_kobu_width_applied";
const char *const kHeightDesign = "_kobu_height_design";
const char *const kHeightApplied = "_kobu_height_applied";

// The design value of a scaled quantity whose current value is aCurrent.
double designValue(const QWidget *w, const char *aDesign, const char *aApplied, double aCurrent)
{
    const QVariant design = w->property(aDesign);
    const QVariant applied = w->property(aApplied);
    // Design 30 at factor 1.5 applies 45. If the widget still has 45, the next pass starts from 30
    // again; if it has been set to 40 meanwhile, 40 is the new design value.
    if (design.isValid() && applied.isValid() && applied.toDouble() == aCurrent)
        return design.toDouble();
    return aCurrent;
}

// The product of the factors of every scale container at or above aWidget.
double effectiveFactor(const QWidget *aWidget)
{
    double factor = 1.0;
    for (const QWidget *w = aWidget; w; w = w->parentWidget()) {
        const QVariant own = w->property(kFactor);
        if (own.isValid())
            factor *= own.toDouble();
    }
    return factor;
}

// aOuter: the factor that reaches a container from the containers above it (1 for the
// outermost). An inherited font of a nested container already carries aOuter, so its
// design value is the inherited size without it.
void scaleFont(QWidget *w, double aFactor, bool aContainer, double aOuter)
{
    if (!aContainer && !w->testAttribute(Qt::WA_SetFont))
        return;
    QFont font = w->font();
    const bool pixels = font.pointSizeF() <= 0;
    const double current = pixels ? font.pixelSize() : font.pointSizeF();
    if (current <= 0)
        return;
    const double inherited =
        aContainer && !w->testAttribute(Qt::WA_SetFont) && aOuter > 0 ? current / aOuter : current;
    const double design = designValue(w, kFontDesign, kFontApplied, inherited);
    if (pixels)
        font.setPixelSize(qMax(1, int(std::lround(design * aFactor))));
    else
        font.setPointSizeF(design * aFactor);
    w->setFont(font);
    w->setProperty(kFontDesign, design);
    w->setProperty(kFontApplied, pixels ? double(font.pixelSize()) : font.pointSizeF());
}

void scaleFixedSize(QWidget *w, double aFactor)
{
    if (w->minimumWidth() == w->maximumWidth() && w->minimumWidth() > 0) {
        const double design = designValue(w, kWidthDesign, kWidthApplied, w->minimumWidth());
        // At least 1, because a size of 0 would fail the test above and drop out of later passes.
        const int width = qMax(1, int(std::lround(design * aFactor)));
        w->setFixedWidth(width);
        w->setProperty(kWidthDesign, design);
        w->setProperty(kWidthApplied, double(width));
    }
    if (w->minimumHeight() == w->maximumHeight() && w->minimumHeight() > 0) {
        const double design = designValue(w, kHeightDesign, kHeightApplied, w->minimumHeight());
        const int height = qMax(1, int(std::lround(design * aFactor)));
        w->setFixedHeight(height);
        w->setProperty(kHeightDesign, design);
        w->setProperty(kHeightApplied, double(height));
    }
}

// Scales aWidget and everything below it by aFactor; aContainerRoot when aWidget is a
// container, reached with aOuter from the containers above it. A container below
// multiplies its own factor in.
void scaleTree(QWidget *aWidget, double aFactor, bool aContainerRoot, double aOuter)
{
    scaleFont(aWidget, aFactor, aContainerRoot, aOuter);
    scaleFixedSize(aWidget, aFactor);
    // A parent's font reaches its children only after the parent's own change; they
    // follow in tree order.
    for (QWidget *child : aWidget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        const QVariant own = child->property(kFactor);
        if (own.isValid())
            scaleTree(child, aFactor * own.toDouble(), true, aFactor);
        else
            scaleTree(child, aFactor, false, aOuter);
    }
}

} // namespace

namespace KOBUScaling {

void SetScale(QWidget *aContainer, double aFactor)
{
    if (!aContainer || !(aFactor > 0) || !std::isfinite(aFactor))
        return;
    aContainer->setProperty(kFactor, aFactor);
    const double outer = effectiveFactor(aContainer->parentWidget());
    scaleTree(aContainer, outer * aFactor, true, outer);
}

double Scale(const QWidget *aContainer)
{
    const QVariant factor = aContainer ? aContainer->property(kFactor) : QVariant();
    return factor.isValid() ? factor.toDouble() : 1.0;
}

void Rescale(QWidget *aWidget)
{
    for (const QWidget *w = aWidget; w; w = w->parentWidget()) {
        if (w->property(kFactor).isValid()) {
            const bool root = w == aWidget;
            scaleTree(aWidget, effectiveFactor(aWidget), root,
                      root ? effectiveFactor(aWidget->parentWidget()) : 1.0);
            return;
        }
    }
}

void SetDesignFont(QWidget *aWidget, const QFont &aFont)
{
    aWidget->setFont(aFont);
    aWidget->setProperty(kFontDesign, QVariant());
    aWidget->setProperty(kFontApplied, QVariant());
    Rescale(aWidget);
}

} // namespace KOBUScaling

QWidget *CreateKOBUHeading(QWidget *aParent)
{
    auto *heading = new QWidget(aParent);
    heading->setObjectName(QStringLiteral("Heading"));
    auto *layout = new QVBoxLayout(heading);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const auto &[text, size] :
         {std::pair{QStringLiteral("KObU"), 36}, std::pair{QStringLiteral("Ortanix"), 24}}) {
        auto *line = new QLabel(text, heading);
        line->setAlignment(Qt::AlignCenter);
        // The style sheet sets no font, because a font given there would override setFont and with
        // it the scaling.
        line->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
        QFont font(QStringLiteral("Arial Rounded MT Bold"));
        // Pixel sizes at factor 1; at 1.5 the two lines become 54 and 36.
        font.setPixelSize(size);
        line->setFont(font);
        layout->addWidget(line);
    }
    return heading;
}
