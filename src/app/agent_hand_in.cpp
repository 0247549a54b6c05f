/*
 * Takes an agent's request to hand in its branch, answers it at once, and carries the work on
 * afterwards. The request is decoded, matched to a recorded handoff and checked against the
 * checkout, so what the agent can put right comes back as an error reply. After that a self-owned
 * run pushes the branch, waits for a draft being opened elsewhere, reads the forge, then opens a
 * change or makes the found one ready. The run ends in either a success or a failure notice to the
 * person, since the agent's reply has already gone.
 */
#include "app/agent_hand_in.h"

#include "forge/forge_services.h"
#include "forge/sync_service.h"
#include "model/bench_actions.h"
#include "model/bench_save.h"
#include "model/project.h"
#include "model/project_lookup.h"
#include "model/provider.h"
#include "model/pull_request_cache.h"
#include "model/remote_source.h"
#include "platform/background_work.h"
#include "platform/json_reader.h"
#include "platform/log.h"
#include "platform/store/model_context.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Counted in bytes of UTF-8, not in characters.
constexpr qsizetype summaryLimit = 16384;
// With the wait below, 120 tries of 500 ms make about one minute.
constexpr int openingTries = 120;
constexpr std::chrono::milliseconds openingWait{500};

// A member that is absent or null gives none; one of another type fails.
std::optional<std::optional<QString>> optionalText(const QJsonObject& object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::optional<QString>();
    if (!value.isString())
        return std::nullopt;
    return std::optional<QString>(value.toString());
}

QString handInNormalised(const QString& path)
{
    // canonicalFilePath resolves links but is empty for a path that doesn't exist; such a path is
    // only cleaned.
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return QDir::cleanPath(resolved.isEmpty() ? path : resolved);
}

// The oldest cached change whose head is the branch.
PullRequestCache* handInChange(const Project& project, const QString& branch)
{
    QList<PullRequestCache*> changes = project.livePullRequests();
    // A stable sort keeps the project's order among changes with the same creation time, so the
    // choice doesn't waver.
    std::ranges::stable_sort(changes, {}, &PullRequestCache::createdAt);
    const auto found = std::ranges::find(changes, branch, &PullRequestCache::headRefName);
    return found == changes.end() ? nullptr : *found;
}

// The found change as it stands once read: its number and node id, so that
// nothing holds a cached row across a read that may replace it.
struct FoundChange {
    qint64 number = 0;
    QString nodeID;
    bool isDraft = false;
};

std::optional<FoundChange> handInFound(const Project& project, const QString& branch)
{
    const PullRequestCache* change = handInChange(project, branch);
    if (!change)
        return std::nullopt;
    return FoundChange{change->number(), change->nodeID(), change->isDraft()};
}

// The work after the answer, one step after another on the interface thread;
// it deletes itself when it ends, in every outcome.
class HandInRun : public QObject {
public:
    HandInRun(AgentHandIn::Services services, QString worktree, AgentHandoff::Handoff handoff, const Project& project,
              QString agent, std::optional<QString> summary)
        : QObject(QCoreApplication::instance()), m_services(std::move(services)), m_worktree(std::move(worktree)),
          m_handoff(std::move(handoff)), m_projectID(project.id()), m_agent(std::move(agent)),
          m_summary(std::move(summary))
    {
        // Built from the members, because the constructor's own parameters have been moved from by
        // now.
        m_body = AgentHandoff::pullRequestBody(m_handoff, m_agent, m_summary);
    }

    void start() { push(); }

private:
    using Kind = AgentHandoff::Published::Kind;
    // Worded to follow the handoff's title and a colon in the notice that fail sends.
    static inline const QString gone = u"its project is no longer in the bench."_s;

    // Found afresh at every step: the project may go while the run waits.
    Project* project() const { return m_services.context ? fetchProject(m_projectID, *m_services.context) : nullptr; }

