/*
 * Rewrites a function completion as a snippet whose tab stops are the parameter names read out of
 * the item's detail text. The entry point, applied, first rules out items that should stay as they
 * are, then has callParameters find the parameter list and builds the call from its names. That
 * search finds the brackets with matchingClose, cuts the text between them with splitTopLevel and
 * reduces each piece with parameterName. Only the compiled patterns are kept between calls.
 */
#include "lsp/call_template.h"

#include "lsp/completion_ranking.h"
#include "lsp/snippet.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace CallTemplate {

namespace {

bool found(const QRegularExpression& pattern, QStringView text)
{
    return pattern.match(text).hasMatch();
}

// "\s" and "\b" follow Unicode, as the server's languages do.
QRegularExpression unicodePattern(const QString& pattern)
{
    return QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption);
}

// Angle brackets count too, so the comma in Map<K, V> does not split a parameter.
bool isOpener(QChar unit)
{
    return unit == u'(' || unit == u'<' || unit == u'[' || unit == u'{';
}

// ">" closes unless it is the arrow of "=>".
bool isCloser(QStringView text, qsizetype at)
{
    const QChar unit = text[at];
    return unit == u')' || unit == u']' || unit == u'}' || (unit == u'>' && !(at > 0 && text[at - 1] == u'='));
}

// Backslashes are doubled first; done last, that step would also double the ones put before "$"
// and "}".
QString escaped(QString text)
{
    return text.replace(u"\\"_s, u"\\\\"_s).replace(u"$"_s, u"\\$"_s).replace(u"}"_s, u"\\}"_s);
}

// The text of the caret's line before `start`.
QStringView linePrefix(QStringView text, qsizetype start)
{
    const qsizetype end = std::min(start, text.size());
    // Without a line break before `end`, lastIndexOf gives -1 and the line starts at 0.
    const qsizetype lineStart = end > 0 ? text.first(end).lastIndexOf(u'\n') + 1 : 0;
    return text.sliced(lineStart, end - lineStart);
}

// Whether the completed word is called already or is being imported or
// declared.
bool callNotWanted(QStringView text, qsizetype start, qsizetype caret)
{
    // The caret may stand inside a word, so the rest of the word is skipped before looking for a
    // bracket: with the caret after "ma" in "max(", the "(" is still seen.
    qsizetype after = std::min(caret, text.size());
    while (after < text.size() && CompletionRanking::isWordCharacter(text[after].unicode(), Hyphens::split))
        ++after;
    if (after < text.size() && (text[after] == u'(' || text[after] == u'<'))
        return true;
    // The import words count only at the start of the line, the declaring words only right before
    // the completed word.
    static const QRegularExpression declaration =
        unicodePattern(uR"(^\s*(import|export|use)\b|\b(function|def|fn|func)\s+$)"_s);
    return found(declaration, linePrefix(text, start));
}

} // namespace

CompletionItem applied(const CompletionItem& item, QStringView text, qsizetype start, qsizetype caret)
{
    QString base = item.textEdit ? item.textEdit->newText : item.insertText.value_or(item.label);
    if (!item.detail)
        return item;
    static const QRegularExpression aliasFunction = unicodePattern(uR"(^\(alias\) function\b)"_s);
    // An item of another kind still passes when its detail opens with "(alias) function".
    if (item.kind != 2 && item.kind != 3 && !found(aliasFunction, *item.detail))
        return item;
    static const QRegularExpression numberedStop(uR"(\$\{?[1-9])"_s);
    // Only stops from 1 up mean that the server sent its own arguments: "max(${1:a})" is kept,
    // while "max($0)" is rebuilt.
    if (item.isSnippet && found(numberedStop, base))
        return item;
    if (callNotWanted(text, start, caret))
        return item;
    const std::optional<Parameters> parameters = callParameters(*item.detail, item.label);
    if (!parameters)
        return item;

    // The base is escaped again below, so it has to be plain text by then.
    if (item.isSnippet)
        base = Snippet::parse(base).text;
    // The call adds its own brackets, so "max()" and "max(" are both cut to "max".
    if (base.endsWith(u"()"_s))
        base.chop(2);
    if (base.endsWith(u'('))
        base.chop(1);
    QStringList placeholders;
    // Stops count from 1 because $0 is the final caret position. The name is escaped, so "$value"
    // becomes "${1:\$value}".
    for (qsizetype k = 0; k < parameters->names.size(); ++k)
        placeholders.append(u"${%1:%2}"_s.arg(k + 1).arg(escaped(parameters->names[k])));
    // When every parameter was left out, one empty stop keeps the caret between the brackets; a
    // function with no parameters gets "()" and the caret after it. Names a and b give
    // "max(${1:a}, ${2:b})$0".
    const QString arguments = placeholders.isEmpty() && parameters->more ? u"$1"_s : placeholders.join(u", "_s);
    const QString call = escaped(base) + u'(' + arguments + u")$0"_s;

    CompletionItem result = item;
    result.insertText = call;
    result.isSnippet = true;
    // CompletionEdit::of prefers the text edit over insertText, so the call has to be in both.
    if (result.textEdit)
        result.textEdit->newText = call;
    return result;
}

