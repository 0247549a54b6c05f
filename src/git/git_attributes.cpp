#include "git/git_attributes.h"

#include <QList>

#include <array>
#include <map>

namespace {

using Value = GitAttributes::Value;

// What git makes of a "text" or "crlf" value: the conversion, or nothing
// when the value leaves the decision to other attributes.
enum class LineEndAction { undecided, binary, text, automatic };

LineEndAction lineEndActionOf(const Value& value)
{
    switch (value.kind) {
    case Value::Kind::set:
        return LineEndAction::text;
    case Value::Kind::unset:
        return LineEndAction::binary;
    case Value::Kind::unspecified:
        return LineEndAction::undecided;
    case Value::Kind::text:
        if (value.text == u"auto")
            return LineEndAction::automatic;
        return value.text == u"input" ? LineEndAction::text : LineEndAction::undecided;
    }
    return LineEndAction::undecided;
}

Value attributeValueOf(QStringView word)
{
    if (word.startsWith(u'-'))
        return {Value::Kind::unset, {}};
    if (word.startsWith(u'!'))
        return {Value::Kind::unspecified, {}};
    const qsizetype equals = word.indexOf(u'=');
    if (equals < 0)
        return {Value::Kind::set, {}};
    return {Value::Kind::text, word.sliced(equals + 1).toString()};
}

QStringView attributeNameOf(QStringView word)
{
    if (word.startsWith(u'-') || word.startsWith(u'!'))
        word = word.sliced(1);
    return word.first(word.contains(u'=') ? word.indexOf(u'=') : word.size());
}

struct TextCounts {
    qsizetype crlf = 0;
    qsizetype loneCR = 0;
    qsizetype nul = 0;
    qsizetype printable = 0;
    qsizetype nonPrintable = 0;

    // git's test for content it must not touch.
    bool looksBinary() const { return loneCR > 0 || nul > 0 || (printable >> 7) < nonPrintable; }
};

TextCounts countText(QByteArrayView bytes)
{
    TextCounts counts;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\r') {
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++counts.crlf;
                ++i;
            } else {
                ++counts.loneCR;
            }
        } else if (c == '\n') {
        } else if (c == 127) {
            ++counts.nonPrintable;
        } else if (c >= 32 || c == '\b' || c == '\t' || c == '\033' || c == '\014') {
            ++counts.printable;
        } else {
            counts.nul += c == 0;
            ++counts.nonPrintable;
        }
    }
    // A DOS end-of-file mark at the very end does not count.
    if (bytes.endsWith('\032'))
        --counts.nonPrintable;
    return counts;
}

} // namespace

std::optional<GitAttributes::Rule> GitAttributes::Rule::parse(QStringView line, const QString& base)
{
    // The pattern, then the attributes, apart by spaces or tabs.
    QList<QStringView> parts;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= line.size(); ++i) {
        const bool blank = i == line.size() || line[i] == u' ' || line[i] == u'\t';
        if (blank && start >= 0) {
            parts.append(line.sliced(start, i - start));
            start = -1;
        } else if (!blank && start < 0) {
            start = i;
        }
    }
    if (parts.size() < 2 || parts.front().startsWith(u'#'))
        return std::nullopt;
    Rule rule;
    if (parts.front().startsWith(u"[attr]")) {
        if (!base.isEmpty())
            return std::nullopt;
        rule.macro = parts.front().sliced(6).toString();
        if (rule.macro.isEmpty())
            return std::nullopt;
    } else {
        std::optional<GitIgnore::Rule> pattern = GitIgnore::Rule::parse(parts.front(), base);
        if (!pattern || pattern->negated || pattern->directoryOnly)
            return std::nullopt;
        rule.pattern.push_back(std::move(*pattern));
    }
    for (const QStringView word : parts.sliced(1))
        rule.values.emplace_back(attributeNameOf(word).toString(), attributeValueOf(word));
    return rule;
}

std::vector<GitAttributes::Rule> GitAttributes::parseRules(QStringView text, const QString& base)
{
    std::vector<Rule> rules;
    for (const QStringView line : text.split(u'\n', Qt::SkipEmptyParts)) {
        if (auto rule = Rule::parse(line.endsWith(u'\r') ? line.chopped(1) : line, base))
            rules.push_back(std::move(*rule));
    }
    return rules;
}

