/*
 * Lists the workspace's log as rows and turns a click on one into a new comparison base. Reading
 * and showing are apart: load asks the workspace for a read when the key has changed, and
 * logChanged later brings the result to showLog, which rebuilds the rows. Change signals are
 * ignored while the panel is hidden, and showEvent makes up for them with a fresh read.
 */
#include "codeview/log_panel.h"

#include "code/workspace/code_workspace.h"
#include "codeview/log_row.h"
#include "ui/styled_label.h"

#include <QDateTime>
#include <QVBoxLayout>

namespace {

// Where a pick of the entry sets the base: its first parent, or the entry
// itself when it has none.
ObjectID logBasePoint(const GitLogEntry& entry)
{
    // With commits A, B, C from oldest to newest, picking C gives B, and picking the root A gives
    // A.
    return entry.parent.value_or(entry.id);
}

} // namespace

LogPanel::LogPanel(CodeWorkspace& workspace, QWidget* parent)
    : SidebarPanel(parent), m_workspace(workspace)
{
    setObjectName(QStringLiteral("logPanel"));

    connect(&m_workspace, &CodeWorkspace::logChanged, this, &LogPanel::showLog);
    connect(&m_workspace.checkoutScan(), &CheckoutScan::baseChanged, this, &LogPanel::markBase);
    // The key's parts: the checkout, the scan's branch, the git status.
    const auto follow = [this] {
        if (isVisible())
            load();
    };
    connect(&m_workspace.checkoutScan(), &CheckoutScan::scanChanged, this, follow);
    connect(&m_workspace.git(), &SourceControl::stateChanged, this, follow);
    showLog();
}

// Three changes on main in /repo give "/repo|main|3". Fully staging one changed file moves it
// between lists but leaves the sum at 3, so the log isn't read again.
QString LogPanel::loadKey() const
{
    const std::optional<TreeScan>& scan = m_workspace.checkoutScan().scan();
    const std::optional<GitState>& state = m_workspace.git().state();
    return m_workspace.checkout().value_or(QString()) + u'|' +
           (scan && scan->branch ? *scan->branch : QString()) + u'|' +
           (state ? QString::number(state->staged.size() + state->unstaged.size() + state->conflicted.size())
                  : QString());
}

void LogPanel::load()
{
    const QString key = loadKey();
    if (key == m_loaded)
        return;
    // Stored before the read is asked for, so further signals with the same key don't ask again.
    m_loaded = key;
    m_workspace.loadLog();
}

void LogPanel::showLog()
{
    qDeleteAll(m_rows);
    m_rows.clear();
    // One moment serves all rows, so their ages are measured from the same time.
    const QDateTime moment = QDateTime::currentDateTimeUtc();
    for (const GitLogEntry& entry : m_workspace.log()) {
        auto* row = new LogRow(entry, moment);
        connect(row, &LogRow::clicked, this, [this, row] { pickBase(row->entry()); });
        // Inserting at the count of rows so far keeps log order and puts the rows ahead of
        // whatever else the column holds.
        column().insertWidget(int(m_rows.size()), row);
        m_rows.append(row);
    }
    markBase();
    setNote(QStringLiteral("No commits yet."), m_rows.isEmpty() ? NoteShown::yes : NoteShown::no);
}

void LogPanel::markBase()
{
    const CodeBase& base = m_workspace.checkoutScan().base();
    // A base that isn't a commit leaves all rows unmarked. Rows sharing a base point, such as a
    // root commit and its child, are marked together.
    const ObjectID* picked = std::get_if<ObjectID>(&base.value);
    for (LogRow* row : std::as_const(m_rows))
        row->setBase(picked && *picked == logBasePoint(row->entry()));
}

void LogPanel::pickBase(const GitLogEntry& entry)
{
    m_workspace.checkoutScan().setBase(CodeBase::commit(logBasePoint(entry)));
    m_workspace.setSidebarMode(CodeWorkspace::SidebarMode::files);
}

void LogPanel::showEvent(QShowEvent* event)
{
    SidebarPanel::showEvent(event);
    // Commits made elsewhere while the panel was away show when it comes back.
    m_loaded.reset();
    load();
}

#include "moc_log_panel.cpp"
