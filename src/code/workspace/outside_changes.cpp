/*
 * Keeps the documents of open tabs in step with their files. A refresh compares a tab with its
 * scan entry and the file; a dirty tab keeps the disk text it last took in, because a later merge
 * needs that text as the common ancestor. Methods change a copy of the tab's document, which takes
 * effect once given to setDocument. The poll merges waiting changes and asks for the next refresh.
 */
#include "code/workspace/outside_changes.h"

#include "code/workspace/checkout_agents.h"
#include "code/workspace/checkout_files.h"
#include "code/workspace/checkout_scan.h"
#include "code/workspace/open_tabs.h"
#include "code/workspace/repository_checkouts.h"
#include "code/workspace/tab_issues.h"

#include "text/three_way_merge.h"

#include <algorithm>

OutsideChange::Source OutsideChanges::sourceNow(const RepositoryCheckouts& checkouts, const CheckoutAgents& agents)
{
    const std::optional<QString>& checkout = checkouts.checkout();
    return checkout && agents.isAgentBusy(*checkout) ? OutsideChange::Source::agent : OutsideChange::Source::elsewhere;
}

OutsideChanges::OutsideChanges(Parts parts, QObject* parent) : QObject(parent), m_parts(std::move(parts))
{
    // Single-shot, so the next wait begins after a pass has ended and takes its length from the
    // latest scan. The check for an active timer leaves alone a wait already begun during the
    // pass.
    m_poll.setSingleShot(true);
    connect(&m_poll, &QTimer::timeout, this, [this] {
        pollPass();
        if (!m_poll.isActive())
            m_poll.start(pollPace());
    });
}

void OutsideChanges::refreshDocument(OpenFile* tab, const CodeFile& entry)
{
    if (!m_parts.checkouts.checkout())
        return;
    CodeDocument document = tab->document();
    if (document.unreadable) {
        // A file that could not be edited is looked at again as a whole; it
        // opens once it is text again.
        std::optional<CodeDocument> fresh = m_parts.files.loadDocument(entry);
        // Still unreadable for the same reason: the tab already says so.
        if (!fresh || fresh->unreadable == document.unreadable)
            return;
        tab->setDocument(*fresh);
        if (!fresh->unreadable)
            m_parts.issues.loadEditor(tab, fresh->disk.value_or(QString()), DiffEditorSurface::Scroll::kept);
        return;
    }
    const CheckoutFiles::DiskRead read = m_parts.files.readDisk(document.path);
    const std::optional<QString> diskText = read.text ? std::optional(read.text->text) : std::nullopt;

    std::optional<QString> base;
    // An ignored file has its own disk text as base, taken only while the tab is clean. Otherwise
    // the blob is read again when its id changed, or when the tab was ignored until now and its
    // base was disk text. An absent `base` leaves the editor's base alone.
    if (entry.status == FileStatus::ignored) {
        if (!document.isDirty)
            base = diskText.value_or(QString());
    } else if (entry.baseID != document.baseID || document.status == FileStatus::ignored) {
        base = entry.baseID ? m_parts.files.blobText(*entry.baseID).value_or(QString()) : QString();
    }
    document.baseID = entry.baseID;
    if (base && *base != document.base) {
        document.base = *base;
        tab->editor().setBase(*base);
    }
    document.status = entry.status;

    // Equal texts alone do not settle it: a missing file and one that exists but is not text both
    // give no text, and the second must go on to the checks below.
    if (diskText == document.disk && !(read.exists && !read.text)) {
        tab->setDocument(document);
        return;
    }
    // `document.disk` is left at the older text here, since mergeOutsideChange takes it as the
    // ancestor of both sides.
    if (document.isDirty) {
        tab->setDocument(document);
        tab->noteOutsideChange(entry.workID, m_parts.now(), sourceNow(m_parts.checkouts, m_parts.agents));
        return;
    }
    if (read.unreadable) {
        // A file that grew too large or stopped being text is not missing:
        // the tab says it cannot be edited here, and nothing writes over it.
        document.unreadable = read.unreadable;
        tab->setDocument(document);
        return;
    }
    document.disk = diskText;
    if (read.text)
        document.lineEndings = read.text->lineEndings;
    tab->setDocument(document);
    m_parts.issues.loadEditor(tab, diskText.value_or(QString()), DiffEditorSurface::Scroll::kept);
}

void OutsideChanges::reloadFromDisk(OpenFile* tab)
{
    if (!tab)
        tab = m_parts.tabs.selectedTab();
    if (!tab || !m_parts.checkouts.checkout())
        return;
    const CheckoutFiles::DiskRead read = m_parts.files.readDisk(tab->path());
    CodeDocument document = tab->document();
    document.disk = read.text ? std::optional(read.text->text) : std::nullopt;
    if (read.text)
        document.lineEndings = read.text->lineEndings;
    document.unreadable = read.unreadable;
    document.isDirty = false;
    document.outside.reset();
    if (document.status == FileStatus::ignored)
        document.base = document.disk.value_or(QString());
    tab->setDocument(document);
    // Without this the draft would still hold the edits just thrown away.
    m_parts.tabs.discardDraft(tab);
    if (!document.unreadable)
        m_parts.issues.loadEditor(tab, document.disk.value_or(QString()), DiffEditorSurface::Scroll::kept);
}

