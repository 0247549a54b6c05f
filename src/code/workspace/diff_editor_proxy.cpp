/*
 * Stands between the workspace and an editor that may not exist yet. Until attach, calls that set
 * content, reveal or focus are stored, each new one replacing the last of its kind; afterwards
 * they go to the view. Commands that only make sense on a visible editor are dropped while there
 * is none.
 */
#include "code/workspace/diff_editor_proxy.h"

DiffEditorProxy::DiffEditorProxy() = default;
DiffEditorProxy::~DiffEditorProxy() = default;

void DiffEditorProxy::attach(std::unique_ptr<DiffEditorSurface> view)
{
    // A second editor, or a null one, is ignored; the unique_ptr destroys the refused editor on
    // return.
    if (m_view || !view)
        return;
    m_view = std::move(view);
    // The load goes first, since the reveal and the issues refer to lines of its text.
    if (m_pending) {
        m_view->load(m_pending->base, m_pending->text, m_pending->language, m_pending->access, m_pending->scroll);
        m_pending.reset();
    }
    if (m_pendingReveal) {
        m_view->reveal(m_pendingReveal->line, m_pendingReveal->range);
        m_pendingReveal.reset();
    }
    // The issues stay pending: they are what the owner last asked to show.
    if (!m_pendingIssues.isEmpty())
        m_view->showIssues(m_pendingIssues);
    if (m_pendingFocus) {
        m_view->focus();
        m_pendingFocus = false;
    }
}

std::optional<QString> DiffEditorProxy::text() const
{
    if (m_view)
        return m_view->text();
    if (!m_pending)
        return std::nullopt;
    return m_pending->text;
}

std::optional<int> DiffEditorProxy::lineCount() const
{
    if (!m_view)
        return std::nullopt;
    return m_view->lineCount();
}

void DiffEditorProxy::load(Load load)
{
    // A load starts a fresh undo history, so the names of earlier steps no longer match anything
    // in it.
    m_undoNames.clear();
    if (m_view)
        m_view->load(load.base, load.text, load.language, load.access, load.scroll);
    else
        m_pending = std::move(load);
    if (onLoad)
        onLoad();
}

void DiffEditorProxy::setBase(const QString& base)
{
    if (m_view)
        m_view->setBase(base);
    else if (m_pending)
        m_pending->base = base;
}

void DiffEditorProxy::edit(const QString& text)
{
    if (m_view) {
        // The empty action name goes to the view only; m_undoNames records just the steps made
        // through replaceText.
        m_view->replaceText(text, QString());
        return;
    }
    if (!m_pending)
        m_pending = Load{};
    m_pending->text = text;
    if (onEdit)
        onEdit(std::nullopt);
}

void DiffEditorProxy::replaceText(const QString& text, const QString& actionName)
{
    if (m_view) {
        // The view returns false when the text was already the same; no undo step was made then,
        // so no name is added.
        if (m_view->replaceText(text, actionName))
            m_undoNames.append(actionName);
        return;
    }
    if (!m_pending)
        return;
    m_pending->text = text;
    m_undoNames.append(actionName);
}

void DiffEditorProxy::reveal(int line, TextRange range)
{
    if (m_view)
        m_view->reveal(line, range);
    else
        m_pendingReveal = Reveal{line, range};
}

void DiffEditorProxy::goToLine(int line)
{
    if (m_view)
        m_view->goToLine(line);
}

void DiffEditorProxy::stepHunk(int step)
{
    if (m_view)
        m_view->stepHunk(step);
}

void DiffEditorProxy::nextConflict()
{
    if (m_view)
        m_view->nextConflict();
}

void DiffEditorProxy::showIssues(const QList<SyntaxIssue>& issues)
{
    if (m_view)
        m_view->showIssues(issues);
    else
        m_pendingIssues = issues;
}

void DiffEditorProxy::focus()
{
    if (m_view)
        m_view->focus();
    else
        m_pendingFocus = true;
}
