#pragma once

#include "git/git_error.h"
#include "git/mapped_file.h"
#include "git/object_id.h"

#include <QByteArrayView>
#include <QString>

#include <expected>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The refs of a packed-refs file as git writes it: a "# pack-refs with:"
// header, then "<id> <name>" lines, each annotated tag's line followed by
// "^<id>" with the commit it peels to. A project with a long history keeps
// tens of thousands of tags there, so the file is mapped once per change, and
// as git sorts it (and says so in the header) a ref is found by binary search
// where it lies, reading only the lines the search visits. A file not marked
// sorted is read whole once and sorted.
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
    // there is no file. Fails with `corrupt` naming the line when a line
    // read is neither a ref nor a peeled id (nor the header), or the file
    // ends in the middle of a line, as git then refuses it.
    static std::expected<std::shared_ptr<const PackedRefs>, GitError> of(const QString& path);

    PackedRefs(const PackedRefs&) = delete;
    PackedRefs& operator=(const PackedRefs&) = delete;

    // The ref of that full name; of several lines for one name, the last.
    // Fails like `of` for a damaged line the search reads.
    std::expected<std::optional<Ref>, GitError> find(QByteArrayView name) const;
    // The names and ids of the refs whose names begin with `prefix`, in
    // file order; the file is searched for the prefix first, so a prefix no
    // ref has costs one pass over the bytes. Lines that do not read as refs
    // are passed over.
    std::vector<std::pair<QByteArrayView, ObjectID>> under(QByteArrayView prefix) const;

private:
    explicit PackedRefs(std::unique_ptr<const MappedFile> file) : m_file(std::move(file)) {}

    QByteArrayView bytes() const { return m_file ? m_file->bytes() : QByteArrayView(); }
    // The refs of the mapped file; none without one.
    static std::expected<std::shared_ptr<const PackedRefs>, GitError> open(std::unique_ptr<const MappedFile> file);
    std::expected<std::optional<Ref>, GitError> search(QByteArrayView name) const;

    // The file, which the names point into.
    const std::unique_ptr<const MappedFile> m_file;
    // Where the lines of refs begin, after the header.
    qsizetype m_body = 0;
    // Whether the file is searched where it lies; otherwise `m_refs` holds
    // every ref, sorted by name.
    bool m_sorted = false;
    std::vector<Ref> m_refs;
};
