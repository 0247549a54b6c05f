#include "ui/palette.h"

#include <array>

namespace {

QColor translucent(QRgb rgb, double opacity)
{
    QColor colour(rgb);
    colour.setAlphaF(float(opacity));
    return colour;
}

Palette make(std::array<QRgb, 16> rgb, double scrimOpacity, Tint tint)
{
    const auto c = [&](int i) { return QColor(rgb[std::size_t(i)]); };
    return Palette{c(0), c(1), c(2),  c(3),  c(4),  c(5),  c(6),  c(7),  c(8),
                   c(9), c(10), c(11), c(12), translucent(rgb[13], scrimOpacity), c(14), c(15), tint};
}

} // namespace

// Columns: bg, sunk, col, card, cardh, ink, ink2, ink3, dim, rule, accent,
// chip, done, scrim, danger, panel.
const Palette& Palette::darkTavrin()
{
    static const Palette palette = make({0x001F1F, 0x00100F, 0x022424, 0x073836, 0x0B4543, 0xF2FBFA, 0xA8CFCE, 0x74B3B3,
                                         0x8AAFAF, 0x0B3B3A, 0x00BDBD, 0x0B3B3A, 0x89AFAC, 0x002C2B, 0xF4917F, 0x000D0D},
                                        0.6, Tint::tavrin);
    return palette;
}

const Palette& Palette::lightTavrin()
{
    static const Palette palette = make({0xE6F0EA, 0xD6E6DD, 0xF0F7F2, 0xF8FCF8, 0xE2EFE6, 0x0D2B28, 0x2F5651, 0x4D6B64,
                                         0x496B64, 0xCBDFD5, 0x00706F, 0xD6E6DD, 0x456B64, 0xD6E6DD, 0xA83A24, 0xF0F7F2},
                                        0.66, Tint::tavrin);
    return palette;
}

const Palette& Palette::darkGraphite()
{
    static const Palette palette = make({0x1D1E20, 0x161718, 0x212225, 0x2B2D30, 0x35373B, 0xF2F3F5, 0xB9BCC2, 0xAAAEB4,
                                         0x9CA0A6, 0x303236, 0x00BDBD, 0x303236, 0x9AA0A6, 0x161718, 0xF4917F, 0x0F1011},
                                        0.6, Tint::graphite);
    return palette;
}

const Palette& Palette::lightGraphite()
{
    static const Palette palette = make({0xEDEEF0, 0xE1E3E6, 0xF4F5F6, 0xFBFBFC, 0xE6E8EB, 0x1D1F22, 0x41454B, 0x5B5F66,
                                         0x575B62, 0xD3D6DA, 0x00706F, 0xE1E3E6, 0x555A61, 0xE1E3E6, 0xA83A24, 0xF4F5F6},
                                        0.66, Tint::graphite);
    return palette;
}

const Palette& Palette::of(Theme theme, Tint tint)
{
    switch (theme) {
    case Theme::dark:
        return tint == Tint::tavrin ? darkTavrin() : darkGraphite();
    case Theme::light:
        return tint == Tint::tavrin ? lightTavrin() : lightGraphite();
    }
    return darkTavrin();
}
