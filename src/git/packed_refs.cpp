#include "git/packed_refs.h"

#include "git/mapped_file.h"

#include <QFile>

#include <algorithm>
#include <cstdint>
#include <list>
#include <mutex>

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

bool byName(const PackedRefs::Ref& a, const PackedRefs::Ref& b)
{
    return a.name < b.name;
}

} // namespace

std::expected<std::shared_ptr<const PackedRefs>, GitError> PackedRefs::of(const QString& path)
{
    const QByteArray file = QFile::encodeName(path);
    struct stat info;
    if (::stat(file.constData(), &info) != 0)
        return parse(nullptr);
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
        return parse(nullptr);
    // The stamp of the file as opened, which is the one mapped even when the
    // file is replaced meanwhile. Mapped rather than read: a read needs as
    // much fresh memory as the file, slow to come by while a scan's threads
    // list the working tree.
    const bool stamped = ::fstat(handle, &info) == 0;
    auto mapping = std::make_unique<const MappedFile>(handle);
    ::close(handle);
    auto parsed = parse(std::move(mapping));
    if (!parsed || !stamped || !hasSettled(info.st_mtim))
        return parsed;
    const std::lock_guard guard(recentRefsLock);
    std::erase_if(recentRefs, [&](const CachedRefs& cached) { return cached.path == path; });
    recentRefs.push_front({path, stampOf(info), *parsed});
    if (recentRefs.size() > cachedFiles)
        recentRefs.pop_back();
    return parsed;
}

std::expected<std::shared_ptr<const PackedRefs>, GitError> PackedRefs::parse(std::unique_ptr<const MappedFile> file)
{
    std::shared_ptr<PackedRefs> parsed(new PackedRefs(std::move(file)));
    const QByteArrayView text = parsed->m_file ? parsed->m_file->bytes() : QByteArrayView();
    std::vector<Ref>& refs = parsed->m_refs;
    // A ref's line holds at least 42 bytes and its line end: room for all
    // without counting the lines first.
    refs.reserve(std::size_t(text.size() / 43 + 1));
    bool sorted = true;
    qsizetype number = 0;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        const QByteArrayView line = text.sliced(start, end - start);
        start = end + 1;
        ++number;
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('^')) {
            const auto peeled = ObjectID::fromHex(line.sliced(1));
            if (!peeled || refs.empty() || refs.back().peeled)
                return std::unexpected(damagedLine(number));
            refs.back().peeled = peeled;
            continue;
        }
        const auto id = line.size() > 41 && line[40] == ' ' ? ObjectID::fromHex(line.first(40)) : std::nullopt;
        if (!id)
            return std::unexpected(damagedLine(number));
        refs.push_back({line.sliced(41), *id, std::nullopt});
        sorted = sorted && (refs.size() < 2 || refs[refs.size() - 2].name < refs.back().name);
    }
    if (!sorted) {
        // Of several lines for one name the last counts: after a stable sort
        // it is the last of its run.
        std::ranges::stable_sort(refs, byName);
        const auto repeated = std::unique(refs.rbegin(), refs.rend(),
                                          [](const Ref& a, const Ref& b) { return a.name == b.name; });
        refs.erase(refs.begin(), repeated.base());
    }
    return parsed;
}

const PackedRefs::Ref* PackedRefs::find(QByteArrayView name) const
{
    const auto found = std::ranges::lower_bound(m_refs, name, std::less<>(), &Ref::name);
    return found != m_refs.end() && found->name == name ? &*found : nullptr;
}
