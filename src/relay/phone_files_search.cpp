// Searching the files of a checkout for the phone, with the Code tab's
// patterns and previews.

#include "relay/phone_files.h"

#include "relay/phone_path.h"

#include "code/search/text_search.h"

#include <QStringDecoder>

#include <algorithm>

namespace MacLink {

namespace {

constexpr qsizetype phoneFileHits = 30;
constexpr qsizetype phoneTotalHits = 400;
// Files this large or larger are not searched.
constexpr qint64 phoneSearchedSize = 2'000'000;

// The file's text with every line break made "\n", or none for a file that
// is too large, is no text, is not UTF-8 or cannot be reached.
std::optional<QString> searchedText(const QString& checkout, const QString& path)
{
    const auto place = PhonePath::reachItem(path, checkout, FileActions::Missing::refuse);
    if (!place)
        return std::nullopt;
    const auto bytes = PhonePath::read(*place, phoneSearchedSize - 1);
    if (!bytes || !*bytes || (*bytes)->first(std::min<qsizetype>((*bytes)->size(), 8000)).contains('\0'))
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(**bytes);
    if (utf8.hasError())
        return std::nullopt;
    // Line numbers count every break a phone's text view breaks at.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QChar lineBreak : {QChar(u'\r'), QChar(0x2028), QChar(0x2029)})
        text.replace(lineBreak, u'\n');
    return text;
}

} // namespace

std::expected<SearchResults, LinkError> PhoneFiles::search(const Checkout& checkout, const SearchRequest& request)
{
    const auto refused = [](TextSearch::Failure failure) {
        return std::unexpected(LinkError(LinkError::Kind::refused, TextSearch::message(failure)));
    };
    SearchResults results;
    if (request.query.isEmpty())
        return results;
    const auto pattern = TextSearch::makePattern(
        {.query = request.query, .matchCase = request.matchCase, .wholeWord = request.wholeWord, .regex = request.regex});
    if (!pattern)
        return refused(pattern.error());
    const auto files = listing(checkout);
    if (!files)
        return std::unexpected(files.error());
    QStringList paths;
    for (const CodeFile& file : **files)
        if (file.status != FileStatus::deleted && file.status != FileStatus::ignored)
            paths.append(file.path);
    std::ranges::sort(paths);
    for (const QString& path : std::as_const(paths)) {
        const std::optional<QString> text = searchedText(checkout.id, path);
        if (!text)
            continue;
        const auto matches =
            TextSearch::findMatches(*text, *pattern, int(std::min(phoneFileHits, phoneTotalHits - results.matchCount)));
        if (!matches)
            return refused(matches.error());
        if (matches->isEmpty())
            continue;
        SearchResults::File found{.path = path};
        for (const SearchMatch& match : *matches)
            found.hits.append({.line = match.line,
                               .preview = match.preview,
                               .start = match.previewRange.location,
                               .length = match.previewRange.length});
        results.matchCount += found.hits.size();
        results.files.append(std::move(found));
        if (results.matchCount >= phoneTotalHits) {
            results.truncated = true;
            break;
        }
    }
    return results;
}

} // namespace MacLink
