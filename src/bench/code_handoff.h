#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

class AppState;
class BenchCodeSection;
class CodeWorkspace;

// Carries out, for one window, the requests its state holds for the code
// section, on that window's workspace: a repository or branch to open, a
// folder to link, a checkout to show, a merged branch's worktree to offer
// for clean-up, a file to open. Each request is consumed once: the file
// request before anything else, the others after. Requests placed before the
// window had its main view are carried out when this is made.
//
// A request never runs anything in a checkout: a branch is shown only where a
// checkout is already on it, and a branch name git would refuse is refused
// here. A task handed over goes to the workspace, which makes its worktree
// and starts its agent; the hand-over's cover goes once that ended. A draft
// goes to the agent of the checkout shown.
class CodeHandoff : public QObject {
    Q_OBJECT

public:
    CodeHandoff(AppState& state, BenchCodeSection& code, QObject* parent = nullptr);

private:
    void carryOutCodeRequest();
    // Takes down the cover of the hand-over that ended, unless a newer one
    // stands.
    void endHandover(const std::optional<QUuid>& cover);
    void openFolderRequest();
    void openCheckoutRequest();
    void offerMergedCleanup();
    void handleFileRequest();

    AppState& m_state;
    BenchCodeSection& m_code;
};
