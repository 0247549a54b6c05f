/*
 * Gathers git's settings from its config files and environment into one table and answers lookups
 * from it. `of` has `read` go through the files from the most general to the most specific, so a
 * later value for a key takes the place of an earlier one. addText parses a file with ConfigReader
 * and follows an include at the spot where it stands, through include, holds and addFile, with a
 * Source carrying the file, the repository's facts and the depth. Keys are stored in matching
 * form, so lookups must pass through matchingKey.
 */
#include "git/git_config.h"

#include "git/git_ignore.h"
#include "git/git_repository.h"
#include "platform/file_name_bytes.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

// A line end is left out on purpose: it ends a setting, and skipSpaces must not run past it.
bool isConfigSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f';
}

// Reads config text one character at a time, as git does: a value may go on
// past a line end escaped with a backslash.
class ConfigReader {
public:
    // Keeps only a view, so the text has to outlive the reader.
    explicit ConfigReader(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_at >= m_text.size(); }
    // Past the end, peek and next report a line end. Loops that stop at one therefore also stop at
    // the end of a text without a final line break.
    QChar peek() const { return atEnd() ? QChar(u'\n') : m_text[m_at]; }
    QChar next() { return atEnd() ? QChar(u'\n') : m_text[m_at++]; }
    void skipSpaces()
    {
        while (!atEnd() && isConfigSpace(m_text[m_at]))
            ++m_at;
    }
    void skipLine()
    {
        while (!atEnd() && next() != u'\n') {
        }
    }

    // A section header after its "[": the section in matching form, or
    // nothing for a malformed one (git refuses the file; the rest is
    // read here, as no later key can belong to it).
    std::optional<QString> section()
    {
        QString name;
        for (QChar c = next(); c != u']'; c = next()) {
            if (c == u'\n')
                return std::nullopt;
            if (isConfigSpace(c)) {
                // The form [remote "origin"]: after the space a quoted subsection must follow.
                // Only the part before it is lower-cased, so [Remote "Origin"] becomes
                // "remote.Origin".
                skipSpaces();
                if (next() != u'"')
                    return std::nullopt;
                return subsection(name.toLower());
            }
            name.append(c);
        }
        // The old "[section.sub]" form is matched without letter case.
        return name.toLower();
    }

    // A key's name, lower-cased, then its value: a null text when the line
    // has no "=".
    std::optional<std::pair<QString, QString>> setting()
    {
        QString name;
        while (!atEnd() && (peek().isLetterOrNumber() || peek() == u'-'))
            name.append(next().toLower());
        skipSpaces();
        // A name has to begin with a letter. Nothing past the name and its spaces has been
        // consumed here, so the caller must skip the line to move on.
        if (name.isEmpty() || !name.front().isLetter())
            return std::nullopt;
        // Takes the separator. For a bare key this is already the line end or the start of a
        // comment, and in both cases the reader is left at the next line.
        const QChar c = next();
        if (c == u'\n' || c == u'#' || c == u';') {
            if (c != u'\n')
                skipLine();
            return std::pair{name, QString()};
        }
        if (c != u'=')
            return std::nullopt;
        return std::pair{name, value()};
    }

private:
    std::optional<QString> subsection(const QString& section)
    {
        QString name = section + u'.';
        for (QChar c = next(); c != u'"'; c = next()) {
            if (c == u'\n')
                return std::nullopt;
            if (c == u'\\')
                c = next();
            name.append(c);
        }
        if (next() != u']')
            return std::nullopt;
        return name;
    }

    QString value()
    {
        // Starts as a text that isn't null, which tells "key =" from a key without "="; `flag`
        // relies on the difference.
        QString text = QStringLiteral("");
        // White space outside quotes is counted and written only when more text follows. That
        // drops it at the end, before a comment and, as the count stays 0 while the text is empty,
        // at the start. In "a", space, tab, space, "b" the count reaches 3, and three plain spaces
        // are written before the "b".
        qsizetype spaces = 0;
        bool quoted = false;
        bool comment = false;
        for (;;) {
            QChar c = next();
            if (c == u'\n')
                return text;
            // Keeps reading without storing, so that the line end above is consumed and the next
            // setting starts on a new line. A backslash in a comment doesn't continue the line.
            if (comment)
                continue;
            if (isConfigSpace(c) && !quoted) {
                spaces += text.isEmpty() ? 0 : 1;
                continue;
            }
            if (!quoted && (c == u';' || c == u'#')) {
                comment = true;
                continue;
            }
            if (spaces)
                text.append(QString(spaces, u' '));
            spaces = 0;
            if (c == u'\\') {
                c = next();
                // The escaped line end is dropped and the value goes on with the next line, still
                // quoted if it was.
                if (c == u'\n')
                    continue;
                // \t, \b and \n become control characters; any other escaped character, such as a
                // quote or a backslash, stands for itself.
                c = c == u't' ? QChar(u'\t') : c == u'b' ? QChar(u'\b') : c == u'n' ? QChar(u'\n') : c;
                text.append(c);
            } else if (c == u'"') {
                // Quotes only switch the mode and aren't kept: a"b c"d gives "ab cd". Inside them
                // spaces, "#" and ";" are ordinary text.
                quoted = !quoted;
            } else {
                text.append(c);
            }
        }
    }

