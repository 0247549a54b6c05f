/*
 * Keeps a sidebar panel of a project's requests in step with the request cache and the workspace.
 * Change signals only mark the panel stale and queue one freshening, which compares a text key of
 * what is shown and rebuilds the widgets when it differs. The widget accessors freshen first, so
 * they do not wait for the queue. A rebuild with a branch checked out may also start a background
 * check of whether that branch is ahead of the default one; its answer comes back through the same
 * queue. Actions are passed on to the app state or the workspace.
 */
#include "codeview/pull_requests_panel.h"

#include "app/app_state.h"
#include "code/workspace/code_workspace.h"
#include "codeview/panel_glyph.h"
#include "codeview/pull_request_row.h"
#include "model/project.h"
#include "model/pull_request_cache.h"
#include "model/remote_source.h"
#include "platform/background_work.h"
#include "platform/store/model_context.h"
#include "ui/hairline.h"
#include "ui/outline_button.h"
#include "ui/quiet_button.h"
#include "ui/quiet_scroll.h"
#include "ui/styled_label.h"

#include <QHBoxLayout>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using State = PullRequestsPanel::CheckoutState;

const QString notConnectedText = QStringLiteral(
    "This repository isn't connected to a Tavrin project, so its pull requests aren't read. Connect it from the "
    "project's page on the board.");

StyledLabel* pullsSentence(const QString& text)
{
    auto* label = new StyledLabel(text, GSFont::small, StyledLabel::role(&Palette::dim));
    label->setWrapping(0);
    return label;
}

} // namespace

PullRequestsPanel::PullRequestsPanel(CodeWorkspace& workspace, QWidget* parent)
    : SidebarPanel(parent), m_workspace(workspace)
{
    setObjectName(QStringLiteral("pullRequestsPanel"));

    connect(&m_workspace, &CodeWorkspace::checkoutsChanged, this, &PullRequestsPanel::schedule);
    connect(&m_workspace.checkoutScan(), &CheckoutScan::scanChanged, this, &PullRequestsPanel::schedule);
    connect(&m_workspace.branchWork(), &BranchWork::progressChanged, this, &PullRequestsPanel::schedule);
    schedule();
}

void PullRequestsPanel::setProject(Project* project)
{
    m_project = project;
    // Dropped first, so that the former project's store no longer wakes this panel and a repeated
    // call does not connect twice.
    disconnect(m_cacheWatch);
    // A sync that adds, changes or removes a cached request shows at once.
    if (ModelContext* context = project ? project->modelContext() : nullptr)
        m_cacheWatch = connect(context, &ModelContext::changed, this, &PullRequestsPanel::schedule);
    schedule();
}

QList<PullRequestCache*> PullRequestsPanel::pullRequests() const
{
    if (!m_project)
        return {};
    QList<PullRequestCache*> requests = m_project->livePullRequests();
    // Oldest first. The sort is stable, so requests with equal times keep the order of the
    // project's list and do not look like a change to shownKey, which walks them in this order.
    std::ranges::stable_sort(requests, {}, [](const PullRequestCache* request) { return request->createdAt(); });
    return requests;
}

QString PullRequestsPanel::defaultBranch() const
{
    const RemoteSource* remote = m_project ? m_project->remote() : nullptr;
    // With no remote, or no default branch cached yet, "main" stands in, so callers need no empty
    // case.
    return remote && !remote->cachedDefaultBranch().isEmpty() ? remote->cachedDefaultBranch() : QStringLiteral("main");
}

std::optional<QString> PullRequestsPanel::checkoutBranch() const
{
    std::optional<QString> branch = m_workspace.currentWorktree();
    // An empty name counts as no branch, so the checkout section is left out for it as well.
    if (branch && branch->isEmpty())
        return std::nullopt;
    return branch;
}

// Names what an ahead answer was made for. Folder /w, branch fix, base main and scanned base
// commit ab12 give "/w|fix|main|ab12"; when any of the four changes, an answer stored under the
// old key no longer matches.
QString PullRequestsPanel::aheadKey() const
{
    const std::optional<TreeScan>& scan = m_workspace.checkoutScan().scan();
    return m_workspace.checkout().value_or(QString()) + u'|' + checkoutBranch().value_or(QString()) + u'|' +
           defaultBranch() + u'|' + (scan && scan->baseCommit ? scan->baseCommit->hex().toLower() : QString());
}

