/*
 * Loads the latest 50 commits from the checkout's HEAD in the background and signals when the list
 * differs.
 */
#include "code/workspace/code_workspace.h"
#include "platform/background_work.h"

void CodeWorkspace::loadLog()
{
    if (!m_checkout)
        return;
    const QString folder = *m_checkout;
    runInBackground(
        this,
        [folder] {
            const auto repository = GitRepository::open(folder);
            if (!repository)
                return QList<GitLogEntry>();
            const auto head = (*repository)->resolve(QStringLiteral("HEAD")).value_or(std::nullopt);
            // A repository that can't be opened or has no HEAD commit gives an empty list, which
            // replaces the log shown before.
            return head ? (*repository)->log(*head, 50) : QList<GitLogEntry>();
        },
        [this, folder](const QList<GitLogEntry>& entries) {
            // The user may have changed checkout while git was read; a log of the old folder is
            // dropped.
            if (m_checkout != folder || entries == m_log)
                return;
            m_log = entries;
            Q_EMIT logChanged();
        },
        // The user waits for the log panel to fill.
        PoolPriority::userInitiated);
}
