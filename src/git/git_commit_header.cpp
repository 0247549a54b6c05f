#include "git/git_commit_header.h"

#include <optional>

std::expected<GitCommitHeader, GitError> GitCommitHeader::parse(const ObjectID& id, QByteArrayView content)
{
    std::optional<ObjectID> tree;
    QList<ObjectID> parents;
    qsizetype start = 0;
    while (start < content.size()) {
        qsizetype end = content.indexOf('\n', start);
        if (end < 0)
            end = content.size();
        const QByteArrayView line = content.sliced(start, end - start);
        if (line.isEmpty())
            break;
        // A later tree line wins, even when it does not parse.
        if (line.startsWith("tree "))
            tree = ObjectID::fromHex(line.sliced(5));
        else if (line.startsWith("parent "))
            if (const auto parent = ObjectID::fromHex(line.sliced(7)))
                parents.append(*parent);
        start = end + 1;
    }
    if (!tree)
        return std::unexpected(
            GitError::corrupt(QStringLiteral("commit ") + id.shortHex() + QStringLiteral(" has no tree")));
    return GitCommitHeader{*tree, parents};
}
