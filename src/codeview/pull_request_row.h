#pragma once

#include "git/git_repository.h"
#include "ui/kit_button.h"

#include <optional>

class PullRequestCache;
class QMenu;
class StyledLabel;

// One cached pull or merge request in the pull-requests panel: its number and
// title, its head branch with the draft mark and the checks as last read,
// and whether that branch is checked out here. A click asks for its review;
// the context menu also leads to its checkout.
class PullRequestRow : public KitButton {
    Q_OBJECT

public:
    // What the panel knows of the request's head branch on this computer.
    struct Checkout {
        // The checkout of the head branch, if one exists.
        std::optional<GitRepository::Worktree> tree;
        // That checkout is the folder on screen.
        bool isCurrent = false;
        // A worktree for the head branch is being made right now.
        bool isMaking = false;
    };

    PullRequestRow(const PullRequestCache& request, const Checkout& checkout, QWidget* parent = nullptr);

    // "#12" on GitHub, "!12" on GitLab.
    static QString numberText(const PullRequestCache& request);
    // The third line: making, not checked out, on screen, or checked out.
    static QString statusText(const Checkout& checkout);
    // The context menu, built afresh; the caller owns it.
    QMenu* makeMenu();

    // The parts as shown, for tests.
    StyledLabel& titleLabel() { return *m_title; }
    StyledLabel& statusLabel() { return *m_status; }
    // The check group; none when the request's checks name no state.
    QWidget* checks() const { return m_checks; }
    bool showsDraft() const { return m_draft != nullptr; }
    const Checkout& checkout() const { return m_checkout; }

Q_SIGNALS:
    void review();
    void openCheckout();

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QString m_number;
    Checkout m_checkout;
    StyledLabel* m_title;
    StyledLabel* m_draft = nullptr;
    QWidget* m_checks = nullptr;
    StyledLabel* m_status;
};
