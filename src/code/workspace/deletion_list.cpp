/*
 * Runs the pick, press and outcome of a delete dialog, while subclasses supply the rows and the
 * deletion itself. A press goes from remove to the subclass's run, which reports back to finish;
 * the state set there decides the next message, button title and force.
 */
#include "code/workspace/deletion_list.h"

#include <QPointer>

DeletionList::DeletionList(QObject* parent) : QObject(parent) {}

QList<DeletionList::Row> DeletionList::rows() const
{
    QList<Row> rows;
    for (const QString& key : keys()) {
        Row each = row(key);
        each.isSelected = m_selected == key;
        each.isWarning = each.isSelected && m_marked == key;
        rows.append(each);
    }
    return rows;
}

void DeletionList::select(const QString& key)
{
    if (m_deleting)
        return;
    m_selected = key;
    // The last outcome goes, but the mark stays: coming back to a marked item still offers "Delete
    // Anyway".
    m_outcome.reset();
    Q_EMIT changed();
}

QString DeletionList::message() const
{
    if (m_selected)
        return pickedMessage(*m_selected);
    if (m_outcome)
        return m_outcome->text;
    return texts().idle;
}

bool DeletionList::messageIsWarning() const
{
    if (m_selected)
        return selectedIsMarked() || isBlocked(*m_selected);
    return m_outcome && m_outcome->result == Result::failed;
}

QString DeletionList::buttonTitle() const
{
    if (m_deleting)
        return QStringLiteral("Deleting\u2026");
    if (selectedIsMarked())
        return QStringLiteral("Delete Anyway");
    return QStringLiteral("Delete");
}

bool DeletionList::canDelete() const
{
    return m_selected && !m_deleting && !isBlocked(*m_selected);
}

void DeletionList::remove()
{
    if (!canDelete())
        return;
    // A copy, because listChanged may reset the pick while the deletion runs.
    const QString key = *m_selected;
    // Set before anything is told or run, so a second press finds canDelete false.
    m_deleting = true;
    Q_EMIT changed();
    // Only a press on the pick the last press marked forces: the user has
    // read what would be lost, for that item and no other.
    const Force force = m_marked == key ? Force::yes : Force::no;
    run(key, force, [self = QPointer(this), key](const Outcome& outcome) {
        if (self)
            self->finish(key, outcome);
    });
}

void DeletionList::listChanged()
{
    if (m_selected && !keys().contains(*m_selected))
        m_selected.reset();
    Q_EMIT changed();
}

void DeletionList::finish(const QString& key, const Outcome& outcome)
{
    m_deleting = false;
    switch (outcome.result) {
    case Result::deleted:
        m_outcome = outcome;
        m_selected.reset();
        if (m_marked == key)
            m_marked.reset();
        break;
    case Result::marked:
        // The pick is kept. For a branch "topic", the first press runs with Force::no and ends
        // here; the second finds the mark equal to the key and runs with Force::yes.
        m_marked = key;
        break;
    case Result::failed:
        m_outcome = outcome;
        // message prefers the pick's text to the outcome's, so the pick must go for the failure to
        // be read.
        m_selected.reset();
        break;
    }
    Q_EMIT changed();
}

#include "moc_deletion_list.cpp"
