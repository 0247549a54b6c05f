#include "git/git_repository.h"

namespace {

constexpr int mergeBaseStepLimit = 100'000;

// The first id of `frontier` that `seen` holds.
std::optional<ObjectID> firstSeen(const QList<ObjectID>& frontier, const QSet<ObjectID>& seen)
{
    for (const ObjectID& id : frontier)
        if (seen.contains(id))
            return id;
    return std::nullopt;
}

// The content of an object that must be of one kind; `word` names the kind
// in the error text.
std::expected<QByteArray, GitError> contentOfKind(const GitRepository& repository, const ObjectID& id,
                                                  GitObjectKind kind, const char* word)
{
    auto object = repository.object(id);
    if (!object)
        return std::unexpected(object.error());
    if (object->kind != kind)
        return std::unexpected(GitError::corrupt(id.shortHex() + QStringLiteral(" is not a ") + QLatin1String(word)));
    return std::move(object->content);
}

// Adds the files under a tree to `files` (one table for the whole walk, so
// no entry is copied on the way up); the first error ends the walk.
std::optional<GitError> addTreeFiles(const GitRepository& repository, const ObjectID& tree, const QString& prefix,
                                     QHash<QString, ObjectID>& files)
{
    const auto entries = repository.treeEntries(tree);
    if (!entries)
        return entries.error();
    for (const GitTreeEntry& entry : *entries) {
        const QString path = prefix + entry.name;
        if (entry.mode == u"40000") {
            if (auto failed = addTreeFiles(repository, entry.id, path + u'/', files))
                return failed;
        } else if (entry.mode != u"160000") {
            files.insert(path, entry.id);
        }
    }
    return std::nullopt;
}

} // namespace

std::expected<GitCommitHeader, GitError> GitRepository::commitTree(const ObjectID& commit) const
{
    const auto content = contentOfKind(*this, commit, GitObjectKind::commit, "commit");
    if (!content)
        return std::unexpected(content.error());
    return GitCommitHeader::parse(commit, *content);
}

std::expected<QList<GitRepository::TreeEntry>, GitError> GitRepository::treeEntries(const ObjectID& tree) const
{
    const auto content = contentOfKind(*this, tree, GitObjectKind::tree, "tree");
    if (!content)
        return std::unexpected(content.error());
    return TreeEntry::parseTree(tree, *content);
}

std::expected<QHash<QString, ObjectID>, GitError> GitRepository::treeFiles(const ObjectID& tree,
                                                                           const QString& prefix) const
{
    QHash<QString, ObjectID> files;
    if (auto failed = addTreeFiles(*this, tree, prefix, files))
        return std::unexpected(std::move(*failed));
    return files;
}

std::expected<QByteArray, GitError> GitRepository::blob(const ObjectID& blob) const
{
    return contentOfKind(*this, blob, GitObjectKind::blob, "blob");
}

QList<GitRepository::LogEntry> GitRepository::log(const ObjectID& start, int limit) const
{
    QList<LogEntry> entries;
    std::optional<ObjectID> current = start;
    while (current && entries.size() < limit) {
        const auto object = this->object(*current);
        if (!object || object->kind != GitObjectKind::commit)
            break;
        entries.append(LogEntry::parse(*current, object->content));
        current = entries.back().parent;
    }
    return entries;
}

std::optional<ObjectID> GitRepository::mergeBase(const ObjectID& a, const ObjectID& b) const
{
    if (a == b)
        return a;
    QSet<ObjectID> seenA{a};
    QSet<ObjectID> seenB{b};
    QList<ObjectID> frontierA{a};
    QList<ObjectID> frontierB{b};
    for (int steps = 0; steps < mergeBaseStepLimit; ++steps) {
        if (frontierA.isEmpty() && frontierB.isEmpty())
            return std::nullopt;
        if (const auto found = firstSeen(frontierA, seenB))
            return found;
        if (const auto found = firstSeen(frontierB, seenA))
            return found;
        frontierA = parentsStep(frontierA, seenA);
        frontierB = parentsStep(frontierB, seenB);
    }
    return std::nullopt;
}

QList<ObjectID> GitRepository::parentsStep(const QList<ObjectID>& frontier, QSet<ObjectID>& seen) const
{
    QList<ObjectID> next;
    for (const ObjectID& id : frontier) {
        const auto commit = commitTree(id);
        if (!commit)
            continue;
        for (const ObjectID& parent : commit->parents) {
            if (!seen.contains(parent)) {
                seen.insert(parent);
                next.append(parent);
            }
        }
    }
    return next;
}

std::optional<bool> GitRepository::isAhead(const QString& branch) const
{
    const auto head = resolve(QStringLiteral("HEAD"));
    if (!head)
        return std::nullopt;
    auto tip = resolve(QStringLiteral("refs/remotes/origin/") + branch);
    if (!tip)
        tip = resolve(QStringLiteral("refs/heads/") + branch);
    if (!tip)
        return std::nullopt;
    if (*head == *tip)
        return false;
    const auto base = mergeBase(*head, *tip);
    if (!base)
        return std::nullopt;
    return *base != *head;
}
