#pragma once

#include "agentapi/claude_desktop.h"
#include "settings/settings_environment.h"

#include <QWidget>

#include <optional>

class ColourDot;
class CopyableSnippet;
class NewButton;
class StyledLabel;

// How coding agents reach the bench: the Claude Code command to run once, the
// bench's entry in Claude Desktop's settings with a button that writes or
// repairs it, whether an agent has called the local API and when, and the
// repositories where Claude runs commands without asking, each revocable.
class AgentSection : public QWidget {
    Q_OBJECT
public:
    // `executable` is what agents start with "--mcp"; `config` is Claude
    // Desktop's settings file.
    AgentSection(const SettingsEnvironment& environment, QString executable,
                 QString config = ClaudeDesktop::configPath(), QWidget* parent = nullptr);

    CopyableSnippet& commandSnippet() const { return *m_command; }
    StyledLabel& desktopLine() const { return *m_desktopLine; }
    NewButton& addButton() const { return *m_add; }
    // Present only while the entry must be added by hand.
    CopyableSnippet& desktopSnippet() const { return *m_snippet; }
    StyledLabel& contactLine() const { return *m_contactLine; }

    // Reads Claude Desktop's settings file again.
    void refreshDesktop();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void addToDesktop();
    void showDesktop();
    void showContact();

    SettingsEnvironment m_environment;
    QString m_executable;
    QString m_config;
    ClaudeDesktop::State m_state = ClaudeDesktop::State::of(ClaudeDesktop::State::Kind::notAdded);
    std::optional<QString> m_problem;
    bool m_justAdded = false;
    CopyableSnippet* m_command;
    StyledLabel* m_desktopLine;
    NewButton* m_add;
    CopyableSnippet* m_snippet;
    ColourDot* m_contactDot;
    StyledLabel* m_contactLine;
};
