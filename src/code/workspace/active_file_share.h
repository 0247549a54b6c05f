#pragma once

#include "code/workspace/coding_agent.h"
#include "code/workspace/line_selection.h"

#include <QString>

#include <optional>

class CheckoutAgents;
class CheckoutScan;
class CodeLayout;
class OpenFile;
class OpenTabs;
class RepositoryCheckouts;

// What the current checkout's agent is told of the file the user works on:
// the briefing and the selected tab's context, rewritten whenever they
// change while sharing is on.
class ActiveFileShare {
public:
    struct Sources {
        CodeLayout& layout;
        const RepositoryCheckouts& checkouts;
        const CheckoutScan& scan;
        const OpenTabs& tabs;
        const CheckoutAgents& agents;
    };
    // Every source outlives the share.
    explicit ActiveFileShare(Sources sources);

    // Rewrites the current checkout's active file: the briefing and the
    // selected file's context for Claude Code while sharing is on, else
    // nothing.
    void shareActiveFile();
    // The switch of "codeSharesActiveFile"; every assignment republishes.
    void setSharesActiveFile(bool shares);
    // About the project and task of the current branch; set by the code view.
    const std::optional<QString>& briefing() const { return m_briefing; }
    void setBriefing(const std::optional<QString>& briefing);
    // "@path", with the selected lines in the agent's own form, and a space.
    std::optional<QString> fileMention(CodingAgent agent) const;
    // The editor's selection in `tab` changed.
    void selectionChanged(OpenFile* tab, const std::optional<LineSelection>& selection);

private:
    Sources m_sources;
    std::optional<QString> m_briefing;
};
