#include "code/workspace/code_workspace.h"

#include <QDir>
#include <QPointer>

namespace {

// Shared by every window, touched on the interface thread only: checkouts
// whose after-turn publish runs, and those whose agent ended another turn
// meanwhile.
QSet<QString>& publishingNow()
{
    static QSet<QString> paths;
    return paths;
}

QSet<QString>& publishAgain()
{
    static QSet<QString> paths;
    return paths;
}

} // namespace

void CodeWorkspace::publishAfterTurn(const QString& path)
{
    if (!m_handoffs.contains(path) || !afterTurn)
        return;
    if (publishingNow().contains(path)) {
        publishAgain().insert(path);
        return;
    }
    publishingNow().insert(path);
    afterTurn(path, agent(path), [self = QPointer(this), path] {
        publishingNow().remove(path);
        // Turns that ended during the run are served by one more, which sees
        // their commits.
        const bool again = publishAgain().remove(path);
        if (again && self)
            self->publishAfterTurn(path);
    });
}