// The order of the tests decides: an open request wins even on the default branch, and the ahead
// answer counts only when neither of the first two tests holds.
std::optional<State> PullRequestsPanel::checkoutState() const
{
    const std::optional<QString> branch = checkoutBranch();
    if (!branch)
        return std::nullopt;
    const QList<PullRequestCache*> requests = pullRequests();
    if (std::ranges::any_of(requests, [&](const PullRequestCache* r) { return r->headRefName() == *branch; }))
        return State::open;
    if (*branch == defaultBranch())
        return State::defaultBranch;
    // Only a definite no for the current key withdraws the offer. An empty answer does not equal
    // false, so while the check runs, or when it could not tell, the state stays at propose.
    if (m_ahead && m_ahead->first == aheadKey() && m_ahead->second == false)
        return State::nothingToPropose;
    return State::propose;
}

// The pointers hold only until the next rebuild, which deletes the rows.
const QList<PullRequestRow*>& PullRequestsPanel::rows()
{
    freshen();
    return m_rows;
}

QWidget* PullRequestsPanel::checkoutSection()
{
    freshen();
    return m_section;
}

QWidget& PullRequestsPanel::header()
{
    freshen();
    return *m_header;
}

void PullRequestsPanel::schedule()
{
    // Only the call that finds the flag clear queues a freshening, so ten signals in a row cost
    // one. Queuing also lets a row finish the signal it is emitting before a rebuild deletes it.
    if (!m_stale)
        QMetaObject::invokeMethod(this, &PullRequestsPanel::freshen, Qt::QueuedConnection);
    m_stale = true;
}

void PullRequestsPanel::freshen()
{
    // The flag is cleared before the work, so a change reported during the rebuild queues another
    // pass. If an accessor has freshened already, the queued call finds nothing stale and ends
    // here.
    if (!std::exchange(m_stale, false))
        return;
    const QString shown = shownKey();
    // A signal that changed nothing on show leaves the widgets alone, and with them a row's open
    // context menu, which would be deleted along with its row.
    if (shown == m_shown)
        return;
    m_shown = shown;
    rebuild();
}

// A fact that the rebuild prints or branches on belongs in this key; without it, a change of that
// fact alone would not reach the screen.
QString PullRequestsPanel::shownKey() const
{
    if (!m_project || !m_project->remote())
        return {};
    // No state is written with the number of propose, and the figure after the slash, 0 or 1,
    // tells the two apart.
    QStringList parts{m_project->remote()->fullName(), defaultBranch(), checkoutBranch().value_or(QString()),
                      QString::number(int(checkoutState().value_or(State::propose))) + u'/' +
                          QString::number(checkoutState().has_value())};
    const std::optional<QString>& making = m_workspace.branchWork().makingWorktree();
    for (const PullRequestCache* request : pullRequests()) {
        const auto tree = m_workspace.worktreeForBranch(request->headRefName());
        parts << request->nodeID() << QString::number(request->number()) << request->title()
              << request->headRefName() << request->headRefOid() << request->checksRaw().value_or(QString())
              << QString::number(request->isDraft()) << QString::number(request->isGitLab())
              << (tree ? tree->path : QString()) << QString::number(making == request->headRefName());
    }
    parts << m_workspace.checkout().value_or(QString());
    return parts.join(u'\n');
}

void PullRequestsPanel::rebuild()
{
    // Deleting a widget also takes it out of its layout, so the places counted from 0 below fit
    // again.
    qDeleteAll(m_rows);
    m_rows.clear();
    // The exchange leaves the member null for the paths below that make no new widget, and
    // deleting null does nothing.
    delete std::exchange(m_section, nullptr);
    delete std::exchange(m_header, nullptr);
    const bool connected = m_project && m_project->remote();
    scroll().setVisible(connected);
    if (!connected) {
        setNote(notConnectedText, NoteShown::yes);
        return;
    }
    const QList<PullRequestCache*> requests = pullRequests();
    // Counts the widgets placed so far: with a section and two requests, the section gets 0, the
    // header 1 and the rows 2 and 3. Without a section the others move up by one.
    int place = 0;
    if (const std::optional<QString> branch = checkoutBranch()) {
        m_section = makeSection(*branch);
        column().insertWidget(place++, m_section);
        // A later no turns the propose state into nothing to propose, which changes shownKey and
        // so brings another rebuild.
        checkAhead();
    }
    m_header = makeHeader(requests.size());
    column().insertWidget(place++, m_header);
    const std::optional<QString>& making = m_workspace.branchWork().makingWorktree();
    for (PullRequestCache* request : requests) {
        PullRequestRow::Checkout checkout{.tree = m_workspace.worktreeForBranch(request->headRefName())};
        checkout.isCurrent = checkout.tree && m_workspace.checkout() && checkout.tree->path == *m_workspace.checkout();
        // An empty optional equals no name, so this is false while nothing is being made.
        checkout.isMaking = making == request->headRefName();
        auto* row = new PullRequestRow(*request, checkout);
        // Rows are rebuilt on every change of the cache, so the record they
        // act on is looked up again by its identity when they are used.
        const QString nodeID = request->nodeID();
        const auto find = [this, nodeID]() -> PullRequestCache* {
            const QList<PullRequestCache*> all = pullRequests();
            const auto found = std::ranges::find(all, nodeID, &PullRequestCache::nodeID);
            return found == all.cend() ? nullptr : *found;
        };
        connect(row, &PullRequestRow::review, this, [this, find] {
            if (PullRequestCache* found = find())
                review(*found);
        });
        connect(row, &PullRequestRow::openCheckout, this, [this, find] {
            if (PullRequestCache* found = find())
                openCheckout(*found);
        });
        column().insertWidget(place++, row);
        m_rows.append(row);
    }
    setNote(QStringLiteral("No open pull requests."), requests.isEmpty() ? NoteShown::yes : NoteShown::no);
}

