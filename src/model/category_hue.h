#pragma once

#include <QColor>
#include <QList>
#include <QString>

// One of the twelve colours a category can take: one colour for marks that look
// the same in both themes, and one each for the dark and the light theme.
struct CategoryHue {
    int id = 0;
    QString name;
    QColor border;
    QColor dark;
    QColor light;

    friend bool operator==(const CategoryHue&, const CategoryHue&) = default;
};

// The fixed table of hues; a hue's id is its position.
QList<CategoryHue> makeCategoryHues();
// The table, built once and shared.
const QList<CategoryHue>& categoryHues();
// The hue at a stored index, clamped into the table.
const CategoryHue& categoryHue(int hueIndex);
