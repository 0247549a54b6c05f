#include "git/working_tree_walk.h"

#include "platform/file_name_bytes.h"

#include <QStringBuilder>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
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

// An open folder and the names in it (without "." and ".."), hidden ones
// included, in plain string order; no names when it cannot be listed.
class Listing {
public:
    explicit Listing(const QByteArray& path) : m_dir(::opendir(path.constData()))
    {
        if (!m_dir)
            return;
        while (const dirent* entry = ::readdir(m_dir)) {
            const QByteArrayView name(entry->d_name);
            if (name != "." && name != "..")
                m_names.push_back(name.toByteArray());
        }
        // Byte order of UTF-8 names is the order of their characters.
        std::sort(m_names.begin(), m_names.end());
    }
    ~Listing()
    {
        if (m_dir)
            ::closedir(m_dir);
    }
    Listing(const Listing&) = delete;
    Listing& operator=(const Listing&) = delete;

    bool isOpen() const { return m_dir != nullptr; }
    // For looking at the entries by name.
    int handle() const { return ::dirfd(m_dir); }
    const std::vector<QByteArray>& names() const { return m_names; }

private:
    DIR* m_dir;
    std::vector<QByteArray> m_names;
};

struct Folder;

// One name of a folder. Names that are not walked stay as skipped entries:
// the walk asks whether it is full before every name, taken or not.
struct Entry {
    enum class Kind { skipped, file, folder };
    Kind kind = Kind::skipped;
    File file;
    std::unique_ptr<Folder> folder;
};

struct Folder {
    QByteArray location;
    QString relative;
    // Inherited, then the folder's own once it is gathered.
    std::vector<GitIgnore::Rule> rules;
    std::shared_ptr<const std::vector<GitAttributes::Rule>> attributes;
    std::vector<Entry> entries;
    bool gathered = false;
};

// Lists folders and looks at their entries, on a few threads while the
// budget of files lasts; folders left over are gathered when reached.
class Gatherer {
public:
    using Look = std::function<WorkingTreeWalk::Seen(int, const File&)>;

    Gatherer(const Base& base, qsizetype budget, const Look& look) : m_base(base), m_budget(budget), m_look(look) {}

    // Fills in one folder's entries. While gathering in parallel, its
    // subfolders are queued for the other threads.
    void gather(Folder& folder);

    // Gathers `root` and as much below it as the budget allows, on the
    // calling thread and a few helpers.
    void gatherAll(Folder& root);

private:
    void work();

    const Base& m_base;
    const qsizetype m_budget;
    const Look& m_look;
    std::atomic<qsizetype> m_files = 0;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Folder*> m_queue;
    int m_busy = 0;
    bool m_parallel = false;
};