std::optional<Parameters> callParameters(QStringView detail, QStringView label)
{
    // Looking for the label with its bracket passes over earlier brackets, such as those of
    // "(alias)". Only when the label is not found does the first "(" of the detail count.
    qsizetype at = detail.indexOf(label.toString() + u'(');
    if (at < 0)
        at = detail.indexOf(label.toString() + u'<');
    at = at >= 0 ? at + label.size() : detail.indexOf(u'(');
    if (at < 0)
        return std::nullopt;
    // Type parameters come before the list: in "max<T>(a: T)" this moves from the "<" to the "(".
    if (detail[at] == u'<') {
        const std::optional<qsizetype> typeClose = matchingClose(detail, at);
        if (!typeClose)
            return std::nullopt;
        at = *typeClose + 1;
    }
    if (at >= detail.size() || detail[at] != u'(')
        return std::nullopt;
    const std::optional<qsizetype> close = matchingClose(detail, at);
    if (!close)
        return std::nullopt;

    // The "=" of an arrow is no default, so "f: () => void" stays required. A "?" counts only
    // before the first colon, as in "b?: string".
    static const QRegularExpression defaultValue(uR"(=(?!>))"_s);
    static const QRegularExpression optional(uR"(^[^:]*\?)"_s);
    Parameters parameters;
    for (const QString& piece : splitTopLevel(detail.sliced(at + 1, *close - at - 1))) {
        const QString declaration = piece.trimmed();
        // "()" yields one empty piece, and a "this" entry declares the receiver's type and is not
        // passed as an argument.
        if (declaration.isEmpty() || declaration.startsWith(u"this:"_s) || declaration.startsWith(u"this "_s))
            continue;
        if (declaration.startsWith(u"..."_s) || found(defaultValue, declaration) || found(optional, declaration))
            parameters.more = true;
        else if (!parameters.more)
            parameters.names.append(parameterName(declaration));
    }
    return parameters;
}

// `open` has to be at an opening bracket, which brings the depth to 1. The closer met at depth 1
// is the match: in "(a, (b))" the one at 6 lowers the depth from 2 to 1 and the one at 7 is
// returned. A quote left open gives nothing.
std::optional<qsizetype> matchingClose(QStringView text, qsizetype open)
{
    int depth = 0;
    std::optional<QChar> quote;
    for (qsizetype at = open; at < text.size(); ++at) {
        const QChar unit = text[at];
        if (quote) {
            // The unit after a backslash is passed over, so an escaped quote does not end the
            // string.
            if (unit == u'\\')
                ++at;
            else if (unit == *quote)
                quote.reset();
        } else if (unit == u'"' || unit == u'\'' || unit == u'`') {
            quote = unit;
        } else if (isOpener(unit)) {
            ++depth;
        } else if (isCloser(text, at) && depth-- == 1) {
            return at;
        }
    }
    return std::nullopt;
}

// Pieces keep their spaces: "a: Map<K, V>, b" gives "a: Map<K, V>" and " b".
QStringList splitTopLevel(QStringView list)
{
    QStringList pieces;
    QString piece;
    int depth = 0;
    for (qsizetype at = 0; at < list.size(); ++at) {
        const QChar unit = list[at];
        if (isOpener(unit))
            ++depth;
        else if (isCloser(list, at))
            --depth;
        else if (unit == u',' && depth == 0) {
            pieces.append(piece);
            piece.clear();
            continue;
        }
        piece.append(unit);
    }
    pieces.append(piece);
    return pieces;
}

// The "$" form is tried first because a type may stand before it: "int $count" gives "$count",
// while "b: number" gives "b".
QString parameterName(QStringView declaration)
{
    static const QRegularExpression dollarName(uR"(\$[A-Za-z_][A-Za-z0-9_]*)"_s);
    const QRegularExpressionMatch match = dollarName.match(declaration);
    if (match.hasMatch())
        return match.captured();
    const auto end = std::find_if(declaration.begin(), declaration.end(),
                                  [](QChar unit) { return unit == u':' || unit == u'?' || unit == u'='; });
    return declaration.first(end - declaration.begin()).trimmed().toString();
}

} // namespace CallTemplate