    void push()
    {
        // The background closure takes copies and doesn't capture the run, so it touches none of
        // the run's members while it works. Only the second closure, which gets the result, goes
        // back to the run.
        const auto publish = [this](const QStringList& tokens) {
            runInBackground(
                this,
                [publish = m_services.publish, handoff = m_handoff, worktree = m_worktree, tokens] {
                    return publish(handoff, worktree, tokens);
                },
                [this](const AgentHandoff::Published& published) { pushed(published); });
        };
        // Without forges or a project the push is still tried, with no tokens; a missing project
        // is reported later, by read.
        if (m_services.forges && project())
            m_services.forges->pushTokens(project()->remote(), this, publish);
        else
            publish({});
    }

    void pushed(const AgentHandoff::Published& published)
    {
        switch (published.kind) {
        case Kind::failed:
            return fail(published.message);
        // Nothing of the work reached origin: there is nothing to review.
        case Kind::offBranch:
            return fail(u"the checkout is on "_s + published.branch.value_or(u"no branch"_s) + u", not "_s +
                        m_handoff.branch + u", so nothing was pushed."_s);
        case Kind::nothingYet:
            return fail(u"there are no commits on "_s + m_handoff.branch + u" beyond "_s + m_handoff.base +
                        u", so nothing was pushed."_s);
        // Work that is already on origin goes on just like work pushed now, so handing in twice
        // doesn't stop here.
        case Kind::upToDate:
        case Kind::pushed:
            break;
        }
        waitForOpening(0);
    }

    void waitForOpening(int tries)
    {
        // A branch in openingBranches has a change being opened for it. Going on at once could
        // miss that change in the cache and open a second one. After the last try the run goes on
        // even if the mark is still there.
        if (tries < openingTries && AgentHandoff::openingBranches().contains(m_handoff.branch)) {
            if (tries == 0)
                qCInfo(lcHandoff, "The hand-in of %s waits for its draft to open", qPrintable(m_handoff.branch));
            QTimer::singleShot(openingWait, this, [this, tries] { waitForOpening(tries + 1); });
            return;
        }
        // The cache may not know a draft opened during the wait, so the forge is read before the
        // search.
        read([this] { afterFirstRead(); });
    }

    // Whether the hand-in marked its branch as having a change opened for it,
    // a mark a failure takes away.
    enum class Opening { no, yes };

    // Reads the project's repository from its forge, then goes on.
    void read(std::function<void()> then, Opening opening = Opening::no)
    {
        // Later steps use m_services.forges without a check of their own: both openChange and
        // makeReady are reached only through a read that passed this one.
        if (!project() || !m_services.forges || !m_services.context)
            return fail(gone, opening);
        m_services.forges->syncService().sync(
            {project()}, *m_services.context, QDateTime::currentDateTimeUtc(), this,
            [this, then = std::move(then), opening](std::expected<SyncService::Outcome, ClientError> outcome) {
                if (!outcome)
                    return fail(outcome.error().message(), opening);
                // The project may have gone during the sync, so what follows looks it up again
                // instead of relying on the check above.
                then();
            });
    }

    void afterFirstRead()
    {
        // A project that has gone also counts as no change found; openChange then looks it up
        // again and reports it.
        const std::optional<FoundChange> found = project() ? handInFound(*project(), m_handoff.branch) : std::nullopt;
        if (found)
            return makeReady(*found);
        openChange();
    }

