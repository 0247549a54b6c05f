#include "ui/category_hue_choice.h"

int firstFreeCategoryHue(const QSet<int>& usedIds)
{
    for (const CategoryHue& hue : categoryHues()) {
        if (!usedIds.contains(hue.id))
            return hue.id;
    }
    return 0;
}

QColor hueColor(const CategoryHue& hue, Theme theme)
{
    return theme == Theme::dark ? hue.dark : hue.light;
}
