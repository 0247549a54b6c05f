#include "git/working_tree_walk.h"

#include "git/piece_workers.h"
#include "git/whole_file.h"
#include "platform/file_name_bytes.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

using File = WorkingTreeWalk::File;
using Base = WorkingTreeWalk::Base;

bool isSkippedName(QStringView name)
{
    return name == u".git" || name == u".DS_Store";
}

// Whether the open folder `folder`, which has a ".git" entry, holds a
// repository of its own: a ".git" folder git would take for one (with HEAD,
// objects and refs), or a ".git" file naming one. git walks a folder whose
// ".git" is anything else, an empty folder say, as any other folder.
bool holdsRepository(int folder)
{
    struct stat info;
    if (::fstatat(folder, ".git", &info, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (S_ISREG(info.st_mode)) {
        const std::optional<QByteArray> text = readWholeFile(folder, ".git", Link::refuse);
        return text && text->startsWith("gitdir:");
    }
    if (!S_ISDIR(info.st_mode))
        return true;
    for (const char* part : {".git/HEAD", ".git/objects", ".git/refs"})
        if (::fstatat(folder, part, &info, 0) != 0)
            return false;
    return true;
}

} // namespace

// A folder's names (without "." and ".."), hidden ones included, in plain
// string order, and what the folder's stat data was when they were read.
struct WorkingTreeWalk::Listings::Names {
    // The change time moves with every change of the folder's names and
    // cannot be set back, so a folder made again in its place, or given its
    // old modification time, never passes for the one that was read.
    struct Stamp {
        FileStat stat;
        quint64 device = 0;

        static Stamp of(const struct stat& info) { return {FileStat::of(info), quint64(info.st_dev)}; }
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };

    Stamp stamp;
    // Whether the names may stand for the folder while its stamp stays.
    bool lasting = false;
    // The names one after another, each after its entry's type (as the
    // listing gives it: DT_DIR and the like) and ending in a NUL, so a
    // folder's names take one allocation rather than one each.
    std::string text;
    std::vector<std::string_view> names;

    // The type the listing gave the entry of one of `names`.
    static unsigned char typeOf(std::string_view name) { return static_cast<unsigned char>(name.data()[-1]); }

    // The names of the open folder `folder`.
    static std::shared_ptr<const Names> read(int folder, const Stamp& stamp)
    {
        auto read = std::make_shared<Names>();
        read->stamp = stamp;
        read->lasting =
            std::max(stamp.stat.modifiedSeconds, stamp.stat.changedSeconds) + 2 < qint64(::time(nullptr));
        std::vector<std::size_t> starts;
        alignas(dirent64) char entries[32768];
        for (;;) {
            const ssize_t filled = ::getdents64(folder, entries, sizeof entries);
            // A folder that fails part way keeps the names read so far, as
            // now, but is read again next time.
            if (filled < 0)
                read->lasting = false;
            if (filled <= 0)
                break;
            for (ssize_t at = 0; at < filled;) {
                const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
                at += entry->d_reclen;
                const std::string_view name(entry->d_name);
                if (name == "." || name == "..")
                    continue;
                read->text.push_back(char(entry->d_type));
                starts.push_back(read->text.size());
                read->text.append(name);
                read->text.push_back('\0');
            }
        }
        read->names.reserve(starts.size());
        for (const std::size_t start : starts)
            read->names.emplace_back(read->text.data() + start);
        // Byte order of UTF-8 names is the order of their characters.
        std::ranges::sort(read->names);
        return read;
    }
};

WorkingTreeWalk::Listings::Kept WorkingTreeWalk::Listings::kept() const
{
    const std::lock_guard guard(m_lock);
    return m_kept;
}

void WorkingTreeWalk::Listings::keep(Kept names)
{
    const std::lock_guard guard(m_lock);
    m_kept = std::move(names);
}

namespace {

using Names = WorkingTreeWalk::Listings::Names;

// An open folder and its names, read unless `kept` still stands for them;
// no names when it cannot be opened.
class Listing {
public:
    Listing(const QByteArray& path, const std::shared_ptr<const Names>* kept)
        : m_handle(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        struct stat info;
        if (m_handle < 0 || ::fstat(m_handle, &info) != 0)
            return;
        const Names::Stamp stamp = Names::Stamp::of(info);
        if (kept && (*kept)->lasting && (*kept)->stamp == stamp) {
            m_names = *kept;
            return;
        }
        m_names = Names::read(m_handle, stamp);
    }
    ~Listing()
    {
        if (m_handle >= 0)
            ::close(m_handle);
    }
    Listing(const Listing&) = delete;
    Listing& operator=(const Listing&) = delete;

    bool isOpen() const { return m_names != nullptr; }
    // For looking at the entries by name.
    int handle() const { return m_handle; }
    const std::shared_ptr<const Names>& read() const { return m_names; }
    // Each ends in a NUL just past its view.
    const std::vector<std::string_view>& names() const { return m_names->names; }

private:
    int m_handle;
    std::shared_ptr<const Names> m_names;
};

// One thread for each core this process may run on, at most eight, the
// calling one among them when it takes part: more only take turns.
unsigned gatheringThreads()
{
    return unsigned(std::clamp(QThread::idealThreadCount(), 1, 8));
}

} // namespace

// Lists folders on a few threads while the budget of files lasts, then looks
// at their files on a few threads; folders left over are listed and looked
// at when reached.
class WorkingTreeWalk::Gatherer {
public:
    struct Folder;
    // One name of a folder. Names that are not walked stay as skipped entries:
    // the walk asks whether it is full before every name, taken or not. An
    // ignored folder is walked only when the base has files in it, which is
    // known once the listing is done.
    struct Entry {
        enum class Kind { skipped, file, folder, ignoredFolder };
        Kind kind = Kind::skipped;
        File file;
        std::unique_ptr<Folder> folder;
    };

    struct Folder {
        QByteArray location;
        QString relative;
        // Inherited, then the folder's own once it is listed.
        std::vector<GitIgnore::Rule> rules;
        std::shared_ptr<const std::vector<GitAttributes::Rule>> attributes;
        std::vector<Entry> entries;
        bool listed = false;
        // Ignored itself or inside an ignored folder, and walked only for
        // the base files it holds: git ignores everything else in it,
        // whatever the rules say of each entry.
        bool ignored = false;
    };

    Gatherer(const QByteArray& root, Rules rules, qsizetype budget, Listings& listings)
        : m_listings(listings), m_kept(listings.kept()), m_top{root,
                QString(),
                std::move(rules.ignore),
                std::make_shared<const std::vector<GitAttributes::Rule>>(std::move(rules.attributes)),
                {},
                false,
                rules.untracked == Rules::Untracked::hidden},
          m_letterCase(rules.letterCase), m_budget(budget)
    {
        m_parallel = true;
        m_queue.push_back(&m_top);
        for (unsigned t = 1; t < gatheringThreads(); ++t) {
            try {
                m_workers.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                break; // fewer threads; `run` works along with them
            }
        }
    }

    ~Gatherer()
    {
        {
            const std::lock_guard guard(m_mutex);
            m_stopped = true;
        }
        m_changed.notify_all();
    }

    // Lists one folder: its rules, its names and their stat data. While
    // listing in parallel, its subfolders are queued for the other threads.
    void list(Folder& folder);
    // Takes the listed folder's entries against the base and has `look` see
    // its files.
    void lookAt(Folder& folder) const;
    // Hands over the files of a folder in order, listing and looking at
    // subfolders the threads left; true once `full` stopped the walk.
    bool visit(Folder& folder, const std::function<bool()>& full, const std::function<void(File&&)>& take);

    bool run(const Base& base, const std::function<Seen(const File&)>& look, const std::function<bool()>& full,
             const std::function<void(File&&)>& take);

private:
    // Lists queued folders and, once `run` gave the base, looks at listed
    // ones, until none is left and none is being worked on.
    void work();

    Listings& m_listings;
    // What earlier walks read, and what this one read or found unchanged.
    const Listings::Kept m_kept;
    Listings::Kept m_read;
    Folder m_top;
    const GitIgnore::Case m_letterCase;
    const qsizetype m_budget;
    std::atomic<qsizetype> m_files = 0;
    const Base* m_base = nullptr;
    const std::function<Seen(const File&)>* m_look = nullptr;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Folders to list, and folders listed in parallel whose files are still
    // to be looked at.
    std::deque<Folder*> m_queue;
    std::vector<Folder*> m_listed;
    int m_busy = 0;
    bool m_parallel = false;
    // Whether `run` gave the base, so listed folders can be looked at.
    bool m_ready = false;
    bool m_stopped = false;
    // Declared last: joined first, while everything they use is alive.
    std::vector<std::jthread> m_workers;
};

void WorkingTreeWalk::Gatherer::list(Folder& folder)
{
    folder.listed = true;
    const auto kept = m_kept.constFind(folder.location);
    const Listing listing(folder.location, kept == m_kept.cend() ? nullptr : &*kept);
    if (!listing.isOpen())
        return;
    {
        const std::lock_guard guard(m_mutex);
        m_read.insert(folder.location, listing.read());
    }
    const int fd = listing.handle();
    const auto& names = listing.names();
    // A folder below the top that holds a repository of its own (a nested
    // repository, a submodule, a linked worktree) is not walked. Told here
    // from its own names rather than by a look for ".git" in every folder
    // from its parent.
    if (&folder != &m_top && std::ranges::binary_search(names, std::string_view(".git")) && holdsRepository(fd))
        return;
    if (std::ranges::find(names, ".gitignore") != names.end()) {
        if (const auto text = GitIgnore::readText(fd, ".gitignore", Link::refuse)) {
            auto more = GitIgnore::parseRules(*text, folder.relative.isEmpty() ? QString() : folder.relative + u'/',
                                              m_letterCase);
            folder.rules.insert(folder.rules.end(), more.begin(), more.end());
        }
    }
    if (std::ranges::find(names, ".gitattributes") != names.end()) {
        if (const auto text = GitIgnore::readText(fd, ".gitattributes", Link::refuse)) {
            auto more =
                GitAttributes::parseRules(*text, folder.relative.isEmpty() ? QString() : folder.relative + u'/');
            if (!more.empty()) {
                auto rules = std::make_shared<std::vector<GitAttributes::Rule>>(*folder.attributes);
                rules->insert(rules->end(), more.begin(), more.end());
                folder.attributes = std::move(rules);
            }
        }
    }
    folder.entries.resize(names.size());
    std::vector<Folder*> subfolders;
    qsizetype files = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const QByteArrayView nativeName(names[i].data(), qsizetype(names[i].size()));
        Entry& entry = folder.entries[i];
        // The name is added to the path as it is read, with no string of its
        // own for each file.
        QString path;
        path.reserve(folder.relative.size() + 1 + nativeName.size());
        if (!folder.relative.isEmpty())
            path.append(folder.relative).append(u'/');
        const qsizetype nameStart = path.size();
        FileNameBytes::appendText(path, nativeName);
        const QStringView name = QStringView(path).sliced(nameStart);
        // A folder's stat data is never looked at: where the listing says an
        // entry is one, it is not read.
        const bool listedAsFolder = Names::typeOf(names[i]) == DT_DIR;
        struct stat info;
        if (!listedAsFolder && ::fstatat(fd, nativeName.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (listedAsFolder || S_ISDIR(info.st_mode)) {
            if (isSkippedName(name))
                continue;
            const bool ignored =
                folder.ignored || GitIgnore::isIgnored(path, name, GitIgnore::Entry::folder, folder.rules);
            entry.kind = ignored ? Entry::Kind::ignoredFolder : Entry::Kind::folder;
            entry.folder = std::make_unique<Folder>(Folder{folder.location + '/' + nativeName.toByteArray(),
                                                           std::move(path), folder.rules, folder.attributes, {},
                                                           false, ignored});
            if (!ignored)
                subfolders.push_back(entry.folder.get());
            continue;
        }
        const bool isLink = S_ISLNK(info.st_mode);
        entry.kind = Entry::Kind::file;
        const bool isSpecial = !isLink && !S_ISREG(info.st_mode);
        entry.file = File{std::move(path), folder.location, FileStat::of(info), isLink, isSpecial,
                          folder.attributes.get()};
        ++files;
    }
    const qsizetype total = m_files += files;
    const std::lock_guard guard(m_mutex);
    if (!m_parallel)
        return;
    m_listed.push_back(&folder);
    if (total < m_budget)
        m_queue.insert(m_queue.end(), subfolders.begin(), subfolders.end());
    m_changed.notify_all();
}

void WorkingTreeWalk::Gatherer::lookAt(Folder& folder) const
{
    for (Entry& entry : folder.entries) {
        if (entry.kind == Entry::Kind::ignoredFolder) {
            const QString& relative = entry.folder->relative;
            const bool holdsTracked = m_base->folders.contains(relative) ||
                                      (m_base->index && m_base->index->folders().contains(relative));
            entry.kind = holdsTracked ? Entry::Kind::folder : Entry::Kind::skipped;
            continue;
        }
        if (entry.kind != Entry::Kind::file)
            continue;
        File& file = entry.file;
        const auto based = m_base->files.constFind(file.path);
        const bool inBase = based != m_base->files.cend();
        const bool tracked = inBase || (m_base->index && m_base->index->tracks(file.path));
        // A pipe or the like holds nothing to compare: a tracked one is
        // changed, an untracked one is not listed.
        if (file.isSpecial) {
            entry.kind = tracked ? Entry::Kind::file : Entry::Kind::skipped;
            file.base = inBase ? &*based : nullptr;
            file.changedAnyway = true;
            continue;
        }
        const QStringView name = QStringView(file.path).sliced(file.path.lastIndexOf(u'/') + 1);
        if (!tracked && (isSkippedName(name) || folder.ignored ||
                         GitIgnore::isIgnored(file.path, name, GitIgnore::Entry::file, folder.rules))) {
            if (!name.startsWith(u'.') || isSkippedName(name)) {
                entry.kind = Entry::Kind::skipped;
                continue;
            }
            file.ignored = true;
        }
        file.base = inBase ? &*based : nullptr;
        const Seen seen = (*m_look)(file);
        file.id = seen.id;
        file.changedAnyway = seen.changedAnyway;
    }
}

void WorkingTreeWalk::Gatherer::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        const bool done = m_ready && m_queue.empty() && m_listed.empty() && m_busy == 0;
        if (m_stopped || done) {
            m_changed.notify_all();
            return;
        }
        Folder* folder = nullptr;
        bool listing = !m_queue.empty();
        if (listing) {
            folder = m_queue.front();
            m_queue.pop_front();
        } else if (m_ready && !m_listed.empty()) {
            folder = m_listed.back();
            m_listed.pop_back();
        } else {
            // Nothing to do until a folder is queued or listed, or the base
            // comes.
            m_changed.wait(lock);
            continue;
        }
        ++m_busy;
        lock.unlock();
        if (listing)
            list(*folder);
        else
            lookAt(*folder);
        lock.lock();
        --m_busy;
    }
}

