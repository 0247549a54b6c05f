#include "git/git_config.h"

#include "git/git_ignore.h"
#include "git/git_repository.h"

#include <QDir>

namespace {

bool isConfigSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f';
}

// Reads config text one character at a time, as git does: a value may go on
// past a line end escaped with a backslash.
class ConfigReader {
public:
    explicit ConfigReader(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_at >= m_text.size(); }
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
        if (name.isEmpty() || !name.front().isLetter())
            return std::nullopt;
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
        QString text = QStringLiteral("");
        qsizetype spaces = 0;
        bool quoted = false;
        bool comment = false;
        for (;;) {
            QChar c = next();
            if (c == u'\n')
                return text;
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
                if (c == u'\n')
                    continue;
                c = c == u't' ? QChar(u'\t') : c == u'b' ? QChar(u'\b') : c == u'n' ? QChar(u'\n') : c;
                text.append(c);
            } else if (c == u'"') {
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

} // namespace

GitConfig GitConfig::of(const GitRepository& repository)
{
    GitConfig config;
    const auto addFile = [&](const QString& path) {
        if (const auto text = GitIgnore::readText(path))
            config.add(*text);
    };
    if (!isTrueInEnvironment("GIT_CONFIG_NOSYSTEM"))
        addFile(qEnvironmentVariableIsSet("GIT_CONFIG_SYSTEM") ? qEnvironmentVariable("GIT_CONFIG_SYSTEM")
                                                                : QStringLiteral("/etc/gitconfig"));
    if (qEnvironmentVariableIsSet("GIT_CONFIG_GLOBAL")) {
        addFile(qEnvironmentVariable("GIT_CONFIG_GLOBAL"));
    } else {
        const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
        addFile((xdg.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : xdg) + QStringLiteral("/git/config"));
        addFile(QDir::homePath() + QStringLiteral("/.gitconfig"));
    }
    addFile(repository.commonDir() + QStringLiteral("/config"));
    if (config.flag(u"extensions.worktreeConfig").value_or(false))
        addFile(repository.gitDir() + QStringLiteral("/config.worktree"));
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
    ConfigReader reader(text);
    std::optional<QString> section;
    while (!reader.atEnd()) {
        reader.skipSpaces();
        const QChar c = reader.peek();
        if (c == u'\n' || c == u'#' || c == u';') {
            reader.skipLine();
        } else if (c == u'[') {
            reader.next();
            section = reader.section();
        } else if (auto setting = reader.setting(); setting && section) {
            m_values.insert(*section + u'.' + setting->first, setting->second);
        } else if (!setting) {
            reader.skipLine();
        }
    }
}

std::optional<QString> GitConfig::value(QStringView key) const
{
    const auto found = m_values.constFind(matchingKey(key));
    if (found == m_values.cend())
        return std::nullopt;
    return *found;
}

std::optional<bool> GitConfig::flag(QStringView key) const
{
    const std::optional<QString> text = value(key);
    if (!text)
        return std::nullopt;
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
    return amount != 0;
}
