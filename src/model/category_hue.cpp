#include "model/category_hue.h"

#include <algorithm>

QList<CategoryHue> makeCategoryHues()
{
    struct Row {
        const char* name;
        QRgb border;
        QRgb dark;
        QRgb light;
    };
    static constexpr Row rows[] = {
        {"Terracotta", 0xD98A5F, 0xD98A5F, 0xA5502A}, {"Teal", 0x00BDBD, 0x00BDBD, 0x00706F},
        {"Gold", 0xC8A04A, 0xC8A04A, 0x8A6A13},       {"Periwinkle", 0x7F8FD6, 0x8B99DA, 0x4A58A0},
        {"Tan", 0xB07D4A, 0xBF966C, 0x7A4F22},        {"Olive", 0x9BA36B, 0x9BA36B, 0x5E6533},
        {"Amber", 0xE8A020, 0xE8A020, 0x9A6606},      {"Rose", 0xC16776, 0xCE8793, 0xAA5B68},
        {"Orchid", 0xB87AAB, 0xC089B4, 0x95638B},     {"Green", 0x5CAD77, 0x5CAD77, 0x437E57},
        {"Steel", 0x5E9CBA, 0x68A2BE, 0x48788F},      {"Violet", 0xA07FBD, 0xAC90C6, 0x83689B},
    };
    QList<CategoryHue> hues;
    hues.reserve(std::size(rows));
    for (const Row& row : rows) {
        hues.append(
            {int(hues.size()), QLatin1StringView(row.name), QColor(row.border), QColor(row.dark), QColor(row.light)});
    }
    return hues;
}

const QList<CategoryHue>& categoryHues()
{
    static const QList<CategoryHue> hues = makeCategoryHues();
    return hues;
}

const CategoryHue& categoryHue(int hueIndex)
{
    const QList<CategoryHue>& hues = categoryHues();
    return hues.at(std::clamp(hueIndex, 0, int(hues.size()) - 1));
}
