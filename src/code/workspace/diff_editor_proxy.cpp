#include "code/workspace/diff_editor_proxy.h"

std::optional<QString> DiffEditorProxy::text() const
{
    if (!m_pending)
        return std::nullopt;
    return m_pending->text;
}

void DiffEditorProxy::load(Load load)
{
    m_pending = std::move(load);
    m_undoNames.clear();
    if (onLoad)
        onLoad();
}

void DiffEditorProxy::setBase(const QString& base)
{
    if (m_pending)
        m_pending->base = base;
}

void DiffEditorProxy::edit(const QString& text)
{
    if (!m_pending)
        m_pending = Load{};
    m_pending->text = text;
    if (onEdit)
        onEdit();
}

void DiffEditorProxy::replaceText(const QString& text, const QString& actionName)
{
    if (!m_pending)
        return;
    m_pending->text = text;
    m_undoNames.append(actionName);
}
