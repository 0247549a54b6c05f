#include "git/git_attributes.h"

#include <QList>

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
    if (parts.isEmpty() || parts.front().startsWith(u'#') || parts.front().startsWith(u"[attr]"))
        return std::nullopt;
    std::optional<GitIgnore::Rule> pattern = GitIgnore::Rule::parse(parts.front(), base);
    if (!pattern || pattern->negated || pattern->directoryOnly)
        return std::nullopt;
    Rule rule;
    for (const QStringView word : parts.sliced(1)) {
        const QStringView name = attributeNameOf(word);
        if (name == u"text")
            rule.text = attributeValueOf(word);
        else if (name == u"eol")
            rule.eol = attributeValueOf(word);
        else if (name == u"crlf")
            rule.crlf = attributeValueOf(word);
        else if (name == u"filter")
            rule.filter = attributeValueOf(word);
        else if (name == u"ident")
            rule.ident = attributeValueOf(word);
        else if (name == u"working-tree-encoding")
            rule.encoding = attributeValueOf(word);
        else if (word == u"binary")
            rule.text = Value{Value::Kind::unset, {}};
    }
    if (!rule.text && !rule.eol && !rule.crlf && !rule.filter && !rule.ident && !rule.encoding)
        return std::nullopt;
    rule.pattern.push_back(std::move(*pattern));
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

// What the rules that reach one file say of each attribute read here, the
// last that names it winning.
struct FileAttributes {
    Value text;
    Value eol;
    Value crlf;
    Value filter;
    Value ident;
    Value encoding;
};

FileAttributes attributesOf(QStringView path, QStringView name, const std::vector<GitAttributes::Rule>& rules,
                            const std::vector<GitAttributes::Rule>& over)
{
    FileAttributes found;
    for (const std::vector<GitAttributes::Rule>* list : {&rules, &over}) {
        for (const GitAttributes::Rule& rule : *list) {
            // A pattern covers a file where an ignore rule with it would
            // ignore the file.
            if (!GitIgnore::isIgnored(path, name, GitIgnore::Entry::file, rule.pattern))
                continue;
            found.text = rule.text.value_or(found.text);
            found.eol = rule.eol.value_or(found.eol);
            found.crlf = rule.crlf.value_or(found.crlf);
            found.filter = rule.filter.value_or(found.filter);
            found.ident = rule.ident.value_or(found.ident);
            found.encoding = rule.encoding.value_or(found.encoding);
        }
    }
    return found;
}

} // namespace

bool GitAttributes::convertedByGit(QStringView path, QStringView name, const std::vector<Rule>& rules,
                                   const std::vector<Rule>& over)
{
    const FileAttributes found = attributesOf(path, name, rules, over);
    // A filter and an encoding are named by a value; "ident" is set.
    return found.filter.kind == Value::Kind::text || found.ident.kind == Value::Kind::set ||
           found.encoding.kind == Value::Kind::text;
}

GitAttributes::Conversion GitAttributes::conversion(QStringView path, QStringView name, const std::vector<Rule>& rules,
                                                    const std::vector<Rule>& over, Conversion undecided)
{
    const FileAttributes found = attributesOf(path, name, rules, over);
    const Value& text = found.text;
    const Value& eol = found.eol;
    const Value& crlf = found.crlf;
    LineEndAction action = lineEndActionOf(text);
    if (action == LineEndAction::undecided)
        action = lineEndActionOf(crlf);
    // An "eol" of either kind makes a file text unless it is marked binary;
    // "auto" still decides by content.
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
