#pragma once

#include "git/git_error.h"
#include "git/mapped_file.h"
#include "git/object_id.h"

#include <QByteArrayView>
#include <QString>

#include <expected>
#include <memory>
#include <optional>
#include <vector>

// The refs of a packed-refs file as git writes it: a "# pack-refs with:"
// header, then "<id> <name>" lines sorted by name, each annotated tag's line
// followed by "^<id>" with the commit it peels to. A project with a long
// history keeps tens of thousands of tags there, so the file is parsed once
// per change and looked up by binary search.
class PackedRefs {
public:
    struct Ref {
        // The bytes of the name as stored; git does not require UTF-8.
        QByteArrayView name;
        ObjectID id;
        // What an annotated tag points to.
        std::optional<ObjectID> peeled;
    };

    // The refs of the file at `path`, shared by every reader in the process
    // while the file's size, time and inode stay the same. No refs when
    // there is no file; `corrupt` naming the line when a line is neither the
    // header, a ref nor a peeled id, as git then refuses the whole file.
    static std::expected<std::shared_ptr<const PackedRefs>, GitError> of(const QString& path);

    PackedRefs(const PackedRefs&) = delete;
    PackedRefs& operator=(const PackedRefs&) = delete;

    // The ref of that full name; of several lines for one name, the last.
    const Ref* find(QByteArrayView name) const;
    // Every ref, sorted by the bytes of its name.
    const std::vector<Ref>& refs() const { return m_refs; }

private:
    explicit PackedRefs(std::unique_ptr<const MappedFile> file) : m_file(std::move(file)) {}

    // The refs of the mapped file; none without one.
    static std::expected<std::shared_ptr<const PackedRefs>, GitError> parse(std::unique_ptr<const MappedFile> file);

    // The file, which the names point into.
    const std::unique_ptr<const MappedFile> m_file;
    std::vector<Ref> m_refs;
};