    void openChange()
    {
        // Marks the branch before anything is sent, so another hand-in of it waits in
        // waitForOpening. From here on a failure has to pass Opening::yes, or the mark would stay
        // and make later hand-ins wait out all their tries.
        AgentHandoff::openingBranches().insert(m_handoff.branch);
        Project* current = project();
        if (!current)
            return fail(gone, Opening::yes);
        const auto repository = SyncService::repository(*current);
        if (!repository)
            return fail(repository.error().message(), Opening::yes);
        // The repository's own default branch goes before the base noted in the handoff, which
        // serves only while no default is cached.
        const QString cachedBase = repository->remote->cachedDefaultBranch();
        const std::shared_ptr<const Forge> forge = m_services.forges->forgeFor(repository->remote);
        // The closure holds the shared pointer, so the forge lives at least until its answer has
        // come.
        forge->openChange(repository->slug, repository->remote->nodeID(), m_handoff.branch,
                          cachedBase.isEmpty() ? m_handoff.base : cachedBase, m_handoff.title, m_body, this,
                          [this, forge](Forge::Result<OpenedChange> opened) {
                              if (!opened)
                                  return fail(opened.error().message(), Opening::yes);
                              // The read brings the new change into the cache. The mark goes only
                              // after it, so a hand-in that was waiting is less likely to search a
                              // cache without the change.
                              read(
                                  [this] {
                                      AgentHandoff::openingBranches().remove(m_handoff.branch);
                                      // There is no earlier find to fall back on here: if the read
                                      // didn't bring the change in, announce reports a failure
                                      // with its own message.
                                      announce(std::nullopt, std::nullopt);
                                  },
                                  Opening::yes);
                          });
    }

    void makeReady(const FoundChange& found)
    {
        Project* current = project();
        if (!current)
            return fail(gone);
        const auto repository = SyncService::repository(*current);
        if (!repository)
            return fail(repository.error().message());
        const std::shared_ptr<const Forge> forge = m_services.forges->forgeFor(repository->remote);
        // Runs either at once or after a further read, so it carries copies of the slug and the
        // found change and holds no cached row.
        const auto describe = [this, forge, slug = repository->slug, found] {
            // Without a summary the description on the forge stays as it is.
            if (!m_summary)
                return announce(found, std::nullopt);
            forge->updateDescription(
                slug, found.number, found.nodeID, m_body, this, [this, forge, found](Forge::Result<void> described) {
                    // The change is out of draft by now, so a failed description doesn't fail the
                    // hand-in; its message becomes a note in the success notice.
                    announce(found, described ? std::nullopt : std::optional(described.error().message()));
                });
        };
        // A change that is already open for review skips both the marking and the second read.
        if (!found.isDraft)
            return describe();
        forge->markReady(repository->slug, found.number, found.nodeID, m_handoff.title, this,
                         [this, forge, describe](Forge::Result<void> ready) {
                             if (!ready)
                                 return fail(ready.error().message());
                             // Reads again so that the cache has the change as it stands after the
                             // marking, before announce looks it up.
                             read(describe);
                         });
    }

    void announce(std::optional<FoundChange> earlier, const std::optional<QString>& note)
    {
        // Prefers the change as last read. The earlier find still gives the number and node id
        // when the row or the whole project has gone meanwhile.
        std::optional<FoundChange> change = project() ? handInFound(*project(), m_handoff.branch) : std::nullopt;
        if (!change)
            change = earlier;
        if (!change)
            return fail(u"the pull request was opened but hasn't been read in yet. It will show on the next read."_s);
        // The bench is saved only when sendToReview returns true. A project that was found also
        // proves that m_services.context is set, since project() gives null without it.
        if (Project* moving = project(); moving && BenchActions::sendToReview(m_handoff.branch, *moving))
            // A failed save is recorded where the board shows it; the notice goes out all the same.
            (void)saveBench(*m_services.context);
        const RemoteSource* remote = project() ? project()->remote() : nullptr;
        // The provider only shapes how the number is written, so a missing remote needs no
        // failure.
        const Provider provider = remote ? remote->provider() : Provider::github;
        QString body = m_agent + u" handed in "_s + changeNumberText(provider, change->number) + u" on "_s +
                       m_handoff.branch + u'.';
        if (note)
            body += u" Its summary wasn't saved: "_s + *note;
        m_services.notify(u"Ready for review: "_s + m_handoff.title, body,
                          NotificationDestination::toChange(m_projectID, change->nodeID));
        if (m_services.tellPhone)
            m_services.tellPhone(AgentHandIn::Outcome::ready, m_projectID, change->nodeID);
        // Deletion waits for the event loop, as this may still be running inside a callback that
        // belongs to the run.
        deleteLater();
    }

