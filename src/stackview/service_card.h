#pragma once

#include "stack/service_snapshot.h"
#include "status/service_state.h"
#include "ui/kit_button.h"

#include <QPoint>

#include <optional>

class ColourDot;
class StyledLabel;
class TavrinServicesState;

// One watched platform on the services screen: its name, its level and what
// the feed says, on a ground tinted by the level. A click or Return opens
// it. Where the screen lets cards be moved, a card can be dragged onto
// another, or moved one place with Alt and an arrow key; either changes the
// order through the screen's state, which writes it once.
class ServiceCard : public KitButton {
    Q_OBJECT
public:
    static constexpr int minimumHeight = 150;

    ServiceCard(TavrinServicesState& screen, const ServiceSnapshot& snapshot, QWidget* parent = nullptr);

    const ServiceSnapshot& snapshot() const { return m_snapshot; }
    // Takes the platform's row and state as they are now.
    void showPlatform(const ServiceSnapshot& snapshot, const std::optional<ServiceState>& state);
    ServiceIndicator level() const { return m_level; }
    StyledLabel* levelLabel() const { return m_label; }
    StyledLabel* detail() const { return m_detail; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    // Alt and an arrow: one place back (-1) or on (+1).
    void moveAsked(int step);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void startDrag();

    TavrinServicesState& m_screen;
    ServiceSnapshot m_snapshot;
    ServiceIndicator m_level = ServiceIndicator::unknown;
    StyledLabel* m_name;
    ColourDot* m_dot;
    StyledLabel* m_label;
    StyledLabel* m_detail;
    std::optional<QPoint> m_pressedAt;
};
