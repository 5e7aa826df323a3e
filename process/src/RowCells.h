// One row of a terminal line as its cells, for the edits that work on cells
// rather than bytes: each cell holds a character with the marks that follow
// it (combining marks take no cell of their own); a wide character takes two
// cells, the second holding no text. An edit that leaves a wide character
// with one of its cells turns that cell into a blank, as a terminal does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cps {

class TRowCells {
public:
    // The cells of the UTF-8 text Bytes, at most Columns of them; Taken: the
    // bytes they hold (with the marks after the last one).
    void Load(std::string_view Bytes, std::size_t Columns, std::size_t& Taken);
    // The row's bytes.
    std::string Text() const;
    std::size_t Size() const { return FCells.size(); }

    // The character (one or two cells wide) at Column; cells missing before
    // it become blanks.
    void Put(std::size_t Column, std::string_view Character, std::size_t Width);
    // Adds a mark to the character whose cell Column is; false when there
    // is none.
    bool Attach(std::size_t Column, std::string_view Mark);
    // The cells from From to To that exist become blanks.
    void Blank(std::size_t From, std::size_t To);
    // The cells from Column on go.
    void Truncate(std::size_t Column);
    // Count blanks at Column (when it has a cell), the cells from there on
    // moving right; past Limit they go.
    void Insert(std::size_t Column, std::size_t Count, std::size_t Limit);
    // Count cells at Column go, the rest moving left; blanks fill the row
    // up to Fill again (0: none).
    void Delete(std::size_t Column, std::size_t Count, std::size_t Fill);
    // Blanks up to Size cells.
    void Extend(std::size_t Size);

private:
    struct TCell {
        std::string Text;
        std::uint8_t Width;  // 1, 2, or 0 for the second cell of a wide character
    };
    static TCell BlankCell() { return {" ", 1}; }
    // The cells from From to To (and their neighbours) that lost the other
    // half of their wide character become blanks.
    void Mend(std::size_t From, std::size_t To);

    std::vector<TCell> FCells;
};

}  // namespace cps