    // Tells the person what stopped the hand-in; the task stays where it is.
    void fail(const QString& message, Opening opening = Opening::no)
    {
        // Only a run that set the mark takes it away. A failure before openChange leaves it, since
        // it may belong to another opening of the same branch.
        if (opening == Opening::yes)
            AgentHandoff::openingBranches().remove(m_handoff.branch);
        m_services.notify(m_agent + u"'s hand-in didn't go through"_s, m_handoff.title + u": "_s + message,
                          NotificationDestination::toCheckout(m_worktree));
        // No change is named here, even if one was found or opened before the failure.
        if (m_services.tellPhone)
            m_services.tellPhone(AgentHandIn::Outcome::failed, m_projectID, std::nullopt);
        deleteLater();
    }

    AgentHandIn::Services m_services;
    QString m_worktree;
    AgentHandoff::Handoff m_handoff;
    QUuid m_projectID;
    QString m_agent;
    std::optional<QString> m_summary;
    QString m_body;
};

QString handInSpacesTrimmed(const QString& text)
{
    // Only spaces and tabs are cut, at both ends; a line feed counts as text. The result serves
    // just to tell a blank branch, and the name is matched as it was sent.
    qsizetype start = 0, end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(start, end - start);
}

} // namespace

std::optional<AgentHandIn::Request> AgentHandIn::decode(const QByteArray& body)
{
    const auto read = JsonReader::object(body);
    if (!read)
        return std::nullopt;
    const QJsonObject& object = *read;
    // The branch has to be there as a string; checkout and summary may be absent or null.
    if (!object.value("branch"_L1).isString())
        return std::nullopt;
    const auto checkout = optionalText(object, "checkout"_L1);
    const auto summary = optionalText(object, "summary"_L1);
    // The outer optional tells a wrong type, the inner one an absent value: a summary of 5 refuses
    // the request, a null summary doesn't.
    if (!checkout || !summary)
        return std::nullopt;
    return Request{object.value("branch"_L1).toString(), *checkout, *summary};
}

QString AgentHandIn::agentName(const QString& client)
{
    const QString lower = client.toLower();
    // Tested first, so a client name holding both words gives Codex.
    if (lower.contains(u"codex"_s))
        return u"Codex"_s;
    if (lower.contains(u"claude"_s))
        return u"Claude Code"_s;
    return u"The agent"_s;
}

std::optional<std::pair<QString, AgentHandoff::Handoff>>
AgentHandIn::matchingHandoff(const Request& request, const AgentHandoff::Handoffs& handoffs)
{
    QList<std::pair<QString, AgentHandoff::Handoff>> onBranch;
    // The records are keyed by worktree path, so one branch may appear under several worktrees.
    for (auto record = handoffs.cbegin(); record != handoffs.cend(); ++record)
        if (record->branch == request.branch)
            onBranch.append({record.key(), record.value()});
    // A lone record on the branch is enough; the checkout isn't compared, even when one was sent.
    if (onBranch.size() == 1)
        return onBranch.first();
    if (onBranch.isEmpty() || !request.checkout)
        return std::nullopt;
    // Both sides are normalised, so a checkout reached through a link still equals its worktree.
    const QString checkout = handInNormalised(*request.checkout);
    for (const auto& candidate : onBranch) {
        const QString worktree = handInNormalised(candidate.first);
        // The added slash keeps /work/app2 from matching /work/app, while /work/app/src does match
        // it.
        if (checkout == worktree || checkout.startsWith(worktree + u'/'))
            return candidate;
    }
    return std::nullopt;
}

