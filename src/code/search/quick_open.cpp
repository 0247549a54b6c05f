#include "code/search/quick_open.h"

#include "code/search/blanks.h"
#include "text/fuzzy_score.h"

#include <QSet>

#include <algorithm>

QuickOpen::QuickOpen(Files files, Outline outline) : m_files(std::move(files)), m_outlineOf(std::move(outline))
{
    m_fileRows = fileMatches(m_query, m_files);
}

void QuickOpen::setQuery(const QString& query)
{
    m_query = query;
    m_selected = 0;
    if (!isSymbolMode()) {
        m_fileRows = fileMatches(m_query, m_files);
        m_symbolRows.clear();
        return;
    }
    if (!m_outline)
        m_outline = m_outlineOf ? m_outlineOf() : std::nullopt;
    m_fileRows.clear();
    m_symbolRows = symbolMatches(QStringView(m_query).sliced(1), m_outline->value_or(QList<SymbolOutline::Symbol>()));
}

void QuickOpen::setFiles(Files files)
{
    m_files = std::move(files);
    if (!isSymbolMode())
        setQuery(m_query);
}

void QuickOpen::replaceOutline(SymbolOutline::Listed outline)
{
    m_moreSymbols = outline.more;
    m_outline = std::optional(std::move(outline.kept));
    if (isSymbolMode())
        m_symbolRows = symbolMatches(QStringView(m_query).sliced(1), **m_outline);
}

QString QuickOpen::emptyText() const
{
    if (!isSymbolMode())
        return m_files.scanned ? QStringLiteral("No file matches.") : QStringLiteral("Reading the checkout…");
    if (!m_outline || !*m_outline)
        return QStringLiteral("Open a file to list what it declares.");
    return (*m_outline)->isEmpty() ? QStringLiteral("Nothing declared here that Tavrin can see.")
                                   : QStringLiteral("No symbol matches.");
}

void QuickOpen::selectNext()
{
    m_selected = int(std::min<qsizetype>(m_selected + 1, std::max<qsizetype>(rowCount() - 1, 0)));
}

void QuickOpen::selectPrevious()
{
    m_selected = std::max(m_selected - 1, 0);
}

std::optional<QuickOpen::Choice> QuickOpen::choice() const
{
    if (m_selected < 0 || m_selected >= rowCount())
        return std::nullopt;
    if (isSymbolMode())
        return Choice{.symbol = m_symbolRows[m_selected]};
    return Choice{.path = m_fileRows[m_selected]};
}

QStringList QuickOpen::fileMatches(const QString& query, const Files& files)
{
    const QStringList none;
    const QStringList& scanned = files.scanned ? *files.scanned : none;
    if (!Blanks::trimmed(query).isEmpty())
        return fuzzyRank(query, scanned, rowLimit);
    QStringList recent;
    QSet<QString> listed;
    for (const QStringList* source : {&files.tabs, &files.changed, &scanned}) {
        for (const QString& path : *source) {
            if (recent.size() == rowLimit)
                return recent;
            if (!listed.contains(path)) {
                listed.insert(path);
                recent.append(path);
            }
        }
    }
    return recent;
}

QList<SymbolOutline::Symbol> QuickOpen::symbolMatches(QStringView query, const QList<SymbolOutline::Symbol>& outline)
{
    if (Blanks::trimmed(query).isEmpty())
        return outline;
    QList<std::pair<int, SymbolOutline::Symbol>> scored;
    for (const SymbolOutline::Symbol& symbol : outline) {
        if (const std::optional<int> score = fuzzyPathScore(query, symbol.name))
            scored.append({*score, symbol});
    }
    std::ranges::stable_sort(scored, [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<SymbolOutline::Symbol> matches;
    for (auto& each : scored)
        matches.append(std::move(each.second));
    return matches;
}