void OutsideChanges::mergeOutsideChange(OpenFile* tab)
{
    if (!tab)
        tab = m_parts.tabs.selectedTab();
    if (!tab || !m_parts.checkouts.checkout())
        return;
    const std::optional<QString> mine = tab->editor().text();
    if (!mine)
        return;
    CodeDocument document = tab->document();
    const CheckoutFiles::DiskRead read = m_parts.files.readDisk(tab->path());
    if (read.exists && !read.text) {
        // Not text just now (being written, or too large): not gone either.
        // The edits wait until the file can be read again.
        return;
    }
    // The file is gone. The edits stay in the editor, and the `deleted` stage, unlike `asking` and
    // `waiting`, does not hold saving.
    if (!read.text) {
        document.disk.reset();
        if (document.outside)
            document.outside = OutsideChange{OutsideChange::Stage::deleted(), document.outside->changedAt,
                                             document.outside->latest, document.outside->source};
        tab->setDocument(document);
        return;
    }
    const QString& theirs = read.text->text;
    const OutsideChange::Source source = document.outside ? document.outside->source : OutsideChange::Source::agent;
    const bool byAgent = source == OutsideChange::Source::agent;
    const ThreeWayMerge::Result merged =
        ThreeWayMerge::merge(document.disk.value_or(QString()), *mine, theirs,
                             byAgent ? QStringLiteral("The agent's changes") : QStringLiteral("The changes on disk"));
    tab->editor().replaceText(merged.text, byAgent ? QStringLiteral("Merge With the Agent's Changes")
                                                   : QStringLiteral("Merge With the Changes on Disk"));
    // The file's text is the ancestor from now on, so a later merge does not bring in the same
    // change twice. When the merged text equals it, say because the file already holds the tab's
    // edits, nothing is left to save and the tab is clean.
    document.disk = theirs;
    document.lineEndings = read.text->lineEndings;
    document.isDirty = merged.text != theirs;
    const std::optional<CodeFile> entry = m_parts.files.fileEntry(tab->path());
    document.outside = OutsideChange{OutsideChange::Stage::merged(merged.conflicts), m_parts.now(),
                                     entry ? entry->workID : std::nullopt, source};
    tab->setDocument(document);
    m_parts.tabs.scheduleDraftWrite(tab);
    m_parts.issues.runSyntaxCheck(tab, std::chrono::milliseconds(0));
}

void OutsideChanges::dismissOutsideChange()
{
    OpenFile* tab = m_parts.tabs.selectedTab();
    if (!tab)
        return;
    // Only the record of the change goes; the edits and the tab's known disk text stay as they
    // are.
    CodeDocument document = tab->document();
    document.outside.reset();
    tab->setDocument(document);
}

void OutsideChanges::waitForOutsideChange()
{
    OpenFile* tab = m_parts.tabs.selectedTab();
    if (!tab || !tab->document().outside)
        return;
    CodeDocument document = tab->document();
    // `changedAt` is kept, so quiet time already passed counts: with a quiet time of 5000 ms and a
    // change noticed 6000 ms ago, the next poll pass tries the merge.
    document.outside->stage = OutsideChange::Stage::waiting();
    tab->setDocument(document);
}

void OutsideChanges::startPolling()
{
    if (!m_poll.isActive())
        m_poll.start(pollPace());
}

void OutsideChanges::stopPolling()
{
    m_poll.stop();
}

std::chrono::milliseconds OutsideChanges::pollPace() const
{
    // A scan of 0.25 s gives 2500 ms; one of 0.02 s is raised to 1000 ms and one of 3 s is cut to
    // 10000 ms.
    const double seconds = std::clamp(10 * m_parts.scan.lastDuration(), 1.0, 10.0);
    return std::chrono::milliseconds(qint64(seconds * 1000));
}

void OutsideChanges::pollPass()
{
    const QDateTime now = m_parts.now();
    const QList<OpenFile*> open = m_parts.tabs.tabs();
    for (OpenFile* each : open) {
        // A merge that finds the file unreadable returns with the stage still `waiting`, so the
        // next pass tries again.
        const std::optional<OutsideChange>& outside = each->document().outside;
        if (outside && outside->stage.kind == OutsideChange::Stage::Kind::waiting &&
            outside->changedAt.msecsTo(now) >= m_parts.quiet.count())
            mergeOutsideChange(each);
    }
    if (isOnScreen && isOnScreen())
        Q_EMIT refreshDue();
}

#include "moc_outside_changes.cpp"
