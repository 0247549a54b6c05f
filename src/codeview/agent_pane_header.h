#pragma once

#include "code/workspace/coding_agent.h"
#include "ui/kit_widget.h"

#include <QString>

#include <optional>

class GlyphButton;
class QuietButton;
class StyledLabel;

// The agent pane's top bar: which agent works in the checkout (a menu to
// pick the other), the switch between the chat and the terminal for Claude
// Code, the history of earlier conversations and the button that hides the
// pane; while the code section shows another checkout, the branch the
// agent works on. It shows what the pane tells it and passes the clicks on.
class AgentPaneHeader : public KitWidget {
    Q_OBJECT

public:
    // Which of Claude Code's two faces is on screen.
    enum class Face { terminal, chat };

    explicit AgentPaneHeader(QWidget* parent = nullptr);

    // The agent shown, and whether its chat or its terminal is on screen.
    void show(CodingAgent agent, Face face);
    // The branch or folder the agent works on, told only while the code
    // section shows another checkout; none hides it.
    struct Place {
        QString branch;
        QString folder;
    };
    void showPlace(CodingAgent agent, const std::optional<Place>& place);

    QuietButton& agentButton() const { return *m_agent; }
    GlyphButton& chatToggle() const { return *m_chat; }
    GlyphButton& historyButton() const { return *m_history; }
    GlyphButton& closeButton() const { return *m_close; }
    StyledLabel& branchLabel() const { return *m_branch; }

    QSize sizeHint() const override { return {320, 34}; }

Q_SIGNALS:
    void agentMenuAsked();
    void chatToggled();
    void historyAsked();
    void closeAsked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QuietButton* m_agent;
    StyledLabel* m_branch;
    GlyphButton* m_chat;
    GlyphButton* m_history;
    GlyphButton* m_close;
};
