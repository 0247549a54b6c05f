#include "git/git_error.h"

#include "text/tools.h"

#include <QFileInfo>

namespace {

// The folder's own name; the root has none, so it stands for itself.
QString lastPathComponent(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

} // namespace

GitError GitError::about(const ObjectID& id) const
{
    if (m_kind != Kind::corrupt || m_object)
        return *this;
    return corrupt(id, m_detail);
}

QString GitError::message() const
{
    switch (m_kind) {
    case Kind::notARepository:
        return lastPathComponent(m_detail) + QStringLiteral(" is not a git repository.");
    case Kind::worktreeOutsideAccess:
        return QStringLiteral("This folder is a worktree of another repository. Add the repository it belongs to "
                              "instead — its git directory is ") +
               m_detail + u'.';
    case Kind::gitDirGone:
        return QStringLiteral("This folder's .git file points at a git folder that is gone: ") + m_detail + u'.';
    case Kind::gitDirIncomplete:
        return QStringLiteral("This folder is not a git repository: ") + m_detail + QStringLiteral(" is missing.");
    case Kind::unsupportedObjectFormat:
        return QStringLiteral("This repository uses ") +
               (m_detail == u"sha256" ? QStringLiteral("SHA-256") : m_detail) +
               QStringLiteral(" object ids, which Tavrin cannot read yet.");
    case Kind::missingObject:
        return QStringLiteral("Object ") + m_object->shortHex() + QStringLiteral(" is not in this repository.");
    case Kind::missingAlternate:
        return QStringLiteral("Could not read the repository: it borrows objects from ") + m_detail +
               QStringLiteral(", which does not exist.");
    case Kind::corrupt:
        if (m_object)
            return QStringLiteral("Could not read the repository: object ") + m_object->shortHex() +
                   QStringLiteral(" is damaged (") + m_detail + QStringLiteral(").");
        return QStringLiteral("Could not read the repository: ") + m_detail + u'.';
    case Kind::unresolved:
        return m_detail + QStringLiteral(" does not name a commit here.");
    case Kind::gitMissing:
        return Tools::missingToolMessage(QStringLiteral("git"), QStringLiteral("."));
    case Kind::timedOut:
        return m_detail + QStringLiteral(" took too long and was stopped.");
    case Kind::stopped:
        return m_detail + QStringLiteral(" was stopped.");
    case Kind::runFailed:
        return m_detail;
    case Kind::filterFailed:
        return QStringLiteral("A filter of this repository could not run: ") + m_detail;
    }
    Q_UNREACHABLE();
    return {};
}
