#include "qt/CharacterCells.qt.h"

#include <QChar>

namespace cps::gui {

int CellsOf(char32_t Character)
{
    if (Character < 0x300)
        return 1;
    switch (QChar::category(Character)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
        return 0;
    default:
        return IsWide(Character) ? 2 : 1;
    }
}

}  // namespace cps::gui
