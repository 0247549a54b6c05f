/*
 * Keeps open tabs in step with files that change on disk under them. A refresh reloads a tab
 * without edits, but only records an outside change on one with edits; that record is then
 * resolved by reloading, merging, dismissing or waiting for a later poll to merge. Each path
 * copies the tab's CodeDocument, changes the copy and hands it back with setDocument. Its disk
 * field is the text the tab last took from disk, which serves as the common ancestor of a merge.
 */
#include "code/workspace/code_workspace.h"

#include "text/three_way_merge.h"

#include <algorithm>

namespace {

const QString mergeActionName = QStringLiteral("Merge With the Agent's Changes");

} // namespace

void CodeWorkspace::refreshDocument(OpenFile* tab, const CodeFile& entry)
{
    if (!m_checkout)
        return;
    CodeDocument document = tab->document();
    if (document.unreadable) {
        // A file that could not be edited is looked at again as a whole; it
        // opens once it is text again.
        std::optional<CodeDocument> fresh = loadDocument(entry);
        // Still refused for the same reason, so the tab already shows the right message.
        if (!fresh || fresh->unreadable == document.unreadable)
            return;
        tab->setDocument(*fresh);
        if (!fresh->unreadable)
            loadEditor(tab, fresh->disk.value_or(QString()), true);
        return;
    }
    const DiskRead read = readDisk(document.path);
    const std::optional<QString> diskText = read.text ? std::optional(read.text->text) : std::nullopt;

    std::optional<QString> base;
    // An ignored file is compared with its own text on disk. While it has edits the base stays, so
    // that they keep showing against what they started from.
    if (entry.status == FileStatus::ignored) {
        if (!document.isDirty)
            base = diskText.value_or(QString());
    } else if (entry.baseID != document.baseID || document.status == FileStatus::ignored) {
        // The blob is read only when the base moved, or when the file was ignored until now and
        // its base was disk text. A file without a base blob is compared with empty text.
        base = entry.baseID ? blobText(*entry.baseID).value_or(QString()) : QString();
    }
    document.baseID = entry.baseID;
    if (base && *base != document.base) {
        document.base = *base;
        tab->editor().setBase(*base);
    }
    document.status = entry.status;

    // A file that exists but cannot be read has no diskText, just like a deleted one. The second
    // test keeps it from passing as unchanged when document.disk is empty too.
    if (diskText == document.disk && !(read.exists && !read.text)) {
        tab->setDocument(document);
        return;
    }
    // document.disk keeps the old text here: merging needs it as the ancestor, and save compares
    // it with the disk to notice the change.
    if (document.isDirty) {
        tab->setDocument(document);
        tab->noteOutsideChange(entry.workID, m_timing.now());
        return;
    }
    if (read.unreadable) {
        // A file that grew too large or stopped being text is not missing:
        // the tab says it cannot be edited here, and nothing writes over it.
        document.unreadable = read.unreadable;
        tab->setDocument(document);
        return;
    }
    // For a deleted file this becomes empty, and the editor is loaded with no text.
    document.disk = diskText;
    if (read.text)
        document.lineEndings = read.text->lineEndings;
    tab->setDocument(document);
    loadEditor(tab, diskText.value_or(QString()), true);
}

// A null tab stands for the selected one. Edits, the outside record and the draft are all given up
// for what is on disk now.
void CodeWorkspace::reloadFromDisk(OpenFile* tab)
{
    if (!tab)
        tab = m_openTabs.selectedTab();
    if (!tab || !m_checkout)
        return;
    const DiskRead read = readDisk(tab->path());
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
    m_openTabs.discardDraft(tab);
    if (!document.unreadable)
        loadEditor(tab, document.disk.value_or(QString()), true);
}

void CodeWorkspace::mergeOutsideChange(OpenFile* tab)
{
    if (!tab)
        tab = m_openTabs.selectedTab();
    if (!tab || !m_checkout)
        return;
    const std::optional<QString> mine = tab->editor().text();
    if (!mine)
        return;
    CodeDocument document = tab->document();
    const DiskRead read = readDisk(tab->path());
    if (read.exists && !read.text) {
        // Not text just now (being written, or too large): not gone either.
        // The edits wait until the file can be read again.
        return;
    }
    // With the file gone there is nothing to merge. The edits stay in the editor, and an existing
    // record turns to deleted, which lets save put the file back.
    if (!read.text) {
        document.disk.reset();
        if (document.outside)
            document.outside =
                OutsideChange{OutsideChange::Stage::deleted(), document.outside->changedAt, document.outside->latest};
        tab->setDocument(document);
        return;
    }
    const QString& theirs = read.text->text;
    // With lines a, b, c last loaded, an edit to a here and a change to c on disk both end up in
    // the result.
    const ThreeWayMerge::Result merged = ThreeWayMerge::merge(document.disk.value_or(QString()), *mine, theirs);
    tab->editor().replaceText(merged.text, mergeActionName);
    // The disk text just merged becomes the new ancestor, so a later merge does not apply the same
    // changes twice and save finds the disk as expected.
    document.disk = theirs;
    document.lineEndings = read.text->lineEndings;
    // If the disk already held every edit made here, the merged text equals it and nothing is left
    // to save.
    document.isDirty = merged.text != theirs;
    const std::optional<CodeFile> entry = fileEntry(tab->path());
    document.outside = OutsideChange{OutsideChange::Stage::merged(merged.conflicts), m_timing.now(),
                                     entry ? entry->workID : std::nullopt};
    tab->setDocument(document);
    m_openTabs.scheduleDraftWrite(tab);
    runSyntaxCheck(tab, std::chrono::milliseconds(0));
}

void CodeWorkspace::dismissOutsideChange()
{
    OpenFile* tab = m_openTabs.selectedTab();
    if (!tab)
        return;
    CodeDocument document = tab->document();
    document.outside.reset();
    tab->setDocument(document);
}

void CodeWorkspace::waitForOutsideChange()
{
    OpenFile* tab = m_openTabs.selectedTab();
    if (!tab || !tab->document().outside)
        return;
    CodeDocument document = tab->document();
    // changedAt is left alone, since pollPass measures the quiet time from it.
    document.outside->stage = OutsideChange::Stage::waiting();
    tab->setDocument(document);
}

void CodeWorkspace::startPolling()
{
    // A call while the timer runs leaves its pace alone.
    if (!m_poll.isActive())
        m_poll.start(pollPace());
}

void CodeWorkspace::stopPolling()
{
    m_poll.stop();
}

std::chrono::milliseconds CodeWorkspace::pollPace() const
{
    // Ten times the last scan's length, held between 1 and 10 seconds: a scan of 0.25 s gives 2.5
    // s, one of 0.02 s gives 1 s and one of 3 s gives 10 s.
    const double seconds = std::clamp(10 * m_checkoutScan.lastDuration(), 1.0, 10.0);
    return std::chrono::milliseconds(qint64(seconds * 1000));
}

void CodeWorkspace::pollPass()
{
    const QDateTime now = m_timing.now();
    const QList<OpenFile*> open = m_openTabs.tabs();
    for (OpenFile* each : open) {
        const std::optional<OutsideChange>& outside = each->document().outside;
        // Only tabs told to wait are merged, and only once the change is at least the quiet time
        // old. This runs off screen too, unlike the refresh below.
        if (outside && outside->stage.kind == OutsideChange::Stage::Kind::waiting &&
            outside->changedAt.msecsTo(now) >= m_timing.quiet.count())
            mergeOutsideChange(each);
    }
    if (isOnScreen && isOnScreen())
        refresh();
}
