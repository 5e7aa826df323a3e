#include "RowCells.h"

#include <algorithm>

#include <platform/CharacterWidth.h>
#include <platform/Utf8Step.h>

namespace cps {

void TRowCells::Load(std::string_view Bytes, std::size_t Columns, std::size_t& Taken)
{
    FCells.clear();
    std::size_t Offset = 0;
    std::size_t Used = 0;
    while (Offset < Bytes.size()) {
        char32_t Code = 0;
        const std::size_t Length = utf8::Next(Bytes.data() + Offset, Bytes.size() - Offset, Code);
        const std::size_t Width = static_cast<std::size_t>(CharacterWidth(Code));
        const std::string_view Character = Bytes.substr(Offset, Length);
        if (Width == 0 && !FCells.empty()) {
            // With the character: a wide one's second cell holds no text.
            TCell& Last = FCells.back().Width == 0 ? FCells[FCells.size() - 2] : FCells.back();
            Last.Text.append(Character);
        } else {
            // A mark with no character before it is not made by the line's
            // edits; it would stand alone in a cell.
            const std::size_t Cells = std::max<std::size_t>(Width, 1);
            if (Used + Cells > Columns)
                break;
            FCells.push_back({std::string(Character), static_cast<std::uint8_t>(Cells)});
            if (Cells == 2)
                FCells.push_back({std::string(), 0});
            Used += Cells;
        }
        Offset += Length;
    }
    Taken = Offset;
}

std::string TRowCells::Text() const
{
    std::string Bytes;
    for (const TCell& Cell : FCells)
        Bytes += Cell.Text;
    return Bytes;
}

void TRowCells::Extend(std::size_t Size)
{
    if (FCells.size() < Size)
        FCells.resize(Size, BlankCell());
}

void TRowCells::Mend(std::size_t From, std::size_t To)
{
    const std::size_t Begin = From > 0 ? From - 1 : 0;
    const std::size_t End = std::min(To + 1, FCells.size());
    for (std::size_t I = Begin; I < End; ++I) {
        TCell& Cell = FCells[I];
        if (Cell.Width == 2) {
            if (I + 1 < FCells.size() && FCells[I + 1].Width == 0)
                ++I;  // whole
            else
                Cell = BlankCell();
        } else if (Cell.Width == 0 && (I == 0 || FCells[I - 1].Width != 2)) {
            Cell = BlankCell();  // its first half is gone
        }
    }
}

void TRowCells::Put(std::size_t Column, std::string_view Character, std::size_t Width)
{
    Extend(Column + Width);
    FCells[Column] = {std::string(Character), static_cast<std::uint8_t>(Width)};
    if (Width == 2)
        FCells[Column + 1] = {std::string(), 0};
    // A wide character overwritten in one half leaves a blank in the other.
    if (Column > 0 && FCells[Column - 1].Width == 2)
        FCells[Column - 1] = BlankCell();
    if (Column + Width < FCells.size() && FCells[Column + Width].Width == 0)
        FCells[Column + Width] = BlankCell();
}

bool TRowCells::Attach(std::size_t Column, std::string_view Mark)
{
    if (Column >= FCells.size())
        return false;
    if (FCells[Column].Width == 0 && Column > 0)
        --Column;  // the second cell of a wide character: the character
    FCells[Column].Text.append(Mark);
    return true;
}

void TRowCells::Blank(std::size_t From, std::size_t To)
{
    To = std::min(To, FCells.size());
    if (From >= To)
        return;
    for (std::size_t I = From; I < To; ++I)
        FCells[I] = BlankCell();
    Mend(From, To);
}

void TRowCells::Truncate(std::size_t Column)
{
    if (Column >= FCells.size())
        return;
    FCells.resize(Column);
    Mend(Column, Column);
}

void TRowCells::Insert(std::size_t Column, std::size_t Count, std::size_t Limit)
{
    if (Column >= FCells.size())
        return;
    Count = std::min(Count, Limit - std::min(Limit, Column));
    FCells.insert(FCells.begin() + static_cast<std::ptrdiff_t>(Column), Count, BlankCell());
    if (FCells.size() > Limit)
        FCells.resize(Limit);
    Mend(Column, Column + Count);
    Mend(FCells.size(), FCells.size());
}

void TRowCells::Delete(std::size_t Column, std::size_t Count, std::size_t Fill)
{
    if (Column >= FCells.size())
        return;
    Count = std::min(Count, FCells.size() - Column);
    FCells.erase(FCells.begin() + static_cast<std::ptrdiff_t>(Column),
                 FCells.begin() + static_cast<std::ptrdiff_t>(Column + Count));
    Mend(Column, Column);
    Extend(Fill);
}

}  // namespace cps