QWidget* PullRequestsPanel::makeSection(const QString& branch)
{
    auto* section = new QWidget;
    auto* outer = new QVBoxLayout(section);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    outer->addLayout(column);
    outer->addWidget(new Hairline(Qt::Horizontal));
    column->addWidget(new StyledLabel(QStringLiteral("THIS CHECKOUT"), GSFont::label, StyledLabel::role(&Palette::ink3)));
    auto* name = new StyledLabel(branch, GSFont::mono, StyledLabel::role(&Palette::ink));
    name->setElide(Qt::ElideMiddle);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(name);
    const QString base = defaultBranch();
    // The state cannot be empty here: it lacks a value only without a checkout branch, and the
    // rebuild calls this only with one.
    switch (*checkoutState()) {
    case State::open: {
        const QList<PullRequestCache*> requests = pullRequests();
        // The search must succeed, since the open state means that the same comparison has just
        // found a request for this branch.
        PullRequestCache* open =
            *std::ranges::find_if(requests, [&](const PullRequestCache* r) { return r->headRefName() == branch; });
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        auto* sentence = new StyledLabel(PullRequestRow::numberText(*open) + QStringLiteral(" is open for it"),
                                         GSFont::small, StyledLabel::role(&Palette::ink2));
        sentence->setElide(Qt::ElideRight);
        row->addWidget(sentence, 1);
        auto* reviewButton = new QuietButton(QStringLiteral("Review"), GSFont::small);
        reviewButton->setObjectName(QStringLiteral("reviewCheckout"));
        // The click keeps the identity and not the pointer, as the cached record may be gone by
        // then; in that case the click does nothing.
        const QString nodeID = open->nodeID();
        connect(reviewButton, &QuietButton::clicked, this, [this, nodeID] {
            const QList<PullRequestCache*> all = pullRequests();
            if (const auto found = std::ranges::find(all, nodeID, &PullRequestCache::nodeID); found != all.cend())
                review(**found);
        });
        row->addWidget(reviewButton);
        column->addLayout(row);
        break;
    }
    case State::defaultBranch:
        column->addWidget(pullsSentence(QStringLiteral("This is %1, which pull requests merge into. Switch to a "
                                                       "branch to open one, or open one from any branch with +.")
                                            .arg(base)));
        break;
    case State::nothingToPropose:
        // Both names go in with one call, so a branch name that itself contains "%2" is not taken
        // for a place to fill.
        column->addWidget(pullsSentence(QStringLiteral("Nothing on %1 that %2 doesn't already have. Commit something "
                                                       "here to open a pull request.")
                                            .arg(branch, base)));
        break;
    case State::propose: {
        auto* propose = new OutlineButton(QStringLiteral("Open Pull Request"), GSFont::segmentLabel, 12, 7, 6);
        propose->setObjectName(QStringLiteral("openPullRequest"));
        propose->setToolTip(QStringLiteral("Push %1 and open a pull request from it into %2").arg(branch, base));
        // Taken now along with the branch, so that the click acts on the pair this section was
        // made for, even if the workspace has moved on before the next rebuild.
        const QString folder = m_workspace.checkout().value_or(QString());
        connect(propose, &OutlineButton::clicked, this,
                [this, branch, folder] { openChangeForCheckout(branch, folder); });
        column->addWidget(propose, 0, Qt::AlignLeft);
        break;
    }
    }
    return section;
}

