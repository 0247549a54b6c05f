/*
 * Clears the notice, keeps the Markdown switch and passes on requests for a terminal, which go out
 * only while checkout() has a value.
 */
#include "code/workspace/code_workspace.h"

void CodeWorkspace::dismissNotice()
{
    setNotice(std::nullopt);
}

void CodeWorkspace::setRendersMarkdown(bool renders)
{
    if (renders == m_rendersMarkdown)
        return;
    m_rendersMarkdown = renders;
    Q_EMIT rendersMarkdownChanged();
}

void CodeWorkspace::openTerminal(const QString& folder, const std::optional<QString>& text)
{
    if (checkout())
        Q_EMIT terminalAsked(folder, text);
}
