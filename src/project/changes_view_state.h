#pragma once

#include "forge/closed_change.h"
#include "model/provider.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <expected>
#include <optional>

class AppState;
class ForgeServices;
class ModelContext;
class Project;
class PullRequestCache;
class ReviewRecord;

// What the page of one project's pull or merge requests shows and does: the
// open ones from the project's cached rows, the finished ones read from the
// forge the first time their tab is chosen, and the ways out (a change into
// the review gate, a new change from a branch, Back). Opening the page reads
// the project's repository once more into the store; what it shows follows
// the store. A read of finished changes ends with the page; the read of the
// repository runs to its end, since what it brings belongs to the store.
class ChangesViewState : public QObject {
    Q_OBJECT

public:
    enum class Tab { opened, closed };

    // How many finished changes one read asks for.
    static constexpr int closedLimit = 30;

    ChangesViewState(AppState& state, ModelContext& context, ForgeServices& forges, Project& project,
                     QObject* parent = nullptr);
    ~ChangesViewState() override;

    Project& project() const { return m_project; }
    AppState& appState() const { return m_state; }

    Tab tab() const { return m_tab; }
    // Choosing the other tab stops a read of finished changes in flight.
    void setTab(Tab tab);
    const QList<ClosedChange>& closed() const { return m_closed; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString>& failure() const { return m_failure; }

    // A project whose repository is on GitLab; one without counts as GitHub.
    bool isGitLab() const;
    Provider provider() const { return isGitLab() ? Provider::gitlab : Provider::github; }
    // "Pull Requests" or "Merge Requests".
    QString pageTitle() const;
    // "Open PR" or "Open MR".
    QString openButtonTitle() const;
    // The open changes, oldest first.
    QList<PullRequestCache*> openList() const;
    bool isUnread(const PullRequestCache& request) const;
    // How many open changes wait to be read.
    int stillToRead() const;
    // The project's reading record of the finished change, if any.
    ReviewRecord* recordFor(const ClosedChange& change) const;

    // The page came on screen: reads the repository into the store once and
    // the finished changes when their tab is chosen.
    void shown();
    void back();
    void open(const PullRequestCache& request);
    void open(const ClosedChange& change);
    // Asks for the dialog that opens a change from a branch.
    void startNewChange();

Q_SIGNALS:
    void changed();

private:
    void loadClosedIfNeeded();
    void finishLoad(std::expected<QList<ClosedChange>, QString> result);

    AppState& m_state;
    ModelContext& m_context;
    ForgeServices& m_forges;
    Project& m_project;
    Tab m_tab = Tab::opened;
    QList<ClosedChange> m_closed;
    bool m_isLoading = false;
    std::optional<QString> m_failure;
    // The read of finished changes in flight; its calls end with it.
    QPointer<QObject> m_load;
    // Hears the end of the repository's read, which the page does not report.
    QObject* m_refresh = nullptr;
};
