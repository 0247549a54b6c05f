#include "lsp/symbol_outline.h"

#include "text/syntax.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QSet<QString>& outlineFunctionKeywords()
{
    static const QSet<QString> words{u"func"_s, u"function"_s, u"def"_s, u"fn"_s, u"fun"_s};
    return words;
}

QList<qsizetype> outlineLineStarts(QStringView text)
{
    QList<qsizetype> starts{0};
    for (qsizetype at = text.indexOf(u'\n'); at >= 0; at = text.indexOf(u'\n', at + 1))
        starts.append(at + 1);
    return starts;
}

bool isNameUnit(QChar unit)
{
    return !unit.isSurrogate() && (unit.isLetterOrNumber() || unit.isMark() || unit == u'_' || unit == u'$');
}

bool startsName(QChar unit)
{
    return !unit.isSurrogate() && (unit.isLetter() || unit.isMark() || unit == u'_');
}

SymbolOutline::Symbol outlineSymbol(QString name, SyntaxKind kind, qsizetype location, qsizetype length,
                                    const QList<qsizetype>& starts)
{
    const qsizetype line = SymbolOutline::lineIndex(location, starts);
    return {std::move(name), kind, int(line + 1), {location - starts[line], length}};
}

} // namespace

QString SymbolOutline::Symbol::id() const
{
    return QString::number(line) + u':' + QString::number(range.location);
}

SymbolOutline::Listed SymbolOutline::Listed::of(QList<Symbol> symbols)
{
    const qsizetype more = std::max<qsizetype>(symbols.size() - limit, 0);
    if (more > 0)
        symbols.resize(limit);
    return {std::move(symbols), more};
}

const QSet<QString>& SymbolOutline::typeKeywords()
{
    static const QSet<QString> words{u"class"_s, u"struct"_s,    u"enum"_s,      u"protocol"_s, u"extension"_s,
                                     u"actor"_s, u"typealias"_s, u"interface"_s, u"type"_s,     u"trait"_s,
                                     u"impl"_s,  u"module"_s,    u"namespace"_s, u"record"_s};
    return words;
}

const QSet<QString>& SymbolOutline::declarationKeywords()
{
    static const QSet<QString> words = typeKeywords() | outlineFunctionKeywords();
    return words;
}

qsizetype SymbolOutline::lineIndex(qsizetype offset, const QList<qsizetype>& starts)
{
    if (starts.size() < 2)
        return 0;
    return std::max<qsizetype>(std::upper_bound(starts.cbegin(), starts.cend(), offset) - starts.cbegin() - 1, 0);
}

QList<SymbolOutline::Symbol> buildSymbolOutline(const QString& text, const SyntaxLanguage& language)
{
    const QList<Syntax::Token> tokens = Syntax::tokenize(text, language);
    const QList<qsizetype> starts = outlineLineStarts(text);
    QList<SymbolOutline::Symbol> symbols;
    if (language.isMarkdown) {
        for (const Syntax::Token& token : tokens) {
            if (token.kind != SyntaxKind::keyword || token.range.length == 0 || text.at(token.range.location) != u'#')
                continue;
            QStringView line = QStringView(text).sliced(token.range.location, token.range.length);
            while (!line.isEmpty() && (line.front() == u'#' || line.front() == u' '))
                line = line.sliced(1);
            symbols.append(
                outlineSymbol(line.toString(), SyntaxKind::keyword, token.range.location, token.range.length, starts));
        }
        return symbols;
    }
    for (const Syntax::Token& token : tokens) {
        if (token.kind != SyntaxKind::keyword)
            continue;
        const QString word = text.sliced(token.range.location, token.range.length);
        if (!SymbolOutline::declarationKeywords().contains(word))
            continue;
        qsizetype at = token.range.end();
        while (at < text.size() && (text.at(at) == u' ' || text.at(at) == u'\t'))
            ++at;
        if (at == token.range.end() || at >= text.size() || !startsName(text.at(at)))
            continue;
        qsizetype end = at;
        while (end < text.size() && isNameUnit(text.at(end)))
            ++end;
        const SyntaxKind kind = outlineFunctionKeywords().contains(word) ? SyntaxKind::function : SyntaxKind::type;
        symbols.append(outlineSymbol(text.sliced(at, end - at), kind, at, end - at, starts));
    }
    return symbols;
}
