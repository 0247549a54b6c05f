#pragma once

#include "ui/kit_button.h"

#include <optional>

// One tab of the sidebar's strip: an icon glyph with an optional short
// badge, lit by an accent bar along its top while it stands for the shown
// panel.
class SidebarTab : public KitButton {
    Q_OBJECT

public:
    SidebarTab(const QString& title, QChar glyph, const QString& help, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    const std::optional<QString>& badge() const { return m_badge; }
    bool isActive() const { return m_active; }
    bool badgeIsWarning() const { return m_warning; }
    void setBadge(const std::optional<QString>& badge, bool isWarning);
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
    std::optional<QString> m_badge;
    bool m_warning = false;
    bool m_active = false;
};
