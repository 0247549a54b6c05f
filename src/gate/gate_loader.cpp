/*
 * Loads one change in steps, first the head's pipeline, then the reading record, then the changed
 * files, and carries out the actions taken on it. Forge answers arrive in callbacks that update
 * the members, and changed() tells the screen to read them again. A load counter lets a newer
 * load() overtake an older one. Whether m_openCache is set decides if the change still counts as
 * open, and a merge clears it. The checkout is looked up separately by refreshLocalBranch(), which
 * has to run before push() can work.
 */
#include "gate/gate_loader.h"

#include "forge/deploy_watch.h"
#include "gate/gate_reading.h"
#include "git/git_branches.h"
#include "git/git_worktrees.h"
#include "model/bench_actions.h"
#include "model/bench_save.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/pull_request_cache.h"
#include "model/remote_source.h"
#include "model/review_record.h"
#include "platform/background_work.h"
#include "platform/step_recipe.h"
#include "platform/store/model_context.h"

using namespace Qt::StringLiterals;

namespace {

// The first live task of the project that works on the branch and stands in
// a column `from` accepts.
ProjectTask* taskOnBranch(const Project& project, const QString& branch, const std::function<bool(TaskColumn)>& from)
{
    for (ProjectTask* task : project.liveTasks())
        if (task->branchName() == branch && from(task->column()))
            return task;
    return nullptr;
}

} // namespace

// Construction only stores its arguments and asks nothing of the forge. Until load() is called and
// finishes, isLoading() is true because the member starts that way.
GateLoader::GateLoader(ModelContext& context, Project& project, GateSubject subject, PullRequestCache* openCache,
                       const Forge& forge, Window window, QObject* parent)
    : QObject(parent), m_context(context), m_project(project), m_subject(std::move(subject)), m_openCache(openCache),
      m_forge(forge), m_window(std::move(window))
{}

bool GateLoader::isGitLab() const
{
    // A project without a remote counts as not GitLab, so the texts built from this then say
    // GitHub and pull request.
    const RemoteSource* remote = m_project.remote();
    return remote && remote->providerRaw() == rawText(Provider::gitlab);
}

QString GateLoader::forgeName() const
{
    return isGitLab() ? u"GitLab"_s : u"GitHub"_s;
}

QString GateLoader::changeRef() const
{
    return changeNumberText(m_subject.provider, m_subject.number);
}

std::expected<SyncService::Repository, ClientError> GateLoader::repository() const
{
    return SyncService::repository(m_project);
}

void GateLoader::save()
{
    // A failed save is recorded in the store's health; the edit stays in memory.
    (void)saveBench(m_context);
}

void GateLoader::load()
{
    // Each load takes the next number and its callbacks keep a copy. If load 1 is still waiting
    // when load 2 starts, m_generation is 2, and the late answer carrying 1 returns without
    // touching the record or the files.
    const int generation = ++m_generation;
    m_isLoading = true;
    // What the last load concluded is cleared before changed() goes out, so the screen does not
    // show an old failure beside the loading state. The files and the record stay until new ones
    // replace them.
    m_failure.reset();
    m_needsSignIn = false;
    m_pipeline.reset();
    Q_EMIT changed();
    readPipeline([this, generation] {
        if (generation != m_generation)
            return;
        // The record has to be in m_record before readFiles() runs, because the answer to the file
        // listing uses that pointer without checking it.
        ReviewRecord& record = GateReading::findOrCreateRecord(m_context, m_project, m_subject);
        record.moveToHead(m_subject.headRefOid, QDateTime::currentDateTimeUtc());
        save();
        m_record = &record;
        readFiles(generation);
    });
}

