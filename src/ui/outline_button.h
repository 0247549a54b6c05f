#pragma once

#include "ui/titled_button.h"

#include <optional>

// A button drawn as an accent title inside a 1-pixel accent outline, with an
// optional count badge after the title; the pointer over it fills it with the
// chip colour.
class OutlineButton : public TitledButton {
    Q_OBJECT
public:
    OutlineButton(QString title, GSFont font, double horizontalPadding, double verticalPadding, double radius,
                  std::optional<qint64> badge = std::nullopt, QWidget* parent = nullptr);

    std::optional<qint64> badge() const { return m_badge; }
    void setBadge(std::optional<qint64> badge);

protected:
    QSizeF contentSize() const override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The badge shows only for a count above 0.
    bool showsBadge() const { return m_badge && *m_badge > 0; }
    QSizeF badgeSize() const;

    std::optional<qint64> m_badge;
};
