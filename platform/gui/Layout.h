// Placement of controls in their parent: anchors and alignment, and the tab
// order across a form.
#pragma once

#include <vector>

#include <platform/gui/Controls.h>

namespace cps::gui {

class TNativeControl;

struct TLayout {
    // Takes the control's distances to its parent's right and bottom edges,
    // which its anchors keep from now on.
    static void Remember(TControl& Control);
    // Moves and sizes the control for a parent client area of Width × Height.
    static void Place(TControl& Control, Integer Width, Integer Height);
    // The window system resized Container: takes the new size as it is
    // (without handing it back) and places the children.
    static void Resize(TWinControl& Container, Integer Width, Integer Height);
    // The bounds Place gives the control, without applying them.
    static TRect Placed(const TControl& Control, Integer Width, Integer Height);
    // The native windows of Container's focusable descendants, in tab order.
    static void CollectTabOrder(const TWinControl& Container, std::vector<TNativeControl*>& Order);
};

}  // namespace cps::gui
