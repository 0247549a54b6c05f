#pragma once

#include "codeview/sidebar_panel.h"

#include <QList>
#include <QString>

#include <optional>

class AppState;
class CodeWorkspace;
class Project;
class PullRequestCache;
class PullRequestRow;

// The sidebar's pull requests: the open ones the forge sync cached for the
// project of the repository on screen, oldest first, what the checkout on
// screen can do about its own branch, and the ways to a request's review,
// to opening a new one and to a local checkout of any of them. It reads the
// cache and the repository on disk only; it never asks a forge.
class PullRequestsPanel : public SidebarPanel {
    Q_OBJECT

public:
    // The checkout section's state, tried in this order.
    enum class CheckoutState { open, defaultBranch, nothingToPropose, propose };

    explicit PullRequestsPanel(CodeWorkspace& workspace, QWidget* parent = nullptr);

    // The project tied to the repository on screen; none without one.
    void setProject(Project* project);
    // Where reviews, the changes page and the new pull request open. Set by
    // the window; nothing opens without it.
    void setAppState(AppState* state) { m_state = state; }

    // The project's live pull requests, oldest first.
    QList<PullRequestCache*> pullRequests() const;
    // The remote's cached default branch, else "main".
    QString defaultBranch() const;
    // The branch of the checkout on screen; none when detached or unlisted.
    std::optional<QString> checkoutBranch() const;
    // "<folder>|<branch>|<default branch>|<scan's base commit>".
    QString aheadKey() const;
    // None while the section is not shown (no checkout branch).
    std::optional<CheckoutState> checkoutState() const;

    // What shows now, after the changes that are in; for tests.
    const QList<PullRequestRow*>& rows();
    QWidget* checkoutSection();
    QWidget& header();

    // The plus glyph: a new pull request from the checkout's branch when it
    // can have one, else from a branch chosen in the dialog.
    void openNewChange();
    // "Open Pull Request": a new one from `branch` in `folder`.
    void openChangeForCheckout(const QString& branch, const QString& folder);
    // The row's checkout: opened, or made first.
    void openCheckout(const PullRequestCache& request);

protected:
    void showEvent(QShowEvent* event) override;
    void freshen() override;

private:
    void schedule();
    void rebuild();
    // Everything the panel shows, as one text: a change of anything else
    // in the store draws nothing again, so focus and hover stay.
    QString shownKey() const;
    void checkAhead();
    QWidget* makeSection(const QString& branch);
    QWidget* makeHeader(qsizetype count);
    void review(const PullRequestCache& request);

    CodeWorkspace& m_workspace;
    Project* m_project = nullptr;
    AppState* m_state = nullptr;
    QMetaObject::Connection m_cacheWatch;
    QWidget* m_section = nullptr;
    QWidget* m_header = nullptr;
    QList<PullRequestRow*> m_rows;
    // The last answer of the ahead check with the key it was made for.
    std::optional<std::pair<QString, std::optional<bool>>> m_ahead;
    // The key of the check running or last run.
    std::optional<QString> m_checking;
    bool m_stale = false;
    std::optional<QString> m_shown;
};
