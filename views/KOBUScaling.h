#pragma once

#include <QObject>

class QFont;
class QWidget;

// Display scaling of a widget subtree at run time.
//
// Widgets have no scale of their own, so a scale container (the main window's data area,
// its module list) carries a factor, and every font and fixed size below it is its
// design value times that factor:
//  - the container's own font, and every font a widget below it sets itself (fonts that
//    are only inherited follow their parent without being touched);
//  - every fixed width or height (minimum equal to maximum).
// The design value is the one the widget's own code set last: the scaler remembers what
// it applied, so a value that differs from that was set by the program since and
// becomes the new design value (a control that resets its height when it loads keeps
// being scaled).
// A scale container inside another multiplies their factors: a view that shows itself
// smaller on some screens is a container of its own inside the data area.
namespace KOBUScaling {

// Makes aContainer a scale container with aFactor (> 0; other factors are ignored) and
// applies it to its whole subtree.
void SetScale(QWidget *aContainer, double aFactor);

// The factor of aContainer itself (not multiplied with the containers above it); 1 for a
// widget that never was given one.
double Scale(const QWidget *aContainer);

// Applies the factors of the scale containers at or above aWidget (multiplied) to aWidget's
// subtree; for widgets created or refilled after the last SetScale. Nothing outside a
// container.
void Rescale(QWidget *aWidget);

// Gives aWidget aFont as its new design font and applies the factor of the scale
// containers above it (a design value that happens to equal the size applied before is taken
// as new, too).
void SetDesignFont(QWidget *aWidget, const QFont &aFont);

} // namespace KOBUScaling

// Something whose display scale the views may read and set (the main window).
class IKOBUScalable
{
public:
    virtual ~IKOBUScalable() = default;
    // The scale last set for the data area and the module list.
    virtual float Scale() const = 0;
    // The scale the data area carries now.
    virtual double DataScale() const = 0;
    // The width of the module list's column (0 while it is hidden).
    virtual int LeftWidth() const = 0;
    // Scales the data area and the module list by aScale at once (ignored unless > 0);
    // the module list's column keeps its unscaled width, and Scale becomes aScale.
    virtual void SetDisplayScale(double aScale) = 0;
    // How large the screen is against the design (work-area width / 1920); the message
    // dialogs scale their size by it.
    virtual double ScreenFactor() const = 0;
};
#define IKOBUScalable_iid "KOBU.IKOBUScalable"
Q_DECLARE_INTERFACE(IKOBUScalable, IKOBUScalable_iid)

// The program's heading ("KObU" over "Ortanix", white) as on the login page: two plain
// lines, so that it follows the display scale like every other font.
QWidget *CreateKOBUHeading(QWidget *aParent);
