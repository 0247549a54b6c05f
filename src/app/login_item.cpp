/*
 * Turns starting at login on or off by writing or removing one autostart entry; that file is the
 * only state, so isEnabled just looks for it. The entry passes launchArgument, which
 * launchedAtLogin looks for in the arguments of the started process.
 */
#include "app/login_item.h"

#include "platform/atomic_write_batch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace LoginItem {
namespace {

// Exec values are quoted: backslash, quote, backtick and dollar escaped.
QString quotedForExec(QString text)
{
    // Backslash comes first: any later, it would double the backslashes added for the other
    // characters. a$b becomes "a\$b".
    for (const QChar special : {u'\\', u'"', u'`', u'$'})
        text.replace(special, QStringLiteral("\\") + special);
    return u'"' + text + u'"';
}

} // namespace

QString entryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/com.brindlecove.Tavrin.desktop");
}

bool isEnabled()
{
    return QFileInfo::exists(entryPath());
}

std::expected<void, FileError> setEnabled(bool enabled, const QString& executable)
{
    const QString path = entryPath();
    if (!enabled) {
        // An entry that is already gone counts as success.
        if (QFile::exists(path) && !QFile::remove(path))
            return std::unexpected(FileError(path, QStringLiteral("Tavrin could not stop starting at login.")));
        return {};
    }
    const QString failed = QStringLiteral("Tavrin could not set itself to start at login.");
    // The autostart folder may not exist yet.
    if (!QDir().mkpath(QFileInfo(path).path()))
        return std::unexpected(FileError(path, failed));
    // Both values go in with one arg call, so a %2 inside the executable's path is not taken for a
    // placeholder.
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Tavrin\n"
                                         "Exec=%1 %2\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(quotedForExec(executable), QLatin1StringView(launchArgument));
    if (!AtomicWriteBatch::replace(QFile::encodeName(path), entry.toUtf8()))
        return std::unexpected(FileError(path, failed));
    return {};
}

bool launchedAtLogin(const QStringList& arguments)
{
    // The first argument is the program itself, so it is skipped.
    return arguments.mid(1).contains(QLatin1StringView(launchArgument));
}

} // namespace LoginItem
