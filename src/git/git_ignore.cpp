#include "git/git_ignore.h"

#include "platform/icu_bridge.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <unicode/regex.h>

namespace {

// Characters with a meaning of their own in ICU patterns outside brackets.
constexpr QStringView regexSpecials = u"\\*?+[](){}^$|.";

void appendEscaped(QString& out, QChar c)
{
    if (regexSpecials.contains(c))
        out += u'\\';
    out += c;
}

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<QString> GitIgnore::readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<GitIgnore::Rule> GitIgnore::Rule::parse(QStringView line, const QString& base)
{
    // Trailing spaces go, except one kept by a backslash before it.
    while (line.endsWith(u' ') && !line.endsWith(u"\\ "))
        line.chop(1);
    if (line.isEmpty() || line.startsWith(u'#'))
        return std::nullopt;

    Rule rule;
    rule.base = base;
    rule.negated = line.startsWith(u'!');
    if (rule.negated || line.startsWith(u"\\!") || line.startsWith(u"\\#"))
        line = line.mid(1);
    rule.directoryOnly = line.endsWith(u'/');
    if (rule.directoryOnly)
        line.chop(1);
    if (line.isEmpty())
        return std::nullopt;
    rule.anchored = line.contains(u'/');
    if (line.startsWith(u'/'))
        line = line.mid(1);

    const QString pattern = u'^' + regexFromGlob(line) + u'$';
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(toIcu(pattern), 0, parseError, status));
    if (U_FAILURE(status) || !compiled)
        return std::nullopt;
    rule.regex = std::move(compiled);
    return rule;
}

bool GitIgnore::Rule::matches(QStringView subject) const
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = toIcu(subject);
    std::unique_ptr<icu::RegexMatcher> matcher(regex->matcher(text, status));
    if (U_FAILURE(status) || !matcher)
        return false;
    const bool found = matcher->find(status);
    return U_SUCCESS(status) && found;
}

QString GitIgnore::regexFromGlob(QStringView glob)
{
    QString out;
    const qsizetype n = glob.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = glob[i];
        if (c == u'*') {
            if (i + 1 >= n || glob[i + 1] != u'*') {
                out += u"[^/]*";
                i += 1;
            } else if (i != 0 && glob[i - 1] != u'/') {
                out += u".*";
                i += 2;
            } else if (i + 2 < n && glob[i + 2] == u'/') {
                out += u"(?:.*/)?";
                i += 3;
            } else {
                out += u".*";
                i += 2;
            }
        } else if (c == u'?') {
            out += u"[^/]";
            i += 1;
        } else if (c == u'[') {
            const qsizetype close = glob.indexOf(u']', i + 1);
            if (close < 0) {
                out += u"\\[";
                i += 1;
                continue;
            }
            QString content = glob.mid(i + 1, close - i - 1).toString();
            if (content.startsWith(u'!'))
                content[0] = u'^';
            content.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
            out += u'[' + content + u']';
            i = close + 1;
        } else if (c == u'\\') {
            if (i + 1 < n)
                appendEscaped(out, glob[i + 1]);
            i += 2;
        } else {
            appendEscaped(out, c);
            i += 1;
        }
    }
    return out;
}

std::vector<GitIgnore::Rule> GitIgnore::parseRules(QStringView text, const QString& base)
{
    std::vector<Rule> rules;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isLineBreak(text[i]))
            continue;
        if (i > start) {
            if (auto rule = Rule::parse(text.mid(start, i - start), base))
                rules.push_back(std::move(*rule));
        }
        start = i + 1;
    }
    return rules;
}

std::optional<QString> GitIgnore::globalExcludes()
{
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString folder = config.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : config;
    return readText(folder + QStringLiteral("/git/ignore"));
}

bool GitIgnore::isIgnored(QStringView path, QStringView name, bool isFolder, const std::vector<Rule>& rules)
{
    bool ignored = false;
    for (const Rule& rule : rules) {
        if (rule.directoryOnly && !isFolder)
            continue;
        if (!rule.base.isEmpty() && !path.startsWith(rule.base))
            continue;
        const QStringView subject = rule.anchored ? path.mid(rule.base.size()) : name;
        if (rule.matches(subject))
            ignored = !rule.negated;
    }
    return ignored;
}