void GateLoader::readPipeline(std::function<void()> then)
{
    // A finished change has no checks left to wait for, and GitLab gives no
    // pipeline of a commit.
    const auto found = repository();
    // The continuation runs on this path too, directly and before the function returns. A missing
    // repository is not reported here; readFiles() meets the same error and turns it into the
    // failure.
    if (!m_openCache || isGitLab() || !found) {
        then();
        return;
    }
    m_forge.pipeline(found->slug, m_subject.headRefOid, this,
                     [this, then = std::move(then)](Forge::Result<CommitPipeline> pipeline) {
                         // A failed pipeline request does not fail the load: m_pipeline stays
                         // empty, as load() left it, and the files are still read.
                         if (pipeline)
                             m_pipeline = std::move(*pipeline);
                         then();
                     });
}

void GateLoader::readFiles(int generation)
{
    const auto found = repository();
    if (!found) {
        // The list is emptied along with the failure, so files of an earlier load do not linger
        // under the new error.
        m_files.clear();
        finish(found.error().message());
        return;
    }
    m_forge.changedFiles(found->slug, m_subject.number, this,
                         [this, generation](Forge::Result<QList<ChangedFile>> listed) {
                             // Checked a second time, since another load may have started while
                             // the forge was listing the files.
                             if (generation != m_generation)
                                 return;
                             if (!listed) {
                                 m_files.clear();
                                 // Only these two kinds ask for a sign-in. Other errors leave the
                                 // flag false, as load() set it, and the screen can offer another
                                 // try instead.
                                 m_needsSignIn = listed.error().kind == ClientError::Kind::notAuthenticated ||
                                                 listed.error().kind == ClientError::Kind::unauthorized;
                                 finish(listed.error().message());
                                 return;
                             }
                             // Two lists are drawn from the files: the ids of all of them, and the
                             // ids of those whose namesContent is set. With files a, b and c where
                             // only c lacks the flag, contentIDs is [a, b] and fileIDs is [a, b,
                             // c].
                             m_files = GateFile::fromChangedFiles(*listed);
                             QStringList fileIDs;
                             QStringList contentIDs;
                             for (const GateFile& file : m_files) {
                                 fileIDs.append(file.id);
                                 if (file.namesContent)
                                     contentIDs.append(file.id);
                             }
                             m_record->carryForward(contentIDs, fileIDs, QDateTime::currentDateTimeUtc());
                             save();
                             // An empty listing counts as a failure although the request
                             // succeeded, with a text such as "GitHub listed no files for #12."
                             // The record has been carried forward and saved by then.
                             if (m_files.isEmpty()) {
                                 finish(forgeName() + u" listed no files for "_s + changeRef() + u'.');
                                 return;
                             }
                             // The cached row is written, and the store saved again, only when the
                             // count differs from the files just listed.
                             if (m_openCache && m_openCache->changedFileCount() != m_files.size()) {
                                 m_openCache->setChangedFileCount(int(m_files.size()));
                                 save();
                             }
                             finish(std::nullopt);
                         });
}

void GateLoader::refreshLocalBranch(std::function<void()> then)
{
    // A finished change or a project without a remote gets no lookup and so no checkout. Otherwise
    // the window is asked with the path joined as owner/repo and the head branch's name.
    const RemoteSource* remote = m_project.remote();
    m_checkout = m_openCache && remote
                     ? m_window.checkoutOnBranch(remote->owner() + u'/' + remote->repo(), m_subject.headRefName)
                     : std::nullopt;
    // Without a checkout there is nothing to count, so the old number is set to zero and the
    // continuation runs at once, not from a background answer.
    if (!m_checkout) {
        m_unpushed = 0;
        Q_EMIT changed();
        then();
        return;
    }
    // The work gets copies of the branch, the folder and the head, so it reads no member of the
    // loader while running off the interface thread.
    runInBackground(
        this,
        [branch = m_subject.headRefName, folder = *m_checkout, head = m_subject.headRefOid] {
            return GitBranches::commitsAhead(branch, folder, head);
        },
        [this, then = std::move(then)](std::optional<qint64> count) {
            // A count that could not be had is shown as zero, the same as a branch with nothing to
            // push.
            m_unpushed = count.value_or(0);
            Q_EMIT changed();
            then();
        });
}

