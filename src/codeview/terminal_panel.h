#pragma once

#include "terminalview/terminal_view.h"
#include "ui/kit_widget.h"

#include <QHash>
#include <QPointer>
#include <QUuid>

#include <optional>

class CodeWorkspace;
class QHBoxLayout;
class QuietButton;
class ShellSession;
class TabCloseButton;
class TerminalSessions;
class TerminalTab;

// The strip under the editor where the current checkout's shells live: a
// header with a tab per shell, a new-terminal button and a hide button, over
// the shell in front. It holds no shells itself: they stay in the app's
// registry, running, while the panel is hidden or gone. Shown on a checkout
// without shells it opens one; when the last one goes it hides itself.
class TerminalPanel : public KitWidget {
    Q_OBJECT

public:
    static constexpr int headerHeight = 30;

    TerminalPanel(CodeWorkspace& workspace, TerminalSessions& sessions, QWidget* parent = nullptr);

    // The checkout whose shells show; none while the section shows none.
    void setCheckout(const std::optional<QString>& checkout);
    const std::optional<QString>& checkout() const { return m_checkout; }
    QList<TerminalTab*> tabs() const { return m_tabs; }
    // The view of the shell in front, none while the checkout has no shell.
    TerminalView* view() const { return m_view; }
    QuietButton* newButton() const { return m_new; }
    TabCloseButton* hideButton() const { return m_hide; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Opens a new shell of the workspace's checkout, shows the terminals, and
    // once the shell had a moment types "cd" to `folder` and then `text`.
    void openShell(const QString& folder, const std::optional<QString>& text);
    void openFirstShellLater();
    void refresh();
    void placeView();

    CodeWorkspace& m_workspace;
    TerminalSessions& m_sessions;
    std::optional<QString> m_checkout;
    QWidget* m_strip;
    QHBoxLayout* m_stripRow;
    QuietButton* m_new;
    TabCloseButton* m_hide;
    QList<TerminalTab*> m_tabs;
    QPointer<TerminalView> m_view;
    QUuid m_shown;
    bool m_hadShells = false;
};
