#include "codeview/cleanup_offer.h"

#include "code/workspace/code_workspace.h"
#include "ui/gs_font.h"
#include "ui/look_scope.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"

#include <QFileInfo>
#include <QHBoxLayout>

QString CleanupOffer::message(const BranchWork::Cleanup& cleanup, const std::optional<AgentAtWork>& working)
{
    QString text = cleanup.ref + QStringLiteral(" is merged. Its worktree, ") + QFileInfo(cleanup.tree).fileName() +
                   QStringLiteral(", can go \u2014 git keeps it if anything in it is uncommitted.");
    if (!working)
        return text;
    return text + QStringLiteral(" Removing it ends ") + working->name(QStringLiteral("the agent")) +
           QStringLiteral(" there.");
}

CleanupOffer::CleanupOffer(CodeWorkspace& workspace, QWidget* parent)
    : StripFrame(Rule::below, 12, parent), m_workspace(workspace),
      m_message(new StyledLabel(QString(), GSFont::small, StyledLabel::role(&Palette::ink2), this)),
      m_remove(new QuietButton(QStringLiteral("Delete"), GSFont::small, look().palette.danger, this))
{
    setObjectName(QStringLiteral("cleanupOffer"));
    m_message->setWrapping(0);
    m_remove->setToolTip(QStringLiteral("Remove the worktree, and its branch if nothing on it is unmerged"));
    auto* keep = new QuietButton(QStringLiteral("Keep"), GSFont::small, std::nullopt, this);
    connect(m_remove, &QuietButton::clicked, this, [this] { m_workspace.branchWork().cleanUp(); });
    connect(keep, &QuietButton::clicked, this, [this] { m_workspace.branchWork().setCleanup(std::nullopt); });
    row().addWidget(m_message, 1, Qt::AlignTop);
    row().addWidget(m_remove, 0, Qt::AlignTop);
    row().addWidget(keep, 0, Qt::AlignTop);
}

void CleanupOffer::refresh()
{
    const std::optional<BranchWork::Cleanup>& cleanup = m_workspace.branchWork().cleanup();
    if (!cleanup)
        return;
    m_message->setText(message(*cleanup, m_workspace.branchWork().workingAgent(cleanup->tree)));
}

bool CleanupOffer::event(QEvent* event)
{
    if (event->type() == LookScope::changeEventType())
        m_remove->setHoverColor(look().palette.danger);
    return StripFrame::event(event);
}

QString CleanupOffer::message() const
{
    return m_message->text();
}

#include "moc_cleanup_offer.cpp"