void GateLoader::finish(std::optional<QString> failure)
{
    // The failure and the loading flag are both set before the signal, so a slot reading them sees
    // a finished state. Passing no failure marks success.
    m_failure = std::move(failure);
    m_isLoading = false;
    Q_EMIT changed();
}

void GateLoader::readRecord(std::function<void(std::optional<ReadRecord>)> done)
{
    // Answers with nothing when there is no record or no files, which lets a merge go ahead
    // without reading facts.
    if (!m_record || m_files.isEmpty()) {
        done(std::nullopt);
        return;
    }
    const auto facts = [this, done = std::move(done)](const std::optional<QString>& login) {
        // The forge's login is preferred; if it is missing or empty, the local reader's name
        // stands in, so the record still gets a reader.
        const QString reader = login && !login->isEmpty() ? *login : GateReading::localReader();
        done(GateReading::readRecord(*m_record, m_files, reader, m_record->headRefOid()));
    };
    const auto found = repository();
    if (!found) {
        facts(std::nullopt);
        return;
    }
    // A failed login lookup is treated like an unknown login and does not stop the merge that
    // waits for it.
    m_forge.loginReaching(found->slug, this, [facts](Forge::Result<std::optional<QString>> login) {
        facts(login ? *login : std::nullopt);
    });
}

void GateLoader::merge(MergeMethod method, Done done)
{
    // The checks that follow run in order, and each one that refuses answers through done and
    // returns before the forge is asked to merge.
    if (!m_openCache) {
        done(u"This "_s + (isGitLab() ? u"merge request"_s : u"pull request"_s) + u" is already finished."_s);
        return;
    }
    const auto found = repository();
    if (!found) {
        done(found.error().message());
        return;
    }
    // The merge vouches for the head that was read, never for one that came
    // in since.
    const QString reviewed = m_record ? m_record->headRefOid() : m_subject.headRefOid;
    // The cached row may have been updated since the gate opened, so its head is compared with the
    // one the record was moved to. The text shows the first seven characters of each.
    if (m_openCache->headRefOid() != reviewed) {
        done(u"The branch moved to "_s + m_openCache->headRefOid().left(7) + u" since you read it at "_s +
             reviewed.left(7) + u". Read what changed before merging."_s);
        return;
    }
    readRecord([this, method, reviewed, slug = found->slug, done = std::move(done)](std::optional<ReadRecord> read) {
        const PullRequestCache& cache = *m_openCache;
        std::optional<MergeMessage> message;
        if (read)
            message = MergeMessage{.title = cache.title(),
                                   .description = cache.body(),
                                   .number = cache.number(),
                                   .head = cache.headRefName(),
                                   .base = cache.baseRefName(),
                                   .read = *read};
        // The reviewed head goes along with the request, and the message is passed even when it is
        // empty, which happens when readRecord() had no facts to give.
        m_forge.merge(slug, cache.number(), cache.nodeID(), reviewed, method, message, this,
                      [this, done](Forge::Result<QString> merged) {
                          if (!merged) {
                              done(merged.error().message());
                              return;
                          }
                          // The clean-up runs before done, so when the caller hears of success the
                          // cached row is gone and the window has been asked to leave the gate.
                          afterMerge(*merged);
                          done(std::nullopt);
                      });
    });
}

void GateLoader::afterMerge(const QString& mergeOid)
{
    // The row is removed from the store and the pointer cleared right after, so nothing later
    // reaches the removed row and a second merge() is answered as already finished.
    m_context.remove(m_openCache);
    m_openCache = nullptr;
    save();
    // A forge may report no commit for the merge. An empty id gives "Merged.", and one starting
    // with 1a2b3c4 gives "Merged as 1a2b3c4."
    const QString status = mergeOid.isEmpty() ? u"Merged."_s : u"Merged as "_s + mergeOid.left(7) + u'.';
    m_window.showStatus(status);
    catchUpBase(status);
    // Any live task on the branch qualifies unless it is already done, whichever column it stands
    // in; only the first one found is moved.
    if (ProjectTask* task = taskOnBranch(m_project, m_subject.headRefName,
                                         [](TaskColumn column) { return column != TaskColumn::done; })) {
        BenchActions::moveTask(*task, TaskColumn::done);
        save();
    }
    if (const RemoteSource* remote = m_project.remote())
        m_window.mergedBranch(
            {remote->owner() + u'/' + remote->repo(), m_subject.headRefName, m_subject.headRefOid, changeRef()});
    watchDeploys(mergeOid);
    // Leaving comes last, after the steps above have used the loader's subject and project.
    m_window.leaveGate();
}