void Gatherer::gather(Folder& folder)
{
    folder.gathered = true;
    const Listing listing(folder.location);
    if (!listing.isOpen())
        return;
    const int fd = listing.handle();
    const auto& names = listing.names();
    if (std::find(names.begin(), names.end(), QByteArrayView(".gitignore")) != names.end()) {
        if (const auto text = GitIgnore::readText(fd, ".gitignore")) {
            auto more = GitIgnore::parseRules(*text, folder.relative.isEmpty() ? QString() : folder.relative + u'/');
            folder.rules.insert(folder.rules.end(), more.begin(), more.end());
        }
    }
    if (std::find(names.begin(), names.end(), QByteArrayView(".gitattributes")) != names.end()) {
        if (const auto text = GitIgnore::readText(fd, ".gitattributes")) {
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
        const QByteArray& nativeName = names[i];
        Entry& entry = folder.entries[i];
        const QString name = FileNameBytes::text(nativeName);
        QString path = folder.relative.isEmpty() ? name : folder.relative % u'/' % name;
        struct stat info;
        if (::fstatat(fd, nativeName.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(info.st_mode)) {
            if (isSkippedName(name))
                continue;
            if (GitIgnore::isIgnored(path, name, true, folder.rules) && !m_base.folders.contains(path))
                continue;
            struct stat dotGit;
            if (::fstatat(fd, (nativeName + "/.git").constData(), &dotGit, AT_SYMLINK_NOFOLLOW) == 0)
                continue;
            entry.kind = Entry::Kind::folder;
            entry.folder = std::make_unique<Folder>(Folder{
                folder.location + '/' + nativeName, std::move(path), folder.rules, folder.attributes, {}, false});
            subfolders.push_back(entry.folder.get());
            continue;
        }
        const bool isLink = S_ISLNK(info.st_mode);
        // Sockets, pipes and devices hold no content (and opening a pipe
        // would wait for a writer).
        if (!isLink && !S_ISREG(info.st_mode))
            continue;
        const auto based = m_base.files.constFind(path);
        const bool tracked = based != m_base.files.cend();
        bool ignored = false;
        if (!tracked && (isSkippedName(name) || GitIgnore::isIgnored(path, name, false, folder.rules))) {
            if (!name.startsWith(u'.') || isSkippedName(name))
                continue;
            ignored = true;
        }
        // A link that leads nowhere is left out, unless the base has it: git
        // stores a link as its target text, which is still there to compare.
        struct stat target;
        if (isLink && !tracked && ::fstatat(fd, nativeName.constData(), &target, 0) != 0)
            continue;
        entry.kind = Entry::Kind::file;
        entry.file = File{std::move(path), folder.location,   nativeName, FileStat::of(info),
                          isLink,          folder.attributes, ignored,    tracked ? &*based : nullptr};
        WorkingTreeWalk::Seen seen = m_look(fd, entry.file);
        entry.file.id = seen.id;
        entry.file.changedAnyway = seen.changedAnyway;
        ++files;
    }
    const qsizetype total = m_files += files;
    if (subfolders.empty() || total >= m_budget)
        return;
    const std::lock_guard guard(m_mutex);
    if (!m_parallel)
        return;
    m_queue.insert(m_queue.end(), subfolders.begin(), subfolders.end());
    m_changed.notify_all();
}

void Gatherer::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return !m_queue.empty() || m_busy == 0; });
        if (m_queue.empty())
            return;
        Folder* folder = m_queue.front();
        m_queue.pop_front();
        ++m_busy;
        lock.unlock();
        gather(*folder);
        lock.lock();
        if (--m_busy == 0 && m_queue.empty())
            m_changed.notify_all();
    }
}

void Gatherer::gatherAll(Folder& root)
{
    {
        const std::lock_guard guard(m_mutex);
        m_parallel = true;
        m_queue.push_back(&root);
    }
    {
        std::vector<std::jthread> helpers;
        const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
        for (unsigned t = 1; t < count; ++t) {
            try {
                helpers.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                break; // fewer helpers; this thread still does the work
            }
        }
        work();
    }
    const std::lock_guard guard(m_mutex);
    m_parallel = false;
}

// Hands over the files of a gathered folder in order, gathering subfolders
// the threads left; true once `full` stopped the walk.
bool visit(Folder& folder, Gatherer& gatherer, const std::function<bool()>& full,
           const std::function<void(const File&)>& take)
{
    for (Entry& entry : folder.entries) {
        if (full())
            return true;
        if (entry.kind == Entry::Kind::file) {
            take(entry.file);
        } else if (entry.kind == Entry::Kind::folder) {
            if (!entry.folder->gathered)
                gatherer.gather(*entry.folder);
            if (visit(*entry.folder, gatherer, full, take))
                return true;
        }
    }
    return false;
}

} // namespace

bool WorkingTreeWalk::run(const QByteArray& root, Rules rules, const Base& base, qsizetype ahead,
                          const std::function<Seen(int folder, const File&)>& look, const std::function<bool()>& full,
                          const std::function<void(const File&)>& take)
{
    Folder top{root,
               QString(),
               std::move(rules.ignore),
               std::make_shared<const std::vector<GitAttributes::Rule>>(std::move(rules.attributes)),
               {},
               false};
    Gatherer gatherer(base, ahead, look);
    gatherer.gatherAll(top);
    return visit(top, gatherer, full, take);
}
