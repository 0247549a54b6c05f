#include "git/packed_refs.h"

#include "git/mapped_file.h"

#include <QFile>

#include <algorithm>
#include <cstdint>
#include <list>
#include <mutex>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <time.h>

namespace {

// What tells one version of the file from the next: git replaces the file
// whole (a new inode) whenever it rewrites it.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    friend bool operator==(const FileStamp& a, const FileStamp& b)
    {
        return a.device == b.device && a.inode == b.inode && a.size == b.size &&
               a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
    }
};

FileStamp stampOf(const struct stat& info)
{
    return {info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

struct CachedRefs {
    QString path;
    FileStamp stamp;
    std::shared_ptr<const PackedRefs> refs;
};

// The files read last, most recent first; a process reads the refs of a few
// repositories over and over.
constexpr std::size_t cachedFiles = 8;
// File times move in steps of a few milliseconds, so a file rewritten in
// place within one step can keep its stamp. One changed this recently is
// read afresh each time until it has settled.
constexpr std::int64_t settledAfterNanoseconds = 2'000'000'000;
std::mutex recentRefsLock;
std::list<CachedRefs> recentRefs;

GitError damagedLine(qsizetype number)
{
    return GitError::corrupt(QStringLiteral("packed-refs is damaged at line ") + QString::number(number));
}

bool hasSettled(const timespec& modified)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t age = (std::int64_t(now.tv_sec) - modified.tv_sec) * 1'000'000'000 +
                             (std::int64_t(now.tv_nsec) - modified.tv_nsec);
    return age >= settledAfterNanoseconds;
}

// Names in the order git sorts them: byte by byte, unsigned.
int nameOrder(QByteArrayView a, QByteArrayView b)
{
    return std::string_view(a.data(), std::size_t(a.size())).compare(std::string_view(b.data(), std::size_t(b.size())));
}

qsizetype lineEnd(QByteArrayView text, qsizetype at)
{
    const qsizetype end = text.indexOf('\n', at);
    return end < 0 ? text.size() : end;
}

// The start of the line holding `at`, no earlier than `from`.
qsizetype lineStart(QByteArrayView text, qsizetype from, qsizetype at)
{
    while (at > from && text[at - 1] != '\n')
        --at;
    return at;
}

GitError damagedAt(QByteArrayView text, qsizetype at)
{
    return damagedLine(text.first(at).count('\n') + 1);
}

// A ref's line and the peeled line after it, if any.
struct Record {
    PackedRefs::Ref ref;
    // Where the next record begins.
    qsizetype end = 0;
};

std::expected<Record, GitError> recordAt(QByteArrayView text, qsizetype at)
{
    const qsizetype end = lineEnd(text, at);
    const QByteArrayView line = text.sliced(at, end - at);
    const auto id = line.size() > 41 && line[40] == ' ' ? ObjectID::fromHex(line.first(40)) : std::nullopt;
    if (!id)
        return std::unexpected(damagedAt(text, at));
    Record record{{line.sliced(41), *id, std::nullopt}, std::min(end + 1, text.size())};
    if (record.end < text.size() && text[record.end] == '^') {
        const qsizetype peeledEnd = lineEnd(text, record.end);
        record.ref.peeled = ObjectID::fromHex(text.sliced(record.end + 1, peeledEnd - record.end - 1));
        if (!record.ref.peeled)
            return std::unexpected(damagedAt(text, record.end));
        record.end = std::min(peeledEnd + 1, text.size());
    }
    return record;
}

} // namespace

std::expected<std::shared_ptr<const PackedRefs>, GitError> PackedRefs::of(const QString& path)
{
    const QByteArray file = QFile::encodeName(path);
    struct stat info;
    if (::stat(file.constData(), &info) != 0)
        return open(nullptr);
    {
        const std::lock_guard guard(recentRefsLock);
        const auto found = std::ranges::find(recentRefs, path, &CachedRefs::path);
        if (found != recentRefs.end() && found->stamp == stampOf(info)) {
            recentRefs.splice(recentRefs.begin(), recentRefs, found);
            return found->refs;
        }
    }
    const int handle = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return open(nullptr);
    // The stamp of the file as opened, which is the one mapped even when the
    // file is replaced meanwhile. Mapped rather than read: a read needs as
    // much fresh memory as the file, slow to come by while a scan's threads
    // list the working tree.
    const bool stamped = ::fstat(handle, &info) == 0;
    auto mapping = std::make_unique<const MappedFile>(handle);
    ::close(handle);
    auto parsed = open(std::move(mapping));
    if (!parsed || !stamped || !hasSettled(info.st_mtim))
        return parsed;
    const std::lock_guard guard(recentRefsLock);
    std::erase_if(recentRefs, [&](const CachedRefs& cached) { return cached.path == path; });
    recentRefs.push_front({path, stampOf(info), *parsed});
    if (recentRefs.size() > cachedFiles)
        recentRefs.pop_back();
    return parsed;
}