void GateLoader::catchUpBase(const QString& status)
{
    const RemoteSource* remote = m_project.remote();
    // The owner is a guarded pointer that turns null once the window's object is destroyed; with
    // no one to report to, the catch-up is not started.
    if (!remote || !m_window.owner)
        return;
    const std::optional<QString> folder = m_window.localClone(remote->owner() + u'/' + remote->repo());
    if (!folder)
        return;
    // Leaving the gate does not stop the catch-up: its answer goes to the
    // window's status line.
    runInBackground(
        m_window.owner,
        [base = m_subject.baseRefName, folder = *folder] { return GitWorktrees::catchUp(base, folder); },
        [status, base = m_subject.baseRefName, show = m_window.showStatus](const GitWorktrees::CatchUp& outcome) {
            // This callback uses only copies of the status, the base name and showStatus, never
            // the loader, which may be gone by now. New texts repeat the merge status in front
            // because they replace the line; with nothing to do, that line is left as it is.
            switch (outcome.kind) {
            case GitWorktrees::CatchUp::Kind::updated:
                show(status + u' ' + base + u" on this computer is up to date."_s);
                break;
            case GitWorktrees::CatchUp::Kind::stayed:
                show(status + u' ' + base + u" on this computer stayed where it was: "_s + outcome.reason);
                break;
            case GitWorktrees::CatchUp::Kind::nothingToDo:
                break;
            }
        });
}

void GateLoader::watchDeploys(const QString& mergeOid)
{
    const auto found = repository();
    // The deploy watch is held by a guarded pointer as well and may be absent; the merge stands
    // without it.
    if (!found || !m_window.deploys)
        return;
    // The watch itself passes over GitLab's commits, a merge without a commit
    // and a commit it follows already.
    m_window.deploys->track(m_project.id(), found->slug, found->remote->provider(), changeRef(), m_subject.title,
                            m_subject.baseRefName, mergeOid);
}

void GateLoader::markReady(Done done)
{
    const auto found = repository();
    if (!m_openCache || !found) {
        done(found ? std::nullopt : std::optional(found.error().message()));
        return;
    }
    const PullRequestCache& cache = *m_openCache;
    m_forge.markReady(found->slug, cache.number(), cache.nodeID(), cache.title(), this,
                      [this, done = std::move(done)](Forge::Result<void> ready) {
                          if (!ready) {
                              done(ready.error().message());
                              return;
                          }
                          // The task on the board follows only after the forge has accepted the
                          // change, and the store is saved only if sendToReview() reports that it
                          // did something.
                          if (BenchActions::sendToReview(m_subject.headRefName, m_project))
                              save();
                          done(std::nullopt);
                      });
}

void GateLoader::loadBases(std::function<void(std::expected<QStringList, ClientError>)> done)
{
    const auto found = repository();
    if (!found) {
        done(std::unexpected(found.error()));
        return;
    }
    m_forge.branches(found->slug, this, [this, done = std::move(done)](Forge::Result<QList<BranchSummary>> branches) {
        // An error is passed on unchanged. Otherwise the subject picks from the repository's
        // branches those the change could move to, so the caller gets names ready to list.
        if (!branches)
            done(std::unexpected(branches.error()));
        else
            done(m_subject.retargetCandidates(*branches));
    });
}

