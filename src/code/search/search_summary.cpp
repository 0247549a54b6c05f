#include "code/search/search_summary.h"

#include "code/search/code_search.h"
#include "git/working_tree_scanner.h"

#include <QLocale>

#include <algorithm>

namespace {

QString counted(int count, const QString& one, const QString& many)
{
    return count == 1 ? QStringLiteral("1 ") + one : QLocale().toString(count) + u' ' + many;
}

QString files(const CodeSearch& search)
{
    const qsizetype count = search.results().size();
    return count == 1 ? QStringLiteral("1 file") : QString::number(count) + QStringLiteral(" files");
}

bool hasMoreThanSpaces(const QString& text)
{
    return std::ranges::any_of(text, [](QChar unit) { return unit != u' ' && unit != u'\t'; });
}

// Said when git gave no list of the checkout's files, so the search read only
// those of a scan cut short at its limit.
QString partialNote(const CodeSearch& search)
{
    if (!search.partial())
        return {};
    return QStringLiteral(" — only the first ") + QLocale().toString(WorkingTreeScanner::fileLimit) +
           QStringLiteral(" files were searched.");
}

} // namespace

QString SearchSummary::summary(const CodeSearch& search)
{
    if (search.problem())
        return *search.problem();
    if (search.options().query.isEmpty())
        return QStringLiteral("Every file git would see, as it is now.");
    if (search.isSearching() && search.results().isEmpty())
        return QStringLiteral("Searching…");
    if (search.matchCount() < 1)
        return search.partial() ? QStringLiteral("No results") + partialNote(search) : QStringLiteral("No results.");
    QString text = counted(search.matchCount(), QStringLiteral("result"), QStringLiteral("results")) +
                   QStringLiteral(" in ") + files(search);
    if (search.truncated())
        text += QStringLiteral(" — the first ") + QLocale().toString(CodeSearch::totalLimit) + QStringLiteral(" only");
    return text + partialNote(search);
}

QString SearchSummary::confirmTitle(const CodeSearch& search)
{
    const QString what =
        search.replacement().isEmpty() ? QStringLiteral("nothing") : u'“' + search.replacement() + u'”';
    return QStringLiteral("Replace ") +
           counted(search.matchCount(), QStringLiteral("match"), QStringLiteral("matches")) + QStringLiteral(" in ") +
           files(search) + QStringLiteral(" with ") + what + u'?';
}

bool SearchSummary::canReplaceAll(const CodeSearch& search)
{
    return search.matchCount() > 0 && !search.problem() && !search.isSearching();
}

bool SearchSummary::filtersActive(const CodeSearch& search)
{
    return hasMoreThanSpaces(search.options().include) || hasMoreThanSpaces(search.options().exclude);
}
