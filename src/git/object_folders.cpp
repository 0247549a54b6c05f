#include "git/object_folders.h"

#include "git/git_text_file.h"
#include "git/whole_file.h"
#include "platform/file_name_bytes.h"

#include <QFileInfo>

#include <optional>
#include <string_view>

#include <fcntl.h>

namespace {

// git stops following alternates of alternates past this depth.
constexpr int alternatesDepthLimit = 5;

// A path written the way git quotes one: within double quotes, with
// backslash escapes and octal bytes. Nothing when the quotes do not close,
// and the entry is then taken as it stands, as git takes it.
std::optional<QByteArray> unquoted(QByteArrayView line)
{
    QByteArray path;
    for (qsizetype at = 1; at < line.size(); ++at) {
        const char c = line[at];
        if (c == '"')
            return at + 1 == line.size() ? std::optional(path) : std::nullopt;
        if (c != '\\') {
            path.append(c);
            continue;
        }
        if (++at == line.size())
            return std::nullopt;
        const char escaped = line[at];
        if (escaped >= '0' && escaped <= '3' && at + 2 < line.size()) {
            path.append(char(((escaped - '0') << 6) | ((line[at + 1] - '0') << 3) | (line[at + 2] - '0')));
            at += 2;
            continue;
        }
        static constexpr std::string_view from = "abtnvfr";
        static constexpr std::string_view to = "\a\b\t\n\v\f\r";
        const auto known = from.find(escaped);
        path.append(known == std::string_view::npos ? escaped : to[known]);
    }
    return std::nullopt;
}

class Gathering {
public:
    explicit Gathering(const QString& objects)
    {
        m_folders.found.append(objects);
        m_seen.append(real(objects));
    }

    // Adds the folder one entry names, `base` being what a relative name is
    // taken from, then the folders it names itself. Comments and empty
    // entries name none; a quoted entry is read as git quotes paths.
    void add(const QByteArray& entry, const QString& base, int depth)
    {
        if (entry.isEmpty() || entry.startsWith('#'))
            return;
        const QByteArray named = entry.startsWith('"') ? unquoted(entry).value_or(entry) : entry;
        const QString folder = resolvedPath(base, FileNameBytes::text(named));
        if (!QFileInfo(folder).isDir()) {
            m_folders.missing.append(folder);
            return;
        }
        const QString key = real(folder);
        if (m_seen.contains(key))
            return;
        m_seen.append(key);
        m_folders.found.append(folder);
        readAlternates(folder, depth + 1);
    }

    void readAlternates(const QString& objects, int depth)
    {
        if (depth > alternatesDepthLimit)
            return;
        const std::optional<QByteArray> text =
            readWholeFile(AT_FDCWD, FileNameBytes::bytes(objects + QStringLiteral("/info/alternates")), Link::follow);
        if (!text)
            return;
        for (const QByteArray& line : text->split('\n'))
            add(line, objects, depth);
    }

    ObjectFolders take() { return std::move(m_folders); }

private:
    static QString real(const QString& folder)
    {
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        return canonical.isEmpty() ? folder : canonical;
    }

    ObjectFolders m_folders;
    QStringList m_seen;
};

} // namespace

ObjectFolders ObjectFolders::of(const QString& objects, const QString& workTree)
{
    Gathering gathering(objects);
    for (const QByteArray& named : qgetenv("GIT_ALTERNATE_OBJECT_DIRECTORIES").split(':'))
        gathering.add(named, workTree, 0);
    gathering.readAlternates(objects, 0);
    return gathering.take();
}