QWidget* PullRequestsPanel::makeHeader(qsizetype count)
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 10, 10, 4);
    row->setSpacing(2);
    row->addWidget(new StyledLabel(QStringLiteral("OPEN"), GSFont::label, StyledLabel::role(&Palette::ink3)));
    if (count > 0) {
        row->addSpacing(4);
        row->addWidget(new StyledLabel(QString::number(count), GSFont::monoTiny, StyledLabel::role(&Palette::dim)));
    }
    row->addStretch(1);
    auto* plus = new PanelGlyph(QChar(0xF067), QStringLiteral("Open a pull request from any branch, into any other"));
    plus->setObjectName(QStringLiteral("newPullRequest"));
    connect(plus, &PanelGlyph::clicked, this, &PullRequestsPanel::openNewChange);
    row->addWidget(plus);
    // The remote is used without a test, because the rebuild returns before making a header when
    // the project has none.
    auto* all = new PanelGlyph(QChar(0xF0CA), QStringLiteral("Every pull request on %1, open and closed")
                                                  .arg(m_project->remote()->fullName()));
    all->setObjectName(QStringLiteral("allPullRequests"));
    // Tested at the click, as the project may have been set to none since the header was made.
    connect(all, &PanelGlyph::clicked, this, [this] {
        if (m_state && m_project)
            m_state->openChanges(*m_project);
    });
    row->addWidget(all);
    return header;
}

void PullRequestsPanel::checkAhead()
{
    const std::optional<QString> branch = checkoutBranch();
    const QString key = aheadKey();
    // One check for each key in turn: the answer leads to a rebuild, which calls this again, and
    // without the last test that would start the same check once more. The default branch needs no
    // check, since checkoutState answers for it earlier.
    if (!branch || *branch == defaultBranch() || key == m_checking)
        return;
    m_checking = key;
    // Folder and base are copied here, so the background work reads neither the panel nor the
    // workspace and opens a repository of its own. A folder that cannot be opened gives no answer,
    // which leaves the offer standing.
    runInBackground(
        this,
        [folder = m_workspace.checkout().value_or(QString()), base = defaultBranch()]() -> std::optional<bool> {
            const auto repository = GitRepository::open(folder);
            return repository ? (*repository)->isAhead(base) : std::nullopt;
        },
        [this, key](std::optional<bool> answer) {
            // Stored with the key it was made for: an answer for a key no
            // longer current decides nothing.
            m_ahead = std::pair{key, answer};
            schedule();
        });
}

void PullRequestsPanel::review(const PullRequestCache& request)
{
    if (m_state && m_project)
        m_state->openGate(*m_project, request);
}

void PullRequestsPanel::openNewChange()
{
    if (!m_state || !m_project)
        return;
    const std::optional<QString> branch = m_workspace.currentWorktree();
    const QList<PullRequestCache*> requests = pullRequests();
    // Starts from the checkout's branch when it can be proposed. With fix checked out and no
    // request from it, fix is handed over with its folder; on the default branch, or once fix has
    // a request, only the project is.
    if (m_workspace.checkout() && branch && *branch != defaultBranch() &&
        std::ranges::none_of(requests, [&](const PullRequestCache* r) { return r->headRefName() == *branch; })) {
        openChangeForCheckout(*branch, *m_workspace.checkout());
        return;
    }
    // Cleared before the project is set, so that a branch left from an earlier opening does not go
    // along with it.
    m_state->branchModals().setOpeningChangeBranch(std::nullopt);
    m_state->branchModals().setOpeningChangeProjectID(m_project->id());
}

void PullRequestsPanel::openChangeForCheckout(const QString& branch, const QString& folder)
{
    if (!m_state || !m_project)
        return;
    // The number of uncommitted files is that of the scan at the moment of the click, not of the
    // time the button was made.
    m_state->branchModals().openNewChange(
        *m_project, BranchModals::LocalBranch{.name = branch,
                                              .checkout = QUrl::fromLocalFile(folder),
                                              .uncommitted = m_workspace.checkoutScan().changedFiles().size()});
}

void PullRequestsPanel::openCheckout(const PullRequestCache& request)
{
    // Read again before the lookup, because the row's facts date from the last rebuild and a
    // worktree may have come or gone since.
    m_workspace.reloadCheckouts();
    const std::optional<GitRepository::Worktree> tree = m_workspace.worktreeForBranch(request.headRefName());
    // What is found now decides, not the menu entry chosen: if the worktree has gone meanwhile,
    // "Open Its Checkout" makes a new one.
    if (!tree) {
        m_workspace.branchWork().makeWorktree(request.headRefName());
        return;
    }
    if (m_workspace.notice())
        m_workspace.dismissNotice();
    // A path also differs from an empty optional, so the tree is opened when no checkout is on
    // screen; one already on screen is left as it is.
    if (tree->path != m_workspace.checkout())
        m_workspace.openCheckout(tree->path);
}

void PullRequestsPanel::showEvent(QShowEvent* event)
{
    SidebarPanel::showEvent(event);
    // The rows' worktree facts are read afresh each time the panel shows.
    if (m_project && m_project->remote())
        m_workspace.reloadCheckouts();
}

#include "moc_pull_requests_panel.cpp"
