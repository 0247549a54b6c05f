#include "ui/terminal_colours.h"

namespace {

std::array<QColor, 16> coloursMade(const std::array<QRgb, 16>& rgb)
{
    std::array<QColor, 16> colours;
    for (std::size_t i = 0; i < rgb.size(); ++i)
        colours[i] = QColor(rgb[i]);
    return colours;
}

} // namespace

namespace TerminalColours {

const std::array<QColor, 16>& of(Theme theme)
{
    static const std::array<QColor, 16> dark =
        coloursMade({0x6E7681, 0xF2705E, 0x5DB563, 0xD19A2E, 0x5A9CF2, 0xB486F0, 0x3CC3CC, 0xC8D0D6, 0x8D959E, 0xFF968A,
                     0x7BD07E, 0xE8B84F, 0x82B6FF, 0xD4B3FA, 0x68D8DF, 0xF2F5F7});
    static const std::array<QColor, 16> light =
        coloursMade({0x2A2F35, 0xB3261E, 0x1E7A34, 0x8A5A00, 0x1558C0, 0x8A3DB0, 0x0B6F82, 0x646C75, 0x565E67, 0xC4372B,
                     0x2A8A40, 0x976A00, 0x2368D6, 0x9A4DC0, 0x137E8F, 0x4E555D});
    switch (theme) {
    case Theme::dark:
        return dark;
    case Theme::light:
        return light;
    }
    return dark;
}

} // namespace TerminalColours
