#include "loose/loose_file.h"

#include <QFileInfo>

// Following the file on disk: a poll of its size and date while the view is
// shown, and the user's two ways out when the file changed under unsaved
// edits.

void LooseFile::startWatching()
{
    if (m_unreadable || m_watch.isActive())
        return;
    m_watch.start();
}

void LooseFile::checkDisk()
{
    if (m_unreadable)
        return;
    const std::optional<Stamp> stamp = Stamp::read(path());
    if (stamp == m_stamp)
        return;
    m_stamp = stamp;
    if (!stamp) {
        // Gone: the text stays and now counts as unsaved, ready to put back.
        m_diskChange = DiskChange::deleted;
        m_isDirty = true;
        notify();
        Q_EMIT unsavedChanged();
        return;
    }
    const auto text = readText();
    if (text && text->text != m_disk) {
        if (m_isDirty) {
            // Nothing is read into the editor and nothing written over the file.
            setDiskChange(DiskChange::changed);
            return;
        }
        m_disk = text->text;
        m_lineEndings = text->lineEndings;
        m_diskChange.reset();
        loadEditor(Scroll::kept, m_disk);
        scheduleCheck(std::chrono::milliseconds(0));
        notify();
        return;
    }
    // The same text, or none readable: only a file that came back settles
    // its deletion.
    if (m_diskChange == DiskChange::deleted) {
        const std::optional<QString> current = editorText();
        m_diskChange.reset();
        m_isDirty = !current || *current != m_disk;
        notify();
        Q_EMIT unsavedChanged();
    }
}

void LooseFile::reload()
{
    const auto text = readText();
    if (!text)
        return;
    m_disk = text->text;
    m_lineEndings = text->lineEndings;
    m_isDirty = false;
    m_diskChange.reset();
    m_stamp = Stamp::read(path());
    loadEditor(Scroll::kept, m_disk);
    scheduleCheck(std::chrono::milliseconds(0));
    notify();
    Q_EMIT unsavedChanged();
}

void LooseFile::keepMine()
{
    if (const auto text = readText()) {
        m_disk = text->text;
        m_lineEndings = text->lineEndings;
        m_editor.setBase(m_disk);
    }
    m_diskChange.reset();
    m_stamp = Stamp::read(path());
    const std::optional<QString> current = editorText();
    m_isDirty = !current || *current != m_disk;
    notify();
    Q_EMIT unsavedChanged();
}

std::optional<Drafts::Draft> LooseFile::draft(const QDateTime& now) const
{
    const std::optional<QString> text = editorText();
    if (!m_isDirty || !text || m_unreadable)
        return std::nullopt;
    return Drafts::Draft{QFileInfo(path()).fileName(), m_disk, *text, now};
}

void LooseFile::restoreDraft(const Drafts::Draft& draft)
{
    // A file deleted since comes back as its draft, marked deleted, over the
    // text the edits started from: a save puts it back.
    const bool gone = m_unreadable && !QFileInfo::exists(path());
    if (gone) {
        m_unreadable.reset();
        m_disk = draft.disk.value_or(QString());
        m_diskChange = DiskChange::deleted;
    } else if (m_unreadable || draft.text == m_disk) {
        return;
    }
    loadEditor(Scroll::reset, draft.text);
    m_isDirty = true;
    // The edits were made over other text than the file holds now.
    if (!gone && draft.disk != m_disk)
        m_diskChange = DiskChange::changed;
    scheduleCheck(std::chrono::milliseconds(0));
    notify();
    Q_EMIT unsavedChanged();
}
