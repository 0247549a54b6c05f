/*
 * Mirrors the linked repositories into the app's desktop entry file. The constructor and each
 * RepoLinks::changed signal run update, which reads the file, has withActions compute the new text
 * and replaces the file only if the bytes differ. withActions works on text alone, without
 * touching the disk, and leans on the two escaping helpers for names and commands.
 */
#include "app/desktop_entry_actions.h"

#include "app/shell_log.h"
#include "code/workspace/repo_links.h"
#include "platform/atomic_write_batch.h"

#include <QFile>
#include <QStandardPaths>

namespace {

const QString actionGroupStart = QStringLiteral("[Desktop Action ");

// A value of the string type: backslash, line break, tab and return escaped.
QString desktopString(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    // A single pass over the input, so the backslashes added here are not escaped again.
    for (const QChar character : text) {
        switch (character.unicode()) {
        case u'\\':
            escaped += QStringLiteral("\\\\");
            break;
        case u'\n':
            escaped += QStringLiteral("\\n");
            break;
        case u'\t':
            escaped += QStringLiteral("\\t");
            break;
        case u'\r':
            escaped += QStringLiteral("\\r");
            break;
        default:
            escaped += character;
        }
    }
    return escaped;
}

// One argument of an Exec line, quoted: inside the quotes a double quote,
// backquote, dollar and backslash take a backslash, and a percent sign is
// doubled so it is no field code. The string escapes apply on top.
QString execArgument(const QString& argument)
{
    // For a$b the loop gives "a\$b" and desktopString then doubles the backslash, so the file
    // holds "a\\$b"; a backslash in the argument ends up as four, and 50% becomes "50%%".
    QString quoted = QStringLiteral("\"");
    for (const QChar character : argument) {
        if (character == u'"' || character == u'`' || character == u'$' || character == u'\\')
            quoted += u'\\';
        if (character == u'%')
            quoted += u'%';
        quoted += character;
    }
    quoted += u'"';
    return desktopString(quoted);
}

} // namespace

DesktopEntryActions::DesktopEntryActions(RepoLinks& links, QString entryPath, QString program, QObject* parent)
    : QObject(parent), m_links(links), m_entryPath(std::move(entryPath)), m_program(std::move(program))
{
    connect(&m_links, &RepoLinks::changed, this, &DesktopEntryActions::update);
    // Brings the entry up to date at once, since the signal reports only later changes.
    update();
}

QString DesktopEntryActions::installedPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/applications/com.brindlecove.Tavrin.desktop");
}

QByteArray DesktopEntryActions::withActions(const QByteArray& entry,
                                            const QList<TavrinAppDelegate::DockEntry>& repositories,
                                            const QString& program)
{
    QStringList kept;
    bool inActionGroup = false;
    for (const QString& line : QString::fromUtf8(entry).split(u'\n')) {
        // Any group header ends the group before it, so an ordinary group that follows an action
        // group is kept.
        if (line.startsWith(u'['))
            inActionGroup = line.startsWith(actionGroupStart);
        if (inActionGroup || line.startsWith(QLatin1StringView("Actions=")))
            continue;
        kept.append(line);
    }
    // Trailing blank lines go because one is added before each action group below; otherwise they
    // would pile up with each rewrite.
    while (!kept.isEmpty() && kept.constLast().trimmed().isEmpty())
        kept.removeLast();
    if (!repositories.isEmpty()) {
        // The entry's own group comes first; its Actions line goes after
        // the lines it already has.
        qsizetype end = 1;
        // Starts past the header at index 0 and stops at the second group header, or at the end of
        // the list when there is none.
        while (end < kept.size() && !kept.at(end).startsWith(u'['))
            ++end;
        QStringList names;
        // Numbered from 1 by position: two repositories give Actions=repository-1;repository-2;
        // and two groups of the same names.
        for (qsizetype index = 0; index < repositories.size(); ++index)
            names.append(QStringLiteral("repository-%1").arg(index + 1));
        kept.insert(end, QStringLiteral("Actions=") + names.join(u';') + u';');
        for (qsizetype index = 0; index < repositories.size(); ++index) {
            const TavrinAppDelegate::DockEntry& repository = repositories.at(index);
            kept.append(QString());
            kept.append(actionGroupStart + names.at(index) + u']');
            kept.append(QStringLiteral("Name=") + desktopString(repository.name));
            kept.append(QStringLiteral("Exec=") + execArgument(program) + u' ' + execArgument(repository.path));
        }
    }
    return (kept.join(u'\n') + u'\n').toUtf8();
}

void DesktopEntryActions::update()
{
    QFile installed(m_entryPath);
    // An entry that is missing or cannot be read is left alone, without a log line.
    if (!installed.open(QIODevice::ReadOnly))
        return;
    const QByteArray entry = installed.readAll();
    installed.close();
    const QByteArray rewritten = withActions(entry, TavrinAppDelegate::dockEntries(m_links), m_program);
    if (rewritten == entry)
        return;
    // A failed write is only logged; the next change of the links tries again.
    if (auto replaced = AtomicWriteBatch::replace(QFile::encodeName(m_entryPath), rewritten); !replaced)
        qCWarning(lcShell).noquote() << "Could not write the repositories into" << m_entryPath << ":"
                                     << replaced.error();
}

#include "moc_desktop_entry_actions.cpp"
