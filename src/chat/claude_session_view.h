#pragma once

#include "terminalview/terminal_view.h"
#include "ui/kit_widget.h"

#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class AccentButton;
class ClaudeSessions;
class OutlineButton;
class QHBoxLayout;
class StyledLabel;

// A checkout's agent session as the user sees it: a line that says whether
// the agent works, asks or finished its turn, its terminal, and once the
// agent ended a card over the terminal that says how, with help when the
// program could not be found, and starts it again.
class ClaudeSessionView : public KitWidget {
    Q_OBJECT

public:
    // `openLink` opens the agent's install page.
    ClaudeSessionView(ClaudeSessions& sessions, QString checkout, std::function<void(const QUrl&)> openLink,
                      QWidget* parent = nullptr);

    // The state line shown: "✳︎ Claude Code" while it works, "● Claude Code
    // is asking" or "● Claude Code finished" for a turn not looked at, and
    // "Claude Code has ended." once it ended.
    QString stateLine() const;
    // Where the missing program was looked for, shown on the card.
    QString helpLine() const;
    TerminalView* terminalView() const { return m_terminal; }
    // The card over the terminal, shown once the agent ended.
    QWidget* exitCard() const { return m_card; }
    AccentButton* startAgainButton() const { return m_startAgain; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    QString currentState() const;

    ClaudeSessions& m_sessions;
    QString m_checkout;
    StyledLabel* m_state;
    QPointer<TerminalView> m_terminal;
    // Holds the terminal, set in from the pane's leading edge.
    QHBoxLayout* m_terminalRow = nullptr;
    QWidget* m_card;
    StyledLabel* m_ended;
    StyledLabel* m_help;
    OutlineButton* m_install;
    AccentButton* m_startAgain;
};
