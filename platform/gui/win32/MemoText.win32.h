// The text of a memo as the EDIT control holds it (lines end with CR LF),
// with the start of every line: what a memo answers from while its window
// has not caught up yet.
#pragma once

#include <vector>

#include <platform/Types.h>

namespace cps::gui::win32 {

class TMemoText {
public:
    TMemoText() { FLineStarts.push_back(0); }

    const String& Text() const { return FText; }
    Integer Length() const { return static_cast<Integer>(FText.size()); }
    // As EM_GETLINECOUNT: n line breaks make n + 1 lines.
    Integer LineCount() const { return static_cast<Integer>(FLineStarts.size()); }
    // As EM_LINEINDEX: -1 for a line that does not exist.
    Integer LineStart(Integer Index) const;
    Integer LineLength(Integer Index) const;
    String Line(Integer Index) const;
    // The line that holds Position (a line break belongs to the line it ends).
    Integer LineAt(Integer Position) const;

    // Any line breaks (LF, CR or CR LF) become CR LF.
    void SetText(const String& Text);
    // Replaces Count characters at Start; returns the end of the new text.
    Integer Replace(Integer Start, Integer Count, const String& Text);

private:
    // Finds the line starts from line Index on again.
    void IndexLinesFrom(Integer Index);

    String FText;
    std::vector<Integer> FLineStarts;
};

// Text with every LF, CR and CR LF as CR LF.
String ToCrLf(const String& Text);

}  // namespace cps::gui::win32