bool WorkingTreeWalk::Gatherer::run(const Base& base, const std::function<Seen(const File&)>& look,
                                    const std::function<bool()>& full, const std::function<void(File&&)>& take)
{
    {
        const std::lock_guard guard(m_mutex);
        m_base = &base;
        m_look = &look;
        m_ready = true;
    }
    m_changed.notify_all();
    work();
    // The other threads end too once nothing is left.
    m_workers.clear();
    m_parallel = false;
    const bool cut = visit(m_top, full, take);
    m_listings.keep(std::move(m_read));
    return cut;
}

namespace {

// How many files ahead of the one handed over the next base entry is asked
// for.
constexpr std::size_t takeAhead = 16;

} // namespace

bool WorkingTreeWalk::Gatherer::visit(Folder& folder, const std::function<bool()>& full,
                                      const std::function<void(File&&)>& take)
{
    for (std::size_t at = 0; at < folder.entries.size(); ++at) {
        if (full())
            return true;
        // `take` reads the base entry of each file, which another thread
        // found, in a hash far too large for this thread's caches; asking for
        // it a few files ahead hides the wait.
        if (at + takeAhead < folder.entries.size())
            __builtin_prefetch(folder.entries[at + takeAhead].file.base);
        Entry& entry = folder.entries[at];
        if (entry.kind == Entry::Kind::file) {
            take(std::move(entry.file));
        } else if (entry.kind == Entry::Kind::folder) {
            if (!entry.folder->listed) {
                list(*entry.folder);
                lookAt(*entry.folder);
            }
            if (visit(*entry.folder, full, take))
                return true;
        }
    }
    return false;
}

WorkingTreeWalk::WorkingTreeWalk(const QByteArray& root, Rules rules, qsizetype ahead, Listings& listings)
    : m_gatherer(std::make_unique<Gatherer>(root, std::move(rules), ahead, listings))
{
}

WorkingTreeWalk::~WorkingTreeWalk()
{
    // A large tree takes a while to free, which the caller need not wait for.
    pieceWorkers().start([gatherer = std::shared_ptr<Gatherer>(std::move(m_gatherer))] {});
}

bool WorkingTreeWalk::run(const Base& base, const std::function<Seen(const File&)>& look,
                          const std::function<bool()>& full, const std::function<void(File&&)>& take)
{
    return m_gatherer->run(base, look, full, take);
}