namespace {

// What the rules that reach one file say of each attribute, by name, filled
// as git fills them: from the rule of most precedence down, each line's
// attributes from its last, the first value found for a name kept, and a
// macro found set expanded right there into its own attributes.
class FileAttributes {
public:
    FileAttributes(QStringView path, QStringView name, const std::vector<GitAttributes::Rule>& rules,
                   const std::vector<GitAttributes::Rule>& over)
    {
        const std::array lists{&over, &rules};
        for (const std::vector<GitAttributes::Rule>* list : lists)
            for (auto rule = list->rbegin(); rule != list->rend(); ++rule)
                if (!rule->macro.isEmpty())
                    m_macros.try_emplace(rule->macro, &rule->values);
        for (const std::vector<GitAttributes::Rule>* list : lists) {
            for (auto rule = list->rbegin(); rule != list->rend(); ++rule) {
                // A pattern covers a file where an ignore rule with it would
                // ignore the file.
                if (rule->macro.isEmpty() && GitIgnore::isIgnored(path, name, GitIgnore::Entry::file, rule->pattern))
                    fill(rule->values);
            }
        }
    }

    Value operator[](const QString& name) const
    {
        const auto found = m_values.find(name);
        return found == m_values.end() ? Value{} : found->second;
    }

private:
    // Macros that name each other end too: a name is expanded only when
    // its first value is found.
    void fill(const std::vector<std::pair<QString, Value>>& values)
    {
        for (auto value = values.rbegin(); value != values.rend(); ++value) {
            if (!m_values.try_emplace(value->first, value->second).second)
                continue;
            const auto macro = m_macros.find(value->first);
            if (value->second.kind == Value::Kind::set && macro != m_macros.end())
                fill(*macro->second);
        }
    }

    // The macros by name, the definition of most precedence of each; git
    // defines "binary" itself, below every file.
    std::map<QString, const std::vector<std::pair<QString, Value>>*> m_macros{{QStringLiteral("binary"), &binaryMacro()}};
    std::map<QString, Value> m_values;

    static const std::vector<std::pair<QString, Value>>& binaryMacro()
    {
        static const std::vector<std::pair<QString, Value>> binary{{QStringLiteral("diff"), {Value::Kind::unset, {}}},
                                                                   {QStringLiteral("merge"), {Value::Kind::unset, {}}},
                                                                   {QStringLiteral("text"), {Value::Kind::unset, {}}}};
        return binary;
    }
};

GitAttributes::Conversion conversionOf(const FileAttributes& found, GitAttributes::Conversion undecided)
{
    using Conversion = GitAttributes::Conversion;
    LineEndAction action = lineEndActionOf(found[QStringLiteral("text")]);
    if (action == LineEndAction::undecided)
        action = lineEndActionOf(found[QStringLiteral("crlf")]);
    // An "eol" of either kind makes a file text unless it is marked binary;
    // "auto" still decides by content.
    const Value eol = found[QStringLiteral("eol")];
    const bool eolNamed = eol.kind == Value::Kind::text && (eol.text == u"lf" || eol.text == u"crlf");
    if (eolNamed && action == LineEndAction::undecided)
        action = LineEndAction::text;
    switch (action) {
    case LineEndAction::undecided:
        return undecided;
    case LineEndAction::binary:
        return Conversion::none;
    case LineEndAction::text:
        return Conversion::text;
    case LineEndAction::automatic:
        return Conversion::automatic;
    }
    return Conversion::none;
}

} // namespace

GitAttributes::Treatment GitAttributes::treatment(QStringView path, QStringView name, const std::vector<Rule>& rules,
                                                  const std::vector<Rule>& over, Conversion undecided)
{
    const FileAttributes found(path, name, rules, over);
    Treatment treatment{conversionOf(found, undecided), {}};
    // A filter and an encoding are named by a value; "ident" is set.
    if (const Value filter = found[QStringLiteral("filter")]; filter.kind == Value::Kind::text)
        treatment.byGit += QStringLiteral("filter=") + filter.text + u' ';
    if (found[QStringLiteral("ident")].kind == Value::Kind::set)
        treatment.byGit += QStringLiteral("ident ");
    if (const Value encoding = found[QStringLiteral("working-tree-encoding")]; encoding.kind == Value::Kind::text)
        treatment.byGit += QStringLiteral("working-tree-encoding=") + encoding.text + u' ';
    treatment.byGit.chop(1);
    return treatment;
}

QByteArray GitAttributes::toGit(QByteArray bytes, Conversion conversion, const std::function<bool()>& stagedHasCR)
{
    if (conversion == Conversion::none || !bytes.contains('\r'))
        return bytes;
    const TextCounts counts = countText(bytes);
    if (counts.crlf == 0)
        return bytes;
    const bool automatic = conversion == Conversion::automatic;
    if (automatic && (counts.looksBinary() || stagedHasCR()))
        return bytes;
    // Content that passed the automatic test has no lone CR, so every CR goes.
    qsizetype out = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const bool pairedCR = bytes[i] == '\r' && (automatic || (i + 1 < bytes.size() && bytes[i + 1] == '\n'));
        if (!pairedCR)
            bytes[out++] = bytes[i];
    }
    bytes.truncate(out);
    return bytes;
}
