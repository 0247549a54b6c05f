/*
 * Walks a tree's binary content, where entries follow one another without separators, and gives up
 * on the first malformed one, so a caller gets the full list or an error.
 */
#include "git/git_tree_entry.h"

#include "platform/file_name_bytes.h"

std::expected<QList<GitTreeEntry>, GitError> GitTreeEntry::parseTree(const ObjectID& id, QByteArrayView content)
{
    QList<GitTreeEntry> entries;
    // An entry takes at least 28 bytes ("mode name\0" and the id); most take
    // a few more.
    entries.reserve(content.size() / 40);
    qsizetype at = 0;
    while (at < content.size()) {
        const qsizetype space = content.indexOf(' ', at);
        const qsizetype nul = space < 0 ? -1 : content.indexOf('\0', space + 1);
        // Checking the length first guarantees that fromRaw gets a full id to read.
        if (nul < 0 || content.size() - (nul + 1) < qsizetype(ObjectID::size))
            return std::unexpected(GitError::corrupt(QStringLiteral("tree ") + id.shortHex()));
        entries.append({
            .mode = QString::fromUtf8(content.sliced(at, space - at)),
            .name = FileNameBytes::text(content.sliced(space + 1, nul - space - 1)),
            .id = *ObjectID::fromRaw(content.sliced(nul + 1, ObjectID::size)),
        });
        // With "40000 a\0" at 0, the NUL is at 7 and the next entry starts at 28.
        at = nul + 1 + qsizetype(ObjectID::size);
    }
    return entries;
}
