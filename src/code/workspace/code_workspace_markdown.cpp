/*
 * Keeps the Markdown rendering switch and signals only a real change.
 */
#include "code/workspace/code_workspace.h"

void CodeWorkspace::setRendersMarkdown(bool renders)
{
    if (renders == m_rendersMarkdown)
        return;
    m_rendersMarkdown = renders;
    Q_EMIT rendersMarkdownChanged();
}