    QStringView m_text;
    qsizetype m_at = 0;
};

// A key as it is matched: section and name without letter case, a
// subsection as it is.
QString matchingKey(QStringView key)
{
    // The first and last dots bound the subsection, which may hold dots itself:
    // "Branch.V1.2.Merge" becomes "branch.V1.2.merge". With one dot both are the same, the middle
    // part is empty, and "core.Bare" becomes "core.bare".
    const qsizetype first = key.indexOf(u'.');
    const qsizetype last = key.lastIndexOf(u'.');
    if (first < 0)
        return key.toString().toLower();
    return key.first(first).toString().toLower() + key.sliced(first, last - first).toString() +
           key.sliced(last).toString().toLower();
}

bool isTrueInEnvironment(const char* name)
{
    const QString value = qEnvironmentVariable(name).toLower();
    return value == u"1" || value == u"true" || value == u"yes" || value == u"on";
}

// git follows includes this deep and refuses a file that goes deeper.
constexpr int includeDepthLimit = 10;

// A path with a leading "~" or "~/" taken from the home folder, as git
// reads paths in its settings.
QString expandHome(const QString& path)
{
    // Cutting only the "~" leaves the slash in place. A form such as "~name/x" is returned
    // unchanged.
    if (path == u"~" || path.startsWith(u"~/"))
        return QDir::homePath() + path.sliced(1);
    return path;
}

// A condition's pattern as git completes it: a trailing "/" stands for
// everything below.
QString withTrailingStars(QString pattern)
{
    if (pattern.endsWith(u'/'))
        pattern += QStringLiteral("**");
    return pattern;
}

bool patternMatches(const QString& pattern, const QString& text, Qt::CaseSensitivity letterCase)
{
    // The glob matcher is given no letter case to ignore, so both sides are lower-cased first.
    return letterCase == Qt::CaseSensitive
               ? GitIgnore::globMatches(FileNameBytes::bytes(pattern), FileNameBytes::bytes(text))
               : GitIgnore::globMatches(FileNameBytes::bytes(pattern.toLower()), FileNameBytes::bytes(text.toLower()));
}

// Whether the git directory `gitDir` matches the "gitdir:" pattern of a
// condition in the file `file`: "~/" is the home folder, "./" the file's own
// folder (taken as it is, wildcards and all), a pattern that is not absolute
// may begin anywhere. git tries the real path and then the path as given.
bool gitDirMatches(const QString& condition, const QString& file, const QString& gitDir,
                   Qt::CaseSensitivity letterCase)
{
    QString pattern = expandHome(condition);
    // How many leading characters are compared as plain text instead of as a pattern; stays 0
    // unless the pattern starts with "./".
    qsizetype prefix = 0;
    if (pattern.startsWith(u"./")) {
        if (file.isEmpty())
            return false;
        // The real path is used, so a config file reached through a link counts as lying in the
        // folder of its target.
        const QString real = QFileInfo(file).canonicalFilePath();
        const QString folder = (real.isEmpty() ? QDir::cleanPath(QDir::current().absoluteFilePath(file)) : real)
                                   .section(u'/', 0, -2);
        pattern = folder + pattern.sliced(1);
        prefix = folder.size() + 1;
    } else if (!QDir::isAbsolutePath(pattern)) {
        pattern.prepend(QStringLiteral("**/"));
    }
    pattern = withTrailingStars(std::move(pattern));
    const QString real = QFileInfo(gitDir).canonicalFilePath();
    for (const QString& text : {real.isEmpty() ? QDir::cleanPath(gitDir) : real, QDir::cleanPath(gitDir)}) {
        // The size is tested first, because taking the first `prefix` characters of a shorter text
        // isn't allowed.
        if (text.size() < prefix || QStringView(text).first(prefix).compare(QStringView(pattern).first(prefix),
                                                                             letterCase) != 0)
            continue;
        if (patternMatches(pattern.sliced(prefix), text.sliced(prefix), letterCase))
            return true;
    }
    return false;
}

} // namespace

