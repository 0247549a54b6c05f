/*
 * Treats the lists and desktop files as plain lines, found by their group header and the text
 * before the first equals sign. Lookups go through the lists in order and accept an id only if
 * desktopFile finds it installed. Setting a default edits the lines of the user's own list and
 * replaces the file as a whole. Nothing is cached: each call reads the files again, so changes
 * made by other programs are seen.
 */
#include "platform/default_apps.h"

#include "platform/atomic_write_batch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>

namespace DefaultApps {
namespace {

const QString defaultsGroup = QStringLiteral("[Default Applications]");

// The lists in the order the desktop reads them: the configuration folders,
// the user's first, then the applications folders.
QStringList listPaths()
{
    QStringList paths;
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        paths.append(folder + QStringLiteral("/mimeapps.list"));
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation))
        paths.append(folder + QStringLiteral("/mimeapps.list"));
    return paths;
}

QStringList readLines(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives no lines, so a lookup simply moves on to the next list.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n');
}

bool isGroupHeader(const QString& line)
{
    return line.trimmed().startsWith(u'[');
}

// The applications the list's default group gives the type, in order.
QStringList defaultsIn(const QStringList& lines, const QString& mimeType)
{
    bool inGroup = false;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (isGroupHeader(line)) {
            // Any other header ends the group, so the same type listed under another group is not
            // taken for a default.
            inGroup = line == defaultsGroup;
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        // An index of -1 (no equals sign) or 0 (no key) is no entry.
        // "text/plain=a.desktop;b.desktop;" gives two ids, as the closing semicolon adds no empty
        // one; the first entry for the type decides.
        if (equals > 0 && line.first(equals).trimmed() == mimeType)
            return line.sliced(equals + 1).split(u';', Qt::SkipEmptyParts);
    }
    return {};
}

} // namespace

QString userListPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mimeapps.list");
}

std::optional<QString> desktopFile(const QString& desktopId)
{
    // An id is a file name: one that could leave the applications folders is
    // no application.
    if (desktopId.isEmpty() || desktopId.contains(u'/') || desktopId.startsWith(u'.'))
        return std::nullopt;
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        const QString path = folder + u'/' + desktopId;
        if (QFileInfo(path).isFile())
            return path;
    }
    return std::nullopt;
}

std::optional<QString> defaultFor(const QString& mimeType)
{
    for (const QString& path : listPaths())
        for (const QString& id : defaultsIn(readLines(path), mimeType))
            if (desktopFile(id.trimmed()))
                return id.trimmed();
    return std::nullopt;
}

QString displayName(const QString& desktopId)
{
    QString fallback = desktopId;
    fallback.remove(QStringLiteral(".desktop"));
    const std::optional<QString> file = desktopFile(desktopId);
    if (!file)
        return fallback;
    bool inEntry = false;
    for (const QString& raw : readLines(*file)) {
        const QString line = raw.trimmed();
        if (isGroupHeader(line)) {
            // Other groups of a desktop file, such as its actions, have Name lines of their own
            // that must not be taken for the application's.
            inEntry = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        // A translated line such as "Name[de]=" does not match, so the untranslated name is the
        // one returned.
        if (inEntry && line.startsWith(QStringLiteral("Name="))) {
            const QString name = line.sliced(5).trimmed();
            return name.isEmpty() ? fallback : name;
        }
    }
    return fallback;
}

std::expected<void, FileError> setDefault(const QString& mimeType, const QString& desktopId)
{
    const QString path = userListPath();
    const auto failed = [&path] {
        return std::unexpected(FileError(path, QStringLiteral("The desktop's list of default apps could not be "
                                                              "written.")));
    };
    QStringList lines = readLines(path);
    // Splitting "a\n" leaves an empty last piece; it is dropped because the write below adds the
    // final newline again.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();

    QStringList apps = defaultsIn(lines, mimeType);
    // Removed before it is put in front, so the id stands once: choosing b where the list has
    // "a;b;" writes "b;a;".
    apps.removeAll(desktopId);
    apps.prepend(desktopId);
    const QString entry = mimeType + u'=' + apps.join(u';') + u';';

    qsizetype group = 0;
    while (group < lines.size() && lines[group].trimmed() != defaultsGroup)
        ++group;
    if (group == lines.size()) {
        if (!lines.isEmpty())
            lines.append(QString());
        lines.append(defaultsGroup);
    }
    // The type's entry is replaced where it stands, or added at the end of
    // the group, before the blank lines that part it from the next.
    qsizetype end = group + 1;
    while (end < lines.size() && !isGroupHeader(lines[end]))
        ++end;
    // Uses the same key test as defaultsIn, so the line replaced is the one the ids above were
    // read from.
    const auto own = std::find_if(lines.begin() + group + 1, lines.begin() + end, [&mimeType](const QString& line) {
        const qsizetype equals = line.indexOf(u'=');
        return equals > 0 && line.first(equals).trimmed() == mimeType;
    });
    if (own != lines.begin() + end) {
        *own = entry;
    } else {
        // With the group's header at 0, an entry at 1, a blank at 2 and the next header at 3, end
        // goes from 3 to 2 and the new entry lands before the blank.
        while (end > group + 1 && lines[end - 1].trimmed().isEmpty())
            --end;
        lines.insert(end, entry);
    }

    // The config folder may not exist yet; mkpath also succeeds when it already does.
    if (!QDir().mkpath(QFileInfo(path).path()))
        return failed();
    if (!AtomicWriteBatch::replace(QFile::encodeName(path), (lines.join(u'\n') + u'\n').toUtf8()))
        return failed();
    return {};
}

} // namespace DefaultApps
