// Every file the app replaces whole, written onto a disk that has no room for
// the new bytes: the older file stays byte for byte, nothing is left beside
// it, and the writer says it failed. A limit on the size of the files this
// process may write stands in for the full disk: the kernel refuses the
// write itself, as it does when the disk is full, where a buffered writer
// only finds out when it flushes.

#include "agentapi/claude_desktop.h"
#include "app/desktop_entry_actions.h"
#include "app/login_item.h"
#include "code/workspace/drafts.h"
#include "code/workspace/repo_links.h"
#include "code/workspace/text_file.h"
#include "platform/default_apps.h"
#include "platform/defaults.h"
#include "platform/recent_documents.h"
#include "support/scoped_home.h"
#include "time/time_export.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

// While it lives, no file this process writes may grow past `bytes`; a write
// past it fails with EFBIG instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, m_saved.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_signal)(int) = nullptr;
};

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeOld(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

struct Writer {
    const char* name;
    // The file it replaces, under the home.
    QString target;
    // Writes it; true when the writer says the file now holds its new bytes.
    std::function<bool(const ScopedHome& home, const QString& target)> write;
};

const QList<Writer>& writers()
{
    static const QList<Writer> all{
        {"a draft of unsaved text", u"drafts/checkout"_s,
         [](const ScopedHome& home, const QString&) {
             const Drafts drafts(home.path(u"drafts"_s));
             return drafts
                 .save({u"notes.txt"_s, u"on disk\n"_s, u"typed after the disk filled\n"_s,
                        QDateTime::currentDateTimeUtc()},
                       home.path(u"work"_s))
                 .has_value();
         }},
        {"a file saved from its tab", u"work/notes.txt"_s,
         [](const ScopedHome&, const QString& target) {
             return TextFile::write(QFile::encodeName(target), "saved after the disk filled\n").has_value();
         }},
        {"the time entries exported", u"time.csv"_s,
         [](const ScopedHome&, const QString& target) {
             return TimeExport::write(target, u"Start,End,Duration\n2026-01-01,2026-01-02,1\n"_s).has_value();
         }},
        {"the agent app's server list", u"config/Claude/claude_desktop_config.json"_s,
         [](const ScopedHome&, const QString& target) {
             return ClaudeDesktop::add(u"/opt/tavrin/tavrin-mcp"_s, target).has_value();
         }},
        {"the default apps", u"config/mimeapps.list"_s,
         [](const ScopedHome&, const QString&) {
             return DefaultApps::setDefault(u"text/plain"_s, u"com.brindlecove.Tavrin.desktop"_s).has_value();
         }},
        {"the login item", u"config/autostart/com.brindlecove.Tavrin.desktop"_s,
         [](const ScopedHome&, const QString&) { return LoginItem::setEnabled(true, u"/opt/tavrin/tavrin"_s).has_value(); }},
        {"the recent files", u"data/recently-used.xbel"_s,
         [](const ScopedHome& home, const QString& target) {
             return RecentDocuments::add(home.path(u"work/notes.txt"_s), target).has_value();
         }},
        {"the desktop entry's repositories", u"data/applications/com.brindlecove.Tavrin.desktop"_s,
         [](const ScopedHome& home, const QString& target) {
             // The entry says nothing of how its update went; only the file can.
             Defaults defaults(home.path(u"settings.ini"_s));
             RepoLinks links(defaults);
             {
                 const FileSizeLimit unlimited(RLIM_INFINITY);
                 links.add(home.path(u"work"_s));
             }
             const DesktopEntryActions actions(links, target, u"/opt/tavrin/tavrin"_s);
             return readAll(target).contains("repository-1");
         }},
    };
    return all;
}

// The older file each writer finds in place: long enough that a cut-short
// write would show, and a valid file of its kind where the writer reads it
// first.
QByteArray olderFile(const QString& target)
{
    if (target.endsWith(u".desktop"_s))
        return "[Desktop Entry]\nType=Application\nName=Tavrin\nExec=/opt/tavrin/tavrin %U\n";
    if (target.endsWith(u".json"_s))
        return "{\n    \"mcpServers\": {\n        \"other\": {\n            \"command\": \"/bin/true\"\n        }\n    }\n}\n";
    if (target.endsWith(u".list"_s))
        return "[Default Applications]\nimage/png=viewer.desktop\n";
    if (target.endsWith(u".xbel"_s))
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\"\n"
               "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
               "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"\n>\n</xbel>\n";
    return "the older file, which must stay as it is\n";
}

TEST(EveryWriter, LeavesTheOlderFileByteForByteAndSaysSoWhenTheDiskHasNoRoom)
{
    // How much room the disk has left: none, or a few bytes, so that a writer
    // that does not check would leave the file empty or cut short.
    for (const rlim_t room : {rlim_t(0), rlim_t(8)}) {
        for (const Writer& writer : writers()) {
            SCOPED_TRACE(std::string(writer.name) + ", room for " + std::to_string(room) + " bytes");
            const ScopedHome home;
            QString target = home.path(writer.target);
            QByteArray older;
            // A draft's file is named by the drafts themselves and must
            // decode: the older one is the draft a first write left.
            if (writer.target.startsWith(u"drafts/"_s)) {
                ASSERT_TRUE(writer.write(home, target));
                const QString folder = Drafts(home.path(u"drafts"_s)).folder(home.path(u"work"_s));
                const QStringList made = QDir(folder).entryList(QDir::Files, QDir::Name);
                ASSERT_EQ(made.size(), 1);
                target = folder + u'/' + made.constFirst();
                older = readAll(target);
            } else {
                older = olderFile(target);
                ASSERT_NO_FATAL_FAILURE(writeOld(target, older));
            }
            const QStringList beside = QDir(QFileInfo(target).path()).entryList(QDir::Files | QDir::Hidden);

            bool wrote = false;
            {
                const FileSizeLimit full(room);
                wrote = writer.write(home, target);
            }

            EXPECT_FALSE(wrote) << "the writer reported success with no room for its bytes";
            EXPECT_EQ(readAll(target).toStdString(), older.toStdString());
            EXPECT_EQ(QDir(QFileInfo(target).path()).entryList(QDir::Files | QDir::Hidden), beside)
                << "a new file was left beside the older one";

            // With room again, the same writer replaces the file: the
            // failure above was the disk's.
            EXPECT_TRUE(writer.write(home, target));
            if (!writer.target.startsWith(u"drafts/"_s)) {
                EXPECT_NE(readAll(target), older);
            }
        }
    }
}

} // namespace
