#pragma once

#include "code/workspace/code_repo_link.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

class Defaults;

// The repositories linked to the code section, sorted by name, as stored
// under "codeRepos". Every window keeps its own copy and reads the list again
// when another window stores it; a store of its own reads back what it holds
// and changes nothing.
class RepoLinks : public QObject {
    Q_OBJECT

public:
    // The list is read from and written to `defaults`, which must outlive
    // the links.
    explicit RepoLinks(Defaults& defaults, QObject* parent = nullptr);

    const QList<CodeRepoLink>& links() const { return m_links; }
    std::optional<CodeRepoLink> find(const QUuid& id) const;
    // Links the repository at `path` (absolute, cleaned), named after its
    // folder, and stores the list; whether it was linked already is the
    // caller's question.
    CodeRepoLink add(const QString& path);
    void remove(const QUuid& id);
    // The linked folder is reached through `bookmark` from now on.
    void setBookmark(const QUuid& id, const QByteArray& bookmark);
    // The repository path of the link's "origin", read once per link.
    std::optional<QString> remotePath(const CodeRepoLink& link);

Q_SIGNALS:
    // The list changed, here or in another window.
    void changed();

private:
    // Takes `links` as the list, stores it and tells; the store comes first,
    // so a change made by someone told is stored after this one.
    void replace(QList<CodeRepoLink> links);
    void reload();

    Defaults& m_defaults;
    QList<CodeRepoLink> m_links;
    QHash<QUuid, std::optional<QString>> m_remotePaths;
};
