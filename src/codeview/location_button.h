#pragma once

#include "ui/gs_font.h"
#include "ui/kit_button.h"

#include <QColor>

#include <functional>
#include <optional>

class QMenu;

// One of the location picker's menus drawn as a plain button: an optional
// category bar, the title cut in the middle and a chevron pointing down. A
// click, Space or Return opens the menu `makeMenu` builds afresh under it.
class LocationButton : public KitButton {
    Q_OBJECT

public:
    LocationButton(GSFont font, QColor Palette::*ink, double maximumTitleWidth, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    void setBar(std::optional<QColor> bar);
    // Builds the menu; the button shows it and deletes it once closed.
    std::function<QMenu*(QWidget* parent)> makeMenu;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openMenu();

    GSFont m_font;
    QColor Palette::*m_ink;
    double m_maximumTitleWidth;
    QString m_title;
    std::optional<QColor> m_bar;
};