GitConfig GitConfig::of(const GitRepository& repository)
{
    // The first pass has no remote urls. `holds` then lets every condition on them pass, so that
    // the files behind them are read and the flag below gets set.
    Repository conditions{repository.gitDir(), repository.currentBranch(), std::nullopt};
    GitConfig gathered = read(repository, conditions);
    // The urls are known only once every file is read, so where a condition
    // asks for them the files are read again.
    if (!gathered.m_asksRemoteURLs)
        return gathered;
    conditions.remoteURLs = gathered.m_remoteURLs;
    return read(repository, conditions);
}

GitConfig GitConfig::read(const GitRepository& repository, const Repository& conditions)
{
    GitConfig config;
    // Files read directly are at depth 0 and are their own source, which is what relative includes
    // and "./" patterns are resolved against.
    const auto addFile = [&](const QString& path) { config.addFile(path, {path, &conditions, 0}); };
    if (!isTrueInEnvironment("GIT_CONFIG_NOSYSTEM"))
        addFile(qEnvironmentVariableIsSet("GIT_CONFIG_SYSTEM") ? qEnvironmentVariable("GIT_CONFIG_SYSTEM")
                                                                : QStringLiteral("/etc/gitconfig"));
    // GIT_CONFIG_GLOBAL stands in for both personal files. Without it ~/.gitconfig is read second
    // and wins over the one in the XDG folder.
    if (qEnvironmentVariableIsSet("GIT_CONFIG_GLOBAL")) {
        addFile(qEnvironmentVariable("GIT_CONFIG_GLOBAL"));
    } else {
        const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
        addFile((xdg.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : xdg) + QStringLiteral("/git/config"));
        addFile(QDir::homePath() + QStringLiteral("/.gitconfig"));
    }
    addFile(repository.commonDir() + QStringLiteral("/config"));
    // Has to be asked after the common config was added, as that is where the extension is
    // normally switched on.
    if (config.flag(u"extensions.worktreeConfig").value_or(false))
        addFile(repository.gitDir() + QStringLiteral("/config.worktree"));
    // An unset or unreadable count is 0 and adds nothing. Coming last, these pairs outrank all the
    // files.
    const int count = qEnvironmentVariableIntValue("GIT_CONFIG_COUNT");
    for (int n = 0; n < count; ++n) {
        const QByteArray suffix = QByteArray::number(n);
        config.m_values.insert(matchingKey(qEnvironmentVariable(("GIT_CONFIG_KEY_" + suffix).constData())),
                               qEnvironmentVariable(("GIT_CONFIG_VALUE_" + suffix).constData()));
    }
    return config;
}

void GitConfig::add(QStringView text)
{
    // This source has neither a file nor a repository, so conditional includes don't hold and
    // relative ones are ignored.
    addText(text, {});
}

void GitConfig::addFile(const QString& path, const Source& source)
{
    // A file that can't be read is passed over without an error, as most of the usual places may
    // be empty.
    if (const auto text = GitIgnore::readText(path))
        addText(*text, source);
}

bool GitConfig::holds(QStringView condition, const Source& source)
{
    if (!source.repository)
        return false;
    const auto gitDir = [&](QStringView pattern, Qt::CaseSensitivity letterCase) {
        return gitDirMatches(pattern.toString(), source.file, source.repository->gitDir, letterCase);
    };
    if (condition.startsWith(u"gitdir:"))
        return gitDir(condition.sliced(7), Qt::CaseSensitive);
    if (condition.startsWith(u"gitdir/i:"))
        return gitDir(condition.sliced(9), Qt::CaseInsensitive);
    // Without a current branch the condition doesn't hold, whatever its pattern.
    if (condition.startsWith(u"onbranch:"))
        return source.repository->branch &&
               patternMatches(withTrailingStars(condition.sliced(9).toString()), *source.repository->branch,
                              Qt::CaseSensitive);
    if (const QStringView remoteURL = u"hasconfig:remote.*.url:"; condition.startsWith(remoteURL)) {
        // Noted even when the condition fails, since it tells `of` that a second read is needed.
        // That one starts from a new GitConfig, so nothing taken in under the provisional yes
        // below remains.
        m_asksRemoteURLs = true;
        if (!source.repository->remoteURLs)
            return true;
        const QString pattern = condition.sliced(remoteURL.size()).toString();
        return std::ranges::any_of(*source.repository->remoteURLs, [&](const QString& url) {
            return patternMatches(pattern, url, Qt::CaseSensitive);
        });
    }
    // A condition of an unknown kind doesn't hold, so its file is left out.
    return false;
}