std::expected<std::shared_ptr<const PackedRefs>, GitError> PackedRefs::open(std::unique_ptr<const MappedFile> file)
{
    std::shared_ptr<PackedRefs> refs(new PackedRefs(std::move(file)));
    const QByteArrayView text = refs->bytes();
    if (text.startsWith("# pack-refs with:")) {
        const qsizetype end = lineEnd(text, 0);
        refs->m_sorted = (text.first(end).toByteArray() + ' ').contains(" sorted ");
        refs->m_body = std::min(end + 1, text.size());
    }
    if (refs->m_sorted) {
        // A search may land on any line; the last one is checked here, as git
        // does, so a file cut or added to at its end is not read past.
        if (refs->m_body == text.size())
            return refs;
        const qsizetype last = lineStart(text, refs->m_body, text.size() - 1);
        const bool whole = text.endsWith('\n') &&
                           (text[last] == '^'
                                ? ObjectID::fromHex(text.sliced(last + 1, text.size() - last - 2)).has_value()
                                : recordAt(text, last).has_value());
        if (!whole)
            return std::unexpected(damagedAt(text, last));
        return refs;
    }
    std::vector<Ref>& all = refs->m_refs;
    for (qsizetype at = refs->m_body; at < text.size();) {
        if (text[at] == '\n' || text[at] == '#') {
            at = lineEnd(text, at) + 1;
            continue;
        }
        const auto record = recordAt(text, at);
        if (!record)
            return std::unexpected(record.error());
        all.push_back(record->ref);
        at = record->end;
    }
    // Of several lines for one name the last counts: after a stable sort it
    // is the last of its run.
    std::ranges::stable_sort(all, [](const Ref& a, const Ref& b) { return nameOrder(a.name, b.name) < 0; });
    const auto repeated =
        std::unique(all.rbegin(), all.rend(), [](const Ref& a, const Ref& b) { return a.name == b.name; });
    all.erase(all.begin(), repeated.base());
    return refs;
}

std::expected<std::optional<PackedRefs::Ref>, GitError> PackedRefs::find(QByteArrayView name) const
{
    if (m_sorted)
        return search(name);
    const auto found = std::ranges::lower_bound(m_refs, name, [](QByteArrayView a, QByteArrayView b) {
        return nameOrder(a, b) < 0;
    }, &Ref::name);
    if (found == m_refs.end() || found->name != name)
        return std::nullopt;
    return *found;
}

std::vector<std::pair<QByteArrayView, ObjectID>> PackedRefs::under(QByteArrayView prefix) const
{
    std::vector<std::pair<QByteArrayView, ObjectID>> refs;
    const QByteArrayView text = bytes();
    const QByteArray marker = ' ' + prefix.toByteArray();
    for (qsizetype at = text.indexOf(marker); at >= 0; at = text.indexOf(marker, at + 1)) {
        // A ref's line: 40 hex digits, a space, the name, a line end.
        const qsizetype start = at - 40;
        if (start < 0 || (start > 0 && text[start - 1] != '\n'))
            continue;
        qsizetype end = text.indexOf('\n', at);
        if (end < 0)
            end = text.size();
        if (const auto id = ObjectID::fromHex(text.sliced(start, 40)))
            refs.emplace_back(text.sliced(at + 1, end - at - 1), *id);
    }
    return refs;
}

std::expected<std::optional<PackedRefs::Ref>, GitError> PackedRefs::search(QByteArrayView name) const
{
    const QByteArrayView text = bytes();
    // Both ends are always where a record begins.
    qsizetype low = m_body;
    qsizetype high = text.size();
    while (low < high) {
        qsizetype at = lineStart(text, low, low + (high - low) / 2);
        // A peeled line belongs to the ref before it.
        if (text[at] == '^' && at > low)
            at = lineStart(text, low, at - 1);
        const auto record = recordAt(text, at);
        if (!record)
            return std::unexpected(record.error());
        const int order = nameOrder(record->ref.name, name);
        if (order == 0)
            return record->ref;
        if (order < 0)
            low = record->end;
        else
            high = at;
    }
    return std::nullopt;
}