void GateLoader::retarget(const QString& base, Done done)
{
    const auto found = repository();
    if (!m_openCache || !found) {
        done(found ? std::nullopt : std::optional(found.error().message()));
        return;
    }
    const PullRequestCache& cache = *m_openCache;
    m_forge.retarget(found->slug, cache.number(), cache.nodeID(), base, this,
                     [this, base, done = std::move(done)](Forge::Result<void> moved) {
                         if (!moved) {
                             done(moved.error().message());
                             return;
                         }
                         // The cached base changes only after the forge has moved the change, so a
                         // refused move leaves the row and the reading record as they were.
                         m_openCache->setBaseRefName(base);
                         // What was read was read against the old base.
                         if (m_record)
                             m_record->reset(QDateTime::currentDateTimeUtc());
                         save();
                         done(std::nullopt);
                     });
}

// The branch pushed from its checkout, as a recipe of named steps: the
// tokens the push may send, the push off the interface thread, then the
// forge asked again whether the branch merges now.
class GateLoader::BranchPush : public StepRecipe<BranchPush> {
public:
    // First step of the recipe. Each step passes next() with the following member as its callback,
    // so the order is askTokens, push, pushed, refreshed, with the tokens handed over as an
    // argument.
    void askTokens() { m_loader.m_window.pushTokens(context(), next(&BranchPush::push)); }

private:
    // The constructor is private, and the base class needs this friendship to create the recipe
    // from the arguments given to begin().
    friend StepRecipe;

    // The folder is held by value, so the push goes to the checkout known at the start even if
    // refreshLocalBranch() changes m_checkout while the tokens are awaited.
    BranchPush(GateLoader& loader, QString folder, Done done)
        : StepRecipe(&loader), m_loader(loader), m_folder(std::move(folder)), m_done(std::move(done))
    {}

    void push(const QStringList& tokens)
    {
        runInBackground(
            &m_loader,
            [branch = m_loader.m_subject.headRefName, folder = m_folder, tokens] {
                return GitBranches::push(branch, folder, tokens);
            },
            next(&BranchPush::pushed));
    }
    void pushed(std::optional<QString> problem)
    {
        // A problem ends the recipe here with its text, and the checkout is not looked up again.
        if (problem)
            return m_done(std::move(problem));
        m_loader.m_window.showStatus(u"Pushed "_s + m_loader.m_subject.headRefName + u". Asking "_s +
                                     m_loader.forgeName() + u" whether it merges now\u2026"_s);
        // Success is reported only from the step after this one, when the checkout and the
        // unpushed count have been renewed.
        m_loader.refreshLocalBranch(next(&BranchPush::refreshed));
    }
    void refreshed() { m_done(std::nullopt); }

    GateLoader& m_loader;
    QString m_folder;
    Done m_done;
};

void GateLoader::push(Done done)
{
    // m_checkout is filled by refreshLocalBranch() alone, so a push asked for before that has run
    // is refused with this text.
    if (!m_checkout) {
        done(m_subject.headRefName + u" isn't checked out on this computer."_s);
        return;
    }
    (void)BranchPush::begin(&BranchPush::askTokens, *this, *m_checkout, std::move(done));
}

void GateLoader::openInCode()
{
    const QList<GateNote> notes = m_record ? m_record->notes() : QList<GateNote>();
    // Notes mean there is work to go back to, so a task in review returns to doing. Without notes,
    // or with the task in another column, the board stays as it is.
    if (!notes.isEmpty())
        if (ProjectTask* task = taskOnBranch(m_project, m_subject.headRefName,
                                             [](TaskColumn column) { return column == TaskColumn::review; })) {
            BenchActions::moveTask(*task, TaskColumn::doing);
            save();
        }
    // Code is opened whether or not a task was moved; the draft is made from the notes, which are
    // an empty list when there is no record.
    m_window.openInCode(m_subject.headRefName, GateReading::readSummary(notes, m_subject));
}

void GateLoader::back()
{
    m_window.leaveGate();
}

#include "moc_gate_loader.cpp"
