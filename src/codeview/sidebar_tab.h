#pragma once

#include "ui/kit_button.h"

#include <optional>

// One tab of the sidebar's strip: an icon glyph with an optional short
// badge, lit by an accent bar along its top while it stands for the shown
// panel.
class SidebarTab : public KitButton {
    Q_OBJECT

public:
    struct Badge {
        std::optional<QString> text;
        bool isWarning = false;

        friend bool operator==(const Badge&, const Badge&) = default;
    };

    SidebarTab(const QString& title, QChar glyph, const QString& help, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    const std::optional<QString>& badge() const { return m_badge.text; }
    bool isActive() const { return m_active; }
    bool badgeIsWarning() const { return m_badge.isWarning; }
    void setBadge(const Badge& badge);
    void setActive(bool active);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont glyphFont() const;
    QColor labelColour() const;
    void describe();

    QString m_title;
    QChar m_glyph;
    Badge m_badge;
    bool m_active = false;
};
