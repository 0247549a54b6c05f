/*
 * Keeps one tab's state and emits `changed` only after a different value is stored, so an observer
 * that sets the same value again starts no loop. The disk text is held twice, as the document has
 * it and with plain line feeds, and both are renewed together for `matchesDisk`.
 */
#include "code/workspace/open_file.h"

OpenFile::OpenFile(CodeDocument document, Kind kind, QObject* parent)
    : QObject(parent), m_document(std::move(document)), m_isPreview(kind == Kind::preview)
{
    keepShownDisk();
    m_checkTimer.setSingleShot(true);
}

void OpenFile::setIssues(const QList<SyntaxIssue>& issues, qsizetype more)
{
    if (more == m_moreIssues && issues == m_issues)
        return;
    m_moreIssues = more;
    m_issues = issues;
    Q_EMIT changed();
}

void OpenFile::setIssueSource(SyntaxIssue::Source source)
{
    assign(m_issueSource, source);
}

void OpenFile::setSelection(const std::optional<LineSelection>& selection)
{
    assign(m_selection, selection);
}

void OpenFile::setHunks(int count, std::optional<int> current)
{
    if (count == m_hunkCount && current == m_currentHunk)
        return;
    m_hunkCount = count;
    m_currentHunk = current;
    Q_EMIT changed();
}

void OpenFile::setConflictCount(int count)
{
    assign(m_conflictCount, count);
}

void OpenFile::setServerNote(const std::optional<QString>& note)
{
    assign(m_serverNote, note);
}

void OpenFile::setFetchingServer(bool fetching)
{
    assign(m_isFetchingServer, fetching);
}

void OpenFile::setCheckNote(const std::optional<QString>& note)
{
    assign(m_checkNote, note);
}

void OpenFile::setDocument(const CodeDocument& document)
{
    if (document == m_document)
        return;
    // Compared before the assignment below replaces the old disk text.
    const bool newDisk = document.disk != m_document.disk;
    m_document = document;
    if (newDisk)
        keepShownDisk();
    Q_EMIT changed();
}

void OpenFile::setPreview(bool isPreview)
{
    if (isPreview == m_isPreview)
        return;
    m_isPreview = isPreview;
    Q_EMIT changed();
}

bool OpenFile::matchesDisk() const
{
    const std::optional<QString> text = m_editor.text();
    if (m_document.outside || !m_document.disk || !text)
        return false;
    // `m_shownDisk` holds a text whenever the document's disk text does, since the constructor and
    // `setDocument` both renew it.
    return *text == *m_document.disk || *text == *m_shownDisk;
}

void OpenFile::keepShownDisk()
{
    m_shownDisk = m_document.disk;
    if (m_shownDisk && m_shownDisk->contains(u'\r'))
        m_shownDisk->replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

void OpenFile::noteOutsideChange(const std::optional<ObjectID>& id, const QDateTime& now, OutsideChange::Source source)
{
    CodeDocument document = m_document;
    if (document.outside && document.outside->stage.holdsSaving()) {
        // The same id seen again leaves `changedAt` alone, so repeated notices of one change do
        // not restart the quiet time.
        if (document.outside->latest == id)
            return;
        document.outside->latest = id;
        document.outside->changedAt = now;
        if (source == OutsideChange::Source::agent)
            document.outside->source = source;
    } else {
        // With no record, or one whose stage no longer holds saving, a fresh one starts and the
        // earlier source is gone.
        document.outside = OutsideChange{OutsideChange::Stage::asking(), now, id, source};
    }
    setDocument(document);
}

#include "moc_open_file.cpp"
