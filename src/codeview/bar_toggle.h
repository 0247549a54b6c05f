#pragma once

#include "ui/gs_font.h"
#include "ui/kit_button.h"

#include <optional>

// One segment of the panel bar: an icon, a title and a detail in a row, on the
// card colour while its pane shows. Lit, its icon and detail take the accent:
// there is something to look at in the pane.
class BarToggle : public KitButton {
    Q_OBJECT

public:
    struct Content {
        QString icon;
        // The icon's face; none draws it in the sans face.
        std::optional<QString> iconFace;
        QString title;
        QString detail;
        bool lit = false;
        bool isOn = false;
        QString help;

        friend bool operator==(const Content&, const Content&) = default;
    };

    explicit BarToggle(QWidget* parent = nullptr);

    const Content& content() const { return m_content; }
    void setContent(const Content& content);
    // The width to take; none keeps the natural width.
    void setWidth(std::optional<int> width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int naturalWidth() const;

    Content m_content;
    std::optional<int> m_width;
};