void GitConfig::include(QStringView condition, const QString& path, const Source& source)
{
    // A null condition means a plain include; an empty one is not null and goes through `holds`,
    // which rejects it. The depth test also ends files that include each other: files at depths 0
    // to 9 may include, one at depth 10 may not. A "path" key without a value is empty too and is
    // ignored.
    if (path.isEmpty() || source.depth >= includeDepthLimit || (!condition.isNull() && !holds(condition, source)))
        return;
    QString file = expandHome(path);
    // A relative path is taken from the including file's folder.
    if (!QDir::isAbsolutePath(file)) {
        if (source.file.isEmpty())
            return;
        file = source.file.section(u'/', 0, -2) + u'/' + file;
    }
    addFile(file, {file, source.repository, source.depth + 1});
}

void GitConfig::addText(QStringView text, const Source& source)
{
    ConfigReader reader(text);
    std::optional<QString> section;
    while (!reader.atEnd()) {
        reader.skipSpaces();
        const QChar c = reader.peek();
        if (c == u'\n' || c == u'#' || c == u';') {
            reader.skipLine();
        } else if (c == u'[') {
            reader.next();
            // A malformed header leaves `section` empty, and settings are dropped until the next
            // good one.
            section = reader.section();
        } else if (auto setting = reader.setting(); setting && section) {
            // The included file is read right here, before the rest of this one, so keys further
            // down override what it set.
            if (setting->first == u"path" && *section == u"include")
                include({}, setting->second, source);
            else if (setting->first == u"path" && section->startsWith(u"includeif."))
                include(QStringView(*section).sliced(10), setting->second, source);
            // Collected separately because the table keeps one value per lookup, while a condition
            // has to see the urls from all the files. More than 7 characters means a name follows
            // "remote.".
            if (setting->first == u"url" && section->startsWith(u"remote.") && section->size() > 7)
                m_remoteURLs.append(setting->second);
            m_values.insert(*section + u'.' + setting->first, setting->second);
        } else if (!setting) {
            reader.skipLine();
        }
    }
}

std::optional<QString> GitConfig::value(QStringView key) const
{
    const auto found = m_values.constFind(matchingKey(key));
    // Nothing means the key isn't set; a key written without "=" is found and gives a null text.
    if (found == m_values.cend())
        return std::nullopt;
    return *found;
}

std::optional<bool> GitConfig::flag(QStringView key) const
{
    const std::optional<QString> text = value(key);
    if (!text)
        return std::nullopt;
    // Must come before the test for an empty word, which is also true of a null text: a bare key
    // means true, "key =" means false.
    if (text->isNull())
        return true;
    const QString word = text->toLower();
    if (word == u"true" || word == u"yes" || word == u"on")
        return true;
    if (word.isEmpty() || word == u"false" || word == u"no" || word == u"off")
        return false;
    bool number = false;
    const qint64 amount = word.toLongLong(&number);
    if (!number)
        return std::nullopt;
    // Any number but 0 is true, -1 included. A word that is neither listed above nor a number
    // gives nothing, as if the key weren't set.
    return amount != 0;
}

QStringList GitConfig::subsections(QStringView section) const
{
    const QString prefix = section.toString().toLower() + u'.';
    QSet<QString> names;
    for (auto it = m_values.keyBegin(); it != m_values.keyEnd(); ++it) {
        const qsizetype last = it->lastIndexOf(u'.');
        // For "remote.origin.url" the prefix has 7 characters and the last dot is at 13, so 6
        // characters, "origin", are taken. "remote.pushdefault" has its last dot at 6, inside the
        // prefix, and is passed over. The set merges the several keys of one subsection, and the
        // names come out in no particular order.
        if (it->startsWith(prefix) && last > prefix.size())
            names.insert(it->sliced(prefix.size(), last - prefix.size()));
    }
    return names.values();
}
