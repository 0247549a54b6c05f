/*
 * Keeps a file's unsaved text as a draft, so that it can be restored later. Each unsavedChanged
 * signal either drops the draft, when the file is clean, or puts a write behind the m_wait
 * debounce. m_onDisk records that a draft was found or handed over for saving, and remove does
 * nothing without it.
 */
#include "loose/loose_file_draft.h"

#include "loose/loose_file.h"

#include <QDateTime>
#include <QFileInfo>

LooseFileDraft::LooseFileDraft(LooseFile& file, Drafts drafts, Debounce::Sleep sleep, QObject* parent)
    : QObject(parent), m_file(file), m_drafts(std::move(drafts)), m_name(QFileInfo(file.path()).fileName()),
      m_folder(QFileInfo(file.path()).path()), m_timing{delay, std::move(sleep)}
{
    connect(&file, &LooseFile::unsavedChanged, this, &LooseFileDraft::unsavedChanged);
}

void LooseFileDraft::restore()
{
    // A window of the same file closed a moment ago may still be removing
    // its draft.
    Drafts::finishWrites();
    const std::optional<Drafts::Draft> draft = m_drafts.load(m_name, m_folder);
    if (!draft)
        return;
    m_file.restoreDraft(*draft);
    // restoreDraft may have emitted unsavedChanged and so started a wait, but the text came from
    // the draft just loaded and needs no new write.
    m_wait.cancel();
    // Must be set before remove(), which would otherwise return at once and leave the draft.
    m_onDisk = true;
    // A draft of the file's own text keeps nothing.
    if (!m_file.isDirty())
        remove();
}

void LooseFileDraft::keep()
{
    // With no wait pending there is no edit newer than the last write.
    if (m_wait.isPending())
        write();
}

void LooseFileDraft::discard()
{
    m_wait.cancel();
    remove();
}

void LooseFileDraft::unsavedChanged()
{
    if (!m_file.isDirty()) {
        discard();
        return;
    }
    m_wait.touch(m_timing, [this] { write(); });
}

void LooseFileDraft::write()
{
    // keep() calls this ahead of time, so the pending wait must not write again.
    m_wait.cancel();
    const std::optional<Drafts::Draft> draft = m_file.draft(QDateTime::currentDateTimeUtc());
    if (!draft) {
        remove();
        return;
    }
    m_drafts.saveLater(*draft, m_folder);
    m_onDisk = true;
}

void LooseFileDraft::remove()
{
    // Reads and clears the flag in one step, so repeated clean signals ask for one removal.
    if (!std::exchange(m_onDisk, false))
        return;
    m_drafts.removeLater(m_name, m_folder);
}

#include "moc_loose_file_draft.cpp"
