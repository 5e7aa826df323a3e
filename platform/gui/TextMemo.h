// A memo's text without a window: what a memo uses until it has a parent.
#pragma once

#include "Native.h"

namespace cps::gui {

class TTextMemo : public TNativeMemo {
public:
    void SetBounds(const TRect&) override {}
    void SetText(const String& Text) override;
    String Text() const override { return FText; }
    void SetFont(const TFont&) override {}
    void SetColor(TColor) override {}
    void SetVisible(bool) override {}
    void SetEnabled(bool) override {}
    void SetFocus() override {}
    bool Focused() const override { return false; }

    const String& LineBreak() const override;
    Integer TextLength() const override { return static_cast<Integer>(FText.size()); }
    Integer LineCount() const override;
    Integer LineStart(Integer Index) const override;
    Integer LineLength(Integer Index) const override;
    String Line(Integer Index) const override;
    void Replace(Integer Start, Integer Length, const String& Text) override;
    Integer SelStart() const override { return FCaret; }
    Integer SelLength() const override { return 0; }
    void SetCaret(Integer Position) override;
    // Without a window everything is in view.
    bool EndInView() const override { return true; }
    // A text without a window has no selection to copy.
    void CopyToClipboard() override {}
    // Nothing is visible without a window.
    TTextCells VisibleCells() const override { return {}; }
    TPoint TextOrigin() const override { return {}; }
    void SetScrollBars(TScrollStyle) override {}
    void SetWordWrap(bool) override {}
    void SetReadOnly(bool) override {}
    void SetWantTabs(bool) override {}

private:
    String FText;
    Integer FCaret = 0;
};

// Text with every CR LF and lone CR turned into LF.
String ToLineFeeds(const String& Text);

}  // namespace cps::gui
