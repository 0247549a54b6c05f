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
        {"Terracotta", 0xD98A5F, 0xDD9872, 0xA5502A}, {"Teal", 0x00BDBD, 0x00BDBD, 0x00706F},
        {"Gold", 0xC8A04A, 0xC9A24E, 0x836412},       {"Periwinkle", 0x7F8FD6, 0x98A5DE, 0x4A58A0},
        {"Tan", 0xB07D4A, 0xC6A17B, 0x7A4F22},        {"Olive", 0x9BA36B, 0xA5AC79, 0x5E6533},
        {"Amber", 0xE8A020, 0xE8A020, 0x8E5E06},      {"Rose", 0xC16776, 0xD597A1, 0x9D515E},
        {"Orchid", 0xB87AAB, 0xC999BE, 0x875A7E},     {"Green", 0x5CAD77, 0x6FB787, 0x3D7350},
        {"Steel", 0x5E9CBA, 0x7CAFC7, 0x426E83},      {"Violet", 0xA07FBD, 0xB69ECD, 0x785E8F},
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
