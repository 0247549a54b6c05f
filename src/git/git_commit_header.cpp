#include "git/git_commit_header.h"

#include <charconv>
#include <optional>

namespace {

// The time on a "committer Name <mail> 1700000000 +0100" line: the number
// after the mail's closing bracket, which a name cannot hide.
qint64 committerTime(QByteArrayView line)
{
    const qsizetype close = line.lastIndexOf('>');
    if (close < 0)
        return 0;
    const QByteArrayView rest = line.sliced(close + 1).trimmed();
    qint64 time = 0;
    const auto [end, error] = std::from_chars(rest.begin(), rest.end(), time);
    return error == std::errc() && (end == rest.end() || *end == ' ') ? time : 0;
}

} // namespace

std::expected<GitCommitHeader, GitError> GitCommitHeader::parse(const ObjectID& id, QByteArrayView content)
{
    std::optional<ObjectID> tree;
    QList<ObjectID> parents;
    qint64 committed = 0;
    qsizetype start = 0;
    while (start < content.size()) {
        qsizetype end = content.indexOf('\n', start);
        if (end < 0)
            end = content.size();
        const QByteArrayView line = content.sliced(start, end - start);
        if (line.isEmpty())
            break;
        // A later tree line wins, even when it does not parse.
        if (line.startsWith("tree ")) {
            tree = ObjectID::fromHex(line.sliced(5));
        } else if (line.startsWith("parent ")) {
            if (const auto parent = ObjectID::fromHex(line.sliced(7)))
                parents.append(*parent);
        } else if (line.startsWith("committer ")) {
            committed = committerTime(line);
        }
        start = end + 1;
    }
    if (!tree)
        return std::unexpected(
            GitError::corrupt(QStringLiteral("commit ") + id.shortHex() + QStringLiteral(" has no tree")));
    return GitCommitHeader{*tree, parents, committed};
}
