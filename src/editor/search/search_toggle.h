#pragma once

#include "ui/gs_font.h"
#include "ui/keyboard_reach.h"
#include "ui/kit_widget.h"

#include <functional>

// The search panel's small painted buttons: a label in a fixed frame that
// runs `clicked`, reached by Tab and pressed with Space or Return. What `on`
// means depends on the kind.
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
        // An action on a rounded card ground, in the secondary ink.
        card,
    };

    SearchToggle(Kind kind, QString label, GSFont font, QSizeF size, QWidget* parent = nullptr);

    bool isOn() const { return m_on; }
    void setOn(bool on);
    // Drawn underlined.
    void setUnderlined(bool underlined);
    // The help text, which is also the name read out for the button.
    void setHelp(const QString& help);

    std::function<void()> clicked;

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Kind m_kind;
    QString m_label;
    GSFont m_font;
    QSizeF m_size;
    bool m_on = false;
    bool m_underlined = false;
    KeyboardReach m_reach{*this};
};
