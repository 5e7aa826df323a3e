#include "Layout.h"

#include <algorithm>

#include "Native.h"

namespace cps::gui {

void TLayout::Remember(TControl& Control)
{
    const TWinControl* Parent = Control.Parent();
    if (Parent == nullptr)
        return;
    Control.FAnchorRight = Parent->ClientWidth() - Control.FBounds.Right;
    Control.FAnchorBottom = Parent->ClientHeight() - Control.FBounds.Bottom;
}

namespace {

// One axis: an edge anchored on both sides stretches, anchored on the far
// side only moves, anchored on the near side only (or neither) stays.
void PlaceAxis(bool Near, bool Far, Integer ParentSize, Integer FarDistance, Integer& Start, Integer& End)
{
    const Integer Size = End - Start;
    if (Far && Near) {
        End = ParentSize - FarDistance;
        if (End < Start)
            End = Start;
    } else if (Far) {
        End = ParentSize - FarDistance;
        Start = End - Size;
    }
}

}  // namespace

TRect TLayout::Placed(const TControl& Control, Integer Width, Integer Height)
{
    TRect R = Control.FBounds;
    const TAnchors A = Control.FAnchors;
    switch (Control.FAlign) {
    case alNone:
        PlaceAxis(A.Contains(akLeft), A.Contains(akRight), Width, Control.FAnchorRight, R.Left, R.Right);
        PlaceAxis(A.Contains(akTop), A.Contains(akBottom), Height, Control.FAnchorBottom, R.Top, R.Bottom);
        break;
    case alTop:
        R = TRect{0, 0, Width, R.Height()};
        break;
    case alBottom: {
        // Anchored to the top as well, the control keeps its top edge and
        // grows with the parent; otherwise it keeps its height.
        const Integer Top = A.Contains(akTop) ? R.Top : Height - R.Height();
        R = TRect{0, std::min(Top, Height), Width, Height};
        break;
    }
    case alLeft:
        R = TRect{0, 0, R.Width(), Height};
        break;
    case alRight:
        R = TRect{Width - R.Width(), 0, Width, Height};
        break;
    case alClient:
        R = TRect{0, 0, Width, Height};
        break;
    }
    return R;
}

void TLayout::Place(TControl& Control, Integer Width, Integer Height)
{
    const TRect R = Placed(Control, Width, Height);
    if (R == Control.FBounds)
        return;
    const bool Resized = R.Width() != Control.FBounds.Width() || R.Height() != Control.FBounds.Height();
    Control.FBounds = R;
    Control.ApplyBounds();
    if (Resized)
        if (auto* Container = dynamic_cast<TWinControl*>(&Control))
            Container->Realign();
}

void TLayout::Resize(TWinControl& Container, Integer Width, Integer Height)
{
    Container.FBounds.Right = Container.FBounds.Left + Width;
    Container.FBounds.Bottom = Container.FBounds.Top + Height;
    Container.Realign();
}

void TLayout::CollectTabOrder(const TWinControl& Container, std::vector<TNativeControl*>& Order)
{
    for (TControl* Control : Container.Controls()) {
        auto* Child = dynamic_cast<TWinControl*>(Control);
        if (Child == nullptr || Child->Native() == nullptr)
            continue;
        if (Child->TabStop())
            Order.push_back(Child->Native());
        CollectTabOrder(*Child, Order);
    }
}

}  // namespace cps::gui
