/// @file
/// Colours and fonts of the window layer's controls.
#pragma once

#include <platform/Object.h>

namespace cps {

///@{
/// 0x00BBGGRR for a plain colour; with kSystemColor set, the low byte is the
/// index of one of the system's colours (resolved by the backend).
using TColor = Cardinal;
constexpr TColor kSystemColor = 0xFF000000;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clWindow = kSystemColor | 5;
constexpr TColor clWindowText = kSystemColor | 8;
constexpr TColor clBtnFace = kSystemColor | 15;
///@}

///@{
/// The red, green and blue parts (0 to 255) of an RGB colour (not of a
/// system colour).
constexpr Integer RedOf(TColor Color) { return static_cast<Integer>(Color & 0xFF); }
constexpr Integer GreenOf(TColor Color) { return static_cast<Integer>((Color >> 8) & 0xFF); }
constexpr Integer BlueOf(TColor Color) { return static_cast<Integer>((Color >> 16) & 0xFF); }
///@}

///@{
/// The character sets a font asks for, as Windows numbers them (named apart
/// from <windows.h>'s macros so that both can be included in any order).
using TFontCharset = std::uint8_t;
constexpr TFontCharset fcAnsi = 0;
constexpr TFontCharset fcDefault = 1;
constexpr TFontCharset fcShiftJis = 128;
///@}

/// Whether a font's characters share one width: fpDefault as the font has
/// it, fpVariable, fpFixed.
enum TFontPitch { fpDefault, fpVariable, fpFixed };

/// The design resolution: positions, sizes and font heights of the layer are
/// given at this resolution and scaled by the backend for the screen's.
constexpr Integer kDesignPixelsPerInch = 96;

/// A font description. Height < 0 is the character height in pixels at the
/// design resolution (the usual way to give it); Size is the same in points.
class TFont : public TPersistent {
public:
    ///@{
    /// The font's family name ("Courier New").
    const String& Name() const { return FName; }
    void SetName(const String& Value);
    ///@}
    ///@{
    /// The height: < 0 the character height, > 0 the cell height, in pixels
    /// at the design resolution.
    Integer Height() const { return FHeight; }
    void SetHeight(Integer Value);
    ///@}
    ///@{
    /// Points: -Height * 72 / 96, rounded; setting it sets Height.
    Integer Size() const;
    void SetSize(Integer Points);
    ///@}
    ///@{
    /// The text's colour.
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    ///@}
    ///@{
    /// The character set asked for (fcDefault unless set).
    TFontCharset Charset() const { return FCharset; }
    void SetCharset(TFontCharset Value);
    ///@}
    ///@{
    /// Fixed or variable width (fpDefault unless set).
    TFontPitch Pitch() const { return FPitch; }
    void SetPitch(TFontPitch Value);
    ///@}

    /// Whether every setting is the same.
    bool operator==(const TFont& Other) const;

    /// Raised after every change (not when a setter leaves the value as it was).
    TNotifyEvent OnChange;

protected:
    void AssignTo(TPersistent& Dest) const override;

private:
    void Changed();

    String FName = u"Tahoma";
    Integer FHeight = -11;
    TColor FColor = clWindowText;
    TFontCharset FCharset = fcDefault;
    TFontPitch FPitch = fpDefault;
};

}  // namespace cps