Project* AgentHandIn::connectedProject(const AgentHandoff::Handoff& handoff, ModelContext& context)
{
    if (!handoff.remotePath)
        return nullptr;
    const auto projects = context.fetch<Project>();
    if (!projects)
        return nullptr;
    // Compared as owner/repo in lower case, so a different spelling of the same repository still
    // matches.
    const QString wanted = handoff.remotePath->toLower();
    for (Project* project : *projects) {
        const RemoteSource* remote = project->remote();
        if (remote && !remote->isDeleted() && (remote->owner() + u'/' + remote->repo()).toLower() == wanted)
            return project;
    }
    return nullptr;
}

HTTPResponse AgentHandIn::handle(const QByteArray& body, const QString& client, Services services)
{
    static const QString passBranch = u"Pass the branch you are working on."_s;
    const std::optional<Request> request = decode(body);
    if (!request || handInSpacesTrimmed(request->branch).isEmpty())
        return HTTPResponse::error(passBranch, 400);
    // 16384 plain letters pass, but 8193 letters "é" don't, as they take 16386 bytes. The size is
    // taken before the summary is trimmed.
    if (request->summary && request->summary->toUtf8().size() > summaryLimit)
        return HTTPResponse::error(
            u"The summary is capped at 16 KB. Say what changed and why; the diff has the rest."_s, 413);
    const auto match = matchingHandoff(*request, services.handoffs);
    if (!match)
        return HTTPResponse::error(request->branch +
                                       u" wasn't handed over in Tavrin, so there is nothing to hand in. Tell the "
                                       u"person the work is on "_s +
                                       request->branch + u"; they can open a pull request from it."_s,
                                   404);
    const auto& [worktree, handoff] = *match;
    // Checked before the reply, so the agent is told what to commit or switch and can try again.
    // The push checks the branch once more, as the checkout may change in between.
    const AgentHandoff::WorkCheck work = AgentHandoff::checkWork(handoff, worktree);
    using Check = AgentHandoff::WorkCheck::Kind;
    switch (work.kind) {
    case Check::offBranch:
        return HTTPResponse::error(u"This checkout is on "_s + work.branch.value_or(u"no branch"_s) + u", not "_s +
                                       handoff.branch + u". Switch back to "_s + handoff.branch + u", then hand in."_s,
                                   409);
    case Check::uncommitted:
        return HTTPResponse::error(
            (work.changed == 1 ? u"1 file has"_s : QString::number(work.changed) + u" files have"_s) +
                u" changes that aren't committed. Commit what belongs in the work, discard what doesn't, then "
                u"hand in again."_s,
            409);
    case Check::failed:
        return HTTPResponse::error(work.message, 500);
    case Check::noCommits:
        return HTTPResponse::error(u"There are no commits on "_s + handoff.branch + u" beyond "_s + handoff.base +
                                       u" yet, so there is nothing to review."_s,
                                   409);
    case Check::ready:
        break;
    }
    // Without a model context no project can be found, so this ends in the same refusal as an
    // unconnected repository.
    Project* project = services.context ? connectedProject(handoff, *services.context) : nullptr;
    if (!project)
        return HTTPResponse::error(handoff.branch +
                                       u" isn't in a repository connected to a Tavrin project, so there's no pull "
                                       u"request to make ready. The work stays on its branch."_s,
                                   409);
    // match and summary hold their own copies, so the services can be moved into the run on the
    // next line.
    const std::optional<QString> summary = request->summary ? std::optional(request->summary->trimmed()) : std::nullopt;
    (new HandInRun(std::move(services), worktree, handoff, *project, agentName(client), summary))->start();
    // The status is 202 because the push and the forge calls may still be under way; how they end
    // is told through the run's notices, not to the agent.
    return HTTPResponse::json(
        QJsonObject{{u"message"_s, u"Handed in. Tavrin is pushing "_s + handoff.branch +
                                       u", marking its pull request ready for review and moving the task to In "
                                       u"Review, and the person will be told. Stop here and wait. If they want "
                                       u"changes, their notes will arrive in this conversation."_s}},
        202);
}
