// The derived values that describe a project wherever it is shown: what to do
// next, its status, counts, search, logged time and last change. Nothing here is
// stored or cached; every call reads the current model state.

#include "model/project.h"

#include "model/project_figures.h"
#include "model/project_task.h"
#include "model/project_task_leads.h"
#include "model/provider.h"
#include "model/pull_request_cache.h"
#include "model/remote_source.h"
#include "model/review_record.h"
#include "model/short_month_day.h"
#include "model/time_entry.h"
#include "model/time_session.h"
#include "platform/calendar.h"
#include "platform/counted_text.h"
#include "platform/icu_bridge.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cstring>

namespace {

using namespace Qt::StringLiterals;

// "Read #12 — 3 files" for one request, "Read 3 changes" for several.
QString readingStepText(const QList<PullRequestCache*>& queue)
{
    if (queue.size() > 1)
        return u"Read "_s + QString::number(queue.size()) + u" changes"_s;
    const PullRequestCache& request = *queue.first();
    QString text =
        u"Read "_s + changeNumberText(request.isGitLab() ? Provider::gitlab : Provider::github, request.number());
    const int files = request.changedFileCount();
    if (files == 1)
        text += u" \u2014 1 file"_s;
    else if (files > 1)
        text += u" \u2014 "_s + QString::number(files) + u" files"_s;
    return text;
}

// Why there is no task to do next, from the count of live tasks and of those done.
QueueLine taskStatus(qsizetype live, qsizetype done)
{
    if (live == 0)
        return QueueLine::status(u"No tasks yet."_s);
    if (done == live)
        return QueueLine::status(u"All done."_s);
    return QueueLine::status(u"Nothing queued."_s);
}

// What to read first, else the first task doing, else the first to do, else
// the status: `first` finds a column's first task and `status` tells why
// there is none, each asked only when it is needed.
template <class First, class Status> QueueLine queueLineOf(const Project& project, First first, Status status)
{
    if (const QList<PullRequestCache*> queue = project.readingQueue(); !queue.isEmpty())
        return QueueLine::step(NextKind::review, readingStepText(queue));
    for (TaskColumn column : {TaskColumn::doing, TaskColumn::todo}) {
        if (const ProjectTask* task = first(column))
            return QueueLine::step(task->nextKind(), task->title());
    }
    return status();
}

// A line with nothing to do names the packages ready to upgrade instead, where there are some.
QueueLine withUpgrades(QueueLine line, const std::optional<ProjectRollup>& rollup)
{
    if (line.kind != QueueLine::Kind::status || !rollup || rollup->ready <= 0)
        return line;
    return QueueLine::step(NextKind::upgrade, countedText(rollup->ready, u"package", u"packages") +
                                                  u" ready to upgrade"_s);
}

// Case folding that follows the user's locale: Turkish and Azerbaijani fold the
// dotted and dotless i apart. Composed form on both sides, so a precomposed and a
// decomposed accent compare equal.
class CaselessText {
public:
    CaselessText()
    {
        const char* language = icu::Locale::getDefault().getLanguage();
        turkic_ = std::strcmp(language, "tr") == 0 || std::strcmp(language, "az") == 0;
        UErrorCode status = U_ZERO_ERROR;
        nfc_ = icu::Normalizer2::getNFCInstance(status);
        if (U_FAILURE(status))
            nfc_ = nullptr;
    }

    QString fold(const QString& text) const
    {
        icu::UnicodeString folded = toIcu(text);
        folded.foldCase(turkic_ ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT);
        if (nfc_) {
            UErrorCode status = U_ZERO_ERROR;
            icu::UnicodeString composed = nfc_->normalize(folded, status);
            if (U_SUCCESS(status))
                return fromIcu(composed);
        }
        return fromIcu(folded);
    }

private:
    bool turkic_ = false;
    const icu::Normalizer2* nfc_ = nullptr;
};

// Spaces and tabs only: a query that is a line break is still a query.
QString trimmedQuery(const QString& query)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype first = 0;
    qsizetype last = query.size();
    while (first < last && blank(query.at(first)))
        ++first;
    while (last > first && blank(query.at(last - 1)))
        --last;
    return query.sliced(first, last - first);
}

} // namespace

ReviewRecord* Project::reviewRecord(const PullRequestCache& request) const
{
    for (ReviewRecord* record : liveReviews())
        if (record->pullRequestNodeID() == request.nodeID())
            return record;
    return nullptr;
}

bool Project::needsReading(const PullRequestCache& request) const
{
    const ReviewRecord* record = reviewRecord(request);
    return !record || !record->isComplete(request.headRefOid(), request.changedFileCount());
}

