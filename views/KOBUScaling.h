#pragma once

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
namespace KOBUScaling {

// Makes aContainer a scale container with aFactor (> 0; other factors are ignored) and
// applies it to its whole subtree.
void SetScale(QWidget *aContainer, double aFactor);

// The factor of aContainer; 1 for a widget that never was given one.
double Scale(const QWidget *aContainer);

// Applies the factor of the nearest scale container at or above aWidget to aWidget's
// subtree; for widgets created or refilled after the last SetScale. Nothing outside a
// container.
void Rescale(QWidget *aWidget);

} // namespace KOBUScaling
