#pragma once

#include "stackview/tavrin_services_state.h"
#include "ui/kit_widget.h"

#include <QHash>
#include <QPointer>

#include <functional>

class AccentButton;
class AppState;
class ColourDot;
class ModalShell;
class QuietScroll;
class ServiceCard;
class ServiceCardGrid;
class SignedOutStack;
class StyledLabel;
class ToolButton;

// The stack's services screen: one card per watched platform with the health
// the last check found, a header with the worst of them and when the check
// ran, and the ways to watch another platform, check every page again, open
// one platform and reorder the cards. While nothing is watched and the
// account is signed out, it shows why in place of its empty state.
class TavrinServicesView : public KitWidget {
    Q_OBJECT
public:
    // What the bench around the screen supplies: the settings window, and the
    // overlay of one watched platform (made over `parent`, calling
    // `onDismiss` when it closes).
    struct Hooks {
        std::function<void()> openSettings = [] {};
        std::function<QWidget*(const ServiceSnapshot& platform, const std::optional<ServiceState>& state,
                               std::function<void()> onDismiss, QWidget* parent)>
            platformOverlay;
    };

    TavrinServicesView(AppState& window, ModelContext& caches, AccountEnvironment environment, Hooks hooks,
                       std::optional<QSet<QString>> projects = std::nullopt, QWidget* parent = nullptr);
    ~TavrinServicesView() override;

    TavrinServicesState& state() { return m_state; }
    ToolButton* addButton() const { return m_add; }
    ToolButton* checkButton() const { return m_check; }
    StyledLabel* title() const { return m_title; }
    StyledLabel* checked() const { return m_checked; }
    StyledLabel* failure() const { return m_failure; }
    ColourDot* worstDot() const { return m_worstDot; }
    // The cards in the order they show.
    QList<ServiceCard*> cards() const;
    // The open overlay: the platform's or the add sheet; none otherwise.
    QWidget* overlay() const { return m_overlay; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeEmptyState();
    void showState();
    void showOverlay();
    void moveCard(const ServiceSnapshot& snapshot, int step);

    TavrinServicesState m_state;
    Hooks m_hooks;
    ColourDot* m_worstDot = nullptr;
    StyledLabel* m_title = nullptr;
    StyledLabel* m_checked = nullptr;
    ToolButton* m_add = nullptr;
    ToolButton* m_check = nullptr;
    QWidget* m_failureRow = nullptr;
    StyledLabel* m_failure = nullptr;
    SignedOutStack* m_signedOut = nullptr;
    StyledLabel* m_noneOnProject = nullptr;
    QWidget* m_empty = nullptr;
    QuietScroll* m_scroll = nullptr;
    ServiceCardGrid* m_grid = nullptr;
    QPointer<QWidget> m_overlay;
    TavrinServicesState::Overlay m_overlayShown = TavrinServicesState::Overlay::none;
    std::optional<QUuid> m_overlayPlatform;
};
