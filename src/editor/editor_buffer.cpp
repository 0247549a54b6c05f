#include "editor/editor_buffer.h"

#include "text/grapheme_bounds.h"
#include "text/text_lines.h"

#include <algorithm>

namespace {

// Typing joins the step before while it goes on where that left off:
// inserting after the last insertion, or deleting next to the last deletion.
bool continuesTyping(qsizetype lastLocation, const QString& lastRemoved, const QString& lastInserted,
                     qsizetype location, const QString& removed, const QString& inserted)
{
    if (removed.isEmpty() && lastRemoved.isEmpty())
        return location == lastLocation + lastInserted.size();
    if (inserted.isEmpty() && lastInserted.isEmpty())
        return location + removed.size() == lastLocation || location == lastLocation;
    return false;
}

} // namespace

bool EditorBuffer::continues(const Change& last, const Change& next)
{
    return continuesTyping(last.location, last.removed, last.inserted, next.location, next.removed, next.inserted);
}

void EditorBuffer::reset(QString text)
{
    m_text = std::move(text);
    ++m_version;
    m_blockStarts = TextLines::starts(m_text);
    m_selection = {};
    m_steps.clear();
    m_done = 0;
    m_typingOpen = false;
    m_lastChange = {0, 0, m_blockStarts.size()};
}

void EditorBuffer::adopt(quint64 version, QString own)
{
    if (version == m_version)
        m_text = std::move(own);
}

qsizetype EditorBuffer::blockEnd(qsizetype block) const
{
    return block + 1 < m_blockStarts.size() ? m_blockStarts.at(block + 1) - 1 : m_text.size();
}

QStringView EditorBuffer::blockText(qsizetype block) const
{
    const qsizetype start = m_blockStarts.at(block);
    return QStringView(m_text).mid(start, blockEnd(block) - start);
}

qsizetype EditorBuffer::blockAt(qsizetype offset) const
{
    const auto after = std::upper_bound(m_blockStarts.cbegin(), m_blockStarts.cend(), offset);
    return std::max<qsizetype>(after - m_blockStarts.cbegin() - 1, 0);
}

qsizetype EditorBuffer::lineCount() const
{
    if (m_text.isEmpty())
        return 0;
    return m_text.endsWith(u'\n') ? m_blockStarts.size() - 1 : m_blockStarts.size();
}

void EditorBuffer::select(Selection selection)
{
    // A selection made from a column, an offset or a server's range takes
    // whole characters, so that typing over it never leaves half of one.
    const GraphemeBounds bounds(m_text);
    const TextRange whole = bounds.widened(selection.range());
    const bool backwards = selection.position < selection.anchor;
    selection = backwards ? Selection{whole.end(), whole.location} : Selection{whole.location, whole.end()};
    if (selection != m_selection)
        m_typingOpen = false;
    m_selection = selection;
}

void EditorBuffer::apply(qsizetype location, qsizetype length, const QString& replacement)
{
    const qsizetype firstBlock = blockAt(location);
    const qsizetype lastBlock = blockAt(location + length);
    m_text.replace(location, length, replacement);
    ++m_version;
    // The starts inside the replaced stretch go; those of the new text come;
    // those after it move by the change in length.
    const QList<qsizetype> fresh = TextLines::breaks(replacement, location);
    const qsizetype delta = replacement.size() - length;
    for (qsizetype block = lastBlock + 1; block < m_blockStarts.size(); ++block)
        m_blockStarts[block] += delta;
    const qsizetype removed = lastBlock - firstBlock;
    m_blockStarts.remove(firstBlock + 1, removed);
    m_blockStarts.insert(firstBlock + 1, fresh.size(), 0);
    std::copy(fresh.cbegin(), fresh.cend(), m_blockStarts.begin() + firstBlock + 1);
    m_lastChange = {firstBlock, removed, fresh.size(), TextRange{location, length}, replacement.size()};
}

void EditorBuffer::replace(TextRange range, const QString& replacement, Selection after, Step step, const QString& name)
{
    const qsizetype location = std::clamp<qsizetype>(range.location, 0, m_text.size());
    const qsizetype length = std::clamp<qsizetype>(range.length, 0, m_text.size() - location);
    if (length == 0 && replacement.isEmpty())
        return;
    Change change{location, m_text.mid(location, length), replacement};
    const Selection before = m_selection;
    apply(location, length, replacement);
    m_steps.resize(m_done);
    const bool joins = step == Step::typing && m_typingOpen && m_done > 0 && m_steps.last().kind == Step::typing &&
                       continues(m_steps.last().changes.last(), change);
    if (joins) {
        m_steps.last().changes.append(change);
        m_steps.last().after = after;
    } else {
        m_steps.append(UndoStep{{change}, before, after, name, step});
        ++m_done;
    }
    select(after);
    m_typingOpen = step == Step::typing;
}

QString EditorBuffer::undoName() const
{
    if (m_done == 0)
        return {};
    const UndoStep& last = m_steps.at(m_done - 1);
    return last.kind == Step::typing ? QStringLiteral("Typing") : last.name;
}

void EditorBuffer::undo()
{
    if (m_done == 0)
        return;
    const UndoStep& step = m_steps.at(--m_done);
    for (auto change = step.changes.crbegin(); change != step.changes.crend(); ++change)
        apply(change->location, change->inserted.size(), change->removed);
    if (step.changes.size() > 1)
        m_lastChange.replaced.reset();
    m_typingOpen = false;
    m_selection = step.before;
}

void EditorBuffer::redo()
{
    if (m_done == m_steps.size())
        return;
    const UndoStep& step = m_steps.at(m_done++);
    for (const Change& change : step.changes)
        apply(change.location, change.removed.size(), change.inserted);
    if (step.changes.size() > 1)
        m_lastChange.replaced.reset();
    m_typingOpen = false;
    m_selection = step.after;
}
