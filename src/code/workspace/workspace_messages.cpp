#include "code/workspace/workspace_messages.h"

void WorkspaceMessages::setNotice(const std::optional<QString>& notice, Lead lead)
{
    if (!notice)
        lead = Lead::none;
    if (m_notice == notice && m_noticeLead == lead)
        return;
    m_notice = notice;
    m_noticeLead = lead;
    Q_EMIT noticeChanged();
}

void WorkspaceMessages::setProblem(const std::optional<QString>& problem)
{
    if (problem == m_problem)
        return;
    m_problem = problem;
    Q_EMIT problemChanged();
}

#include "moc_workspace_messages.cpp"
