#pragma once

#include "ui/gs_font.h"
#include "ui/kit_widget.h"

#include <functional>

// The search panel's small painted buttons: a label in a fixed frame that
// runs `clicked`. What `on` means depends on the kind.
class SearchToggle : public KitWidget {
    Q_OBJECT

public:
    enum class Kind {
        // An option: accent on the card colour when on, dim when off.
        option,
        // A chevron: dim, turned a quarter clockwise when on.
        chevron,
        // An action: the secondary ink, dim at half strength when disabled.
        action,
        // The accent when on, dim when off.
        accent,
    };

    SearchToggle(Kind kind, QString label, GSFont font, QSizeF size, QWidget* parent = nullptr);

    bool isOn() const { return m_on; }
    void setOn(bool on);
    // Drawn underlined.
    void setUnderlined(bool underlined);

    std::function<void()> clicked;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Kind m_kind;
    QString m_label;
    GSFont m_font;
    QSizeF m_size;
    bool m_on = false;
    bool m_underlined = false;
};
