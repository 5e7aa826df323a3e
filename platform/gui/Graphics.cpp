#include <platform/gui/Graphics.h>

#include <cmath>

namespace cps {

void TFont::SetName(const String& Value)
{
    if (FName == Value)
        return;
    FName = Value;
    Changed();
}

void TFont::SetHeight(Integer Value)
{
    if (FHeight == Value)
        return;
    FHeight = Value;
    Changed();
}

Integer TFont::Size() const
{
    return static_cast<Integer>(std::lround(-FHeight * 72.0 / kDesignPixelsPerInch));
}

void TFont::SetSize(Integer Points)
{
    SetHeight(-static_cast<Integer>(std::lround(Points * static_cast<double>(kDesignPixelsPerInch) / 72.0)));
}

void TFont::SetColor(TColor Value)
{
    if (FColor == Value)
        return;
    FColor = Value;
    Changed();
}

void TFont::SetCharset(TFontCharset Value)
{
    if (FCharset == Value)
        return;
    FCharset = Value;
    Changed();
}

void TFont::SetPitch(TFontPitch Value)
{
    if (FPitch == Value)
        return;
    FPitch = Value;
    Changed();
}

bool TFont::operator==(const TFont& Other) const
{
    return FName == Other.FName && FHeight == Other.FHeight && FColor == Other.FColor &&
           FCharset == Other.FCharset && FPitch == Other.FPitch;
}

void TFont::AssignTo(TPersistent& Dest) const
{
    auto* Font = dynamic_cast<TFont*>(&Dest);
    if (Font == nullptr) {
        TPersistent::AssignTo(Dest);
        return;
    }
    if (*Font == *this)
        return;
    Font->FName = FName;
    Font->FHeight = FHeight;
    Font->FColor = FColor;
    Font->FCharset = FCharset;
    Font->FPitch = FPitch;
    Font->Changed();
}

void TFont::Changed()
{
    if (OnChange)
        OnChange(this);
}

}  // namespace cps
