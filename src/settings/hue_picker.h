#pragma once

#include <QWidget>

#include <functional>

// The twelve category hues in a grid of six a line, each a button with the
// hue's name for its tooltip; the one a category has now is ringed. Opens as
// a popup under a swatch and closes when a hue is picked or the user clicks
// elsewhere.
class HuePicker : public QWidget {
    Q_OBJECT
public:
    // `selected` is the stored hue index, so an index outside the table rings
    // no hue.
    HuePicker(int selected, std::function<void(int hueId)> pick, QWidget* parent = nullptr);
};