QList<PullRequestCache*> Project::readingQueue() const
{
    QList<PullRequestCache*> requests = livePullRequests();
    std::ranges::stable_sort(requests, {}, &PullRequestCache::createdAt);
    QList<PullRequestCache*> queue;
    for (PullRequestCache* request : requests)
        if (needsReading(*request))
            queue.append(request);
    return queue;
}

QueueLine Project::queueLine() const
{
    return queueLineOf(
        *this, [this](TaskColumn column) { return firstInColumn(column); },
        [this] {
            const QList<ProjectTask*> tasks = liveTasks();
            return taskStatus(tasks.size(), doneTaskCount());
        });
}

QueueLine Project::nextAction(const std::optional<ProjectRollup>& rollup) const
{
    return withUpgrades(queueLine(), rollup);
}

QueueLine Project::nextAction(const std::optional<ProjectRollup>& rollup, const ProjectTaskLeads& leads,
                              const ProjectFigures& figures) const
{
    return withUpgrades(
        queueLineOf(
            *this, [&leads](TaskColumn column) { return column == TaskColumn::doing ? leads.firstDoing : leads.firstTodo; },
            [&figures] { return taskStatus(figures.liveTasks, figures.doneTasks); }),
        rollup);
}

QString Project::statusLine(const Calendar& calendar) const
{
    if (isFinished() && m_completedAt) {
        QString text = u"Finished "_s + shortMonthDay(*m_completedAt, calendar);
        if (!m_closingNote.isEmpty())
            text += u" \u00B7 "_s + m_closingNote;
        return text;
    }
    return queueLine().text;
}

QString Project::taskCountText() const
{
    return QString::number(doneTaskCount()) + u'/' + QString::number(liveTasks().size());
}

bool Project::matches(const QString& query) const
{
    const QString trimmed = trimmedQuery(query);
    if (trimmed.isEmpty())
        return true;
    const CaselessText caseless;
    const QString needle = caseless.fold(trimmed);
    const auto contains = [&](const QString& text) { return caseless.fold(text).contains(needle); };
    if (contains(m_name) || contains(m_detail) || contains(m_closingNote))
        return true;
    return std::ranges::any_of(
        liveTasks(), [&](const ProjectTask* task) { return contains(task->title()) || contains(task->note()); });
}

double Project::loggedSeconds(const QDateTime& now) const
{
    qint64 total = 0;
    for (const TimeEntry* entry : liveTimeEntries())
        for (const TimeSession* session : entry->liveSessions())
            total += session->milliseconds(now);
    return double(total) / 1000.0;
}

QDateTime Project::lastTouched(const QDateTime& now) const
{
    std::optional<QDateTime> latestSessionEnd;
    for (const TimeEntry* entry : liveTimeEntries())
        for (const TimeSession* session : entry->liveSessions())
            if (const QDateTime end = session->end().value_or(now); !latestSessionEnd || end > *latestSessionEnd)
                latestSessionEnd = end;
    return lastTouchedGiven(latestSessionEnd);
}

QDateTime Project::lastTouchedGiven(const std::optional<QDateTime>& latestSessionEnd) const
{
    QDateTime latest = updatedAt();
    const auto consider = [&latest](const QDateTime& date) {
        if (date > latest)
            latest = date;
    };
    for (const ProjectTask* task : liveTasks())
        consider(task->updatedAt());
    if (latestSessionEnd)
        consider(*latestSessionEnd);
    if (const RemoteSource* remote = this->remote())
        if (const std::optional<QDateTime> pushed = remote->cachedPushedAt())
            consider(*pushed);
    return latest;
}

bool Project::hasUnseen() const
{
    return m_isUnseen || std::ranges::any_of(loaded(m_tasks), &ProjectTask::isUnseen);
}

std::optional<Project::UrgentDue> Project::mostUrgentDue(const QDateTime& now, const Calendar& calendar) const
{
    return mostUrgentDue(openDueTasks(), now, calendar);
}

QList<ProjectTask*> Project::openDueTasks() const
{
    return liveTasks(StoreRequest{.predicate =
                                      StorePredicate::notEqual(QStringLiteral("column"), rawText(TaskColumn::done)) &&
                                      !StorePredicate::isNull(QStringLiteral("due"))});
}

std::optional<Project::UrgentDue> Project::mostUrgentDue(const QList<ProjectTask*>& open, const QDateTime& now,
                                                         const Calendar& calendar)
{
    std::optional<UrgentDue> candidate;
    for (ProjectTask* task : open) {
        const std::optional<DueDisplay> due = task->dueDisplay(now, calendar);
        if (!due || due->urgency == DueUrgency::normal)
            continue;
        if (!candidate || due->urgency > candidate->due.urgency)
            candidate = UrgentDue{task, *due};
    }
    return candidate;
}
