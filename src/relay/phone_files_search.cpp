// Searching the files of a checkout for the phone, with the Code tab's
// patterns and previews.

#include "relay/phone_files.h"

#include "relay/phone_path.h"

#include "code/search/text_search.h"
#include "platform/background_work.h"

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

LinkError searchRefusal(TextSearch::Failure failure)
{
    return LinkError(LinkError::Kind::refused, TextSearch::message(failure));
}

// The pool's part of a search: reads only the paths, the folder and the
// pattern it is handed, one file at a time.
std::expected<SearchResults, LinkError> searchFiles(const QString& checkout, const QStringList& paths,
                                                    const TextSearch::Pattern& pattern)
{
    SearchResults results;
    for (const QString& path : paths) {
        const std::optional<QString> text = searchedText(checkout, path);
        if (!text)
            continue;
        const auto matches =
            TextSearch::findMatches(*text, pattern, int(std::min(phoneFileHits, phoneTotalHits - results.matchCount)));
        if (!matches)
            return std::unexpected(searchRefusal(matches.error()));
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

} // namespace

void PhoneFiles::search(const Checkout& checkout, const SearchRequest& request, const Answered<SearchResults>& done)
{
    if (request.query.isEmpty())
        return done(SearchResults{});
    const auto pattern = TextSearch::makePattern(
        {.query = request.query, .matchCase = request.matchCase, .wholeWord = request.wholeWord, .regex = request.regex});
    if (!pattern)
        return done(std::unexpected(searchRefusal(pattern.error())));
    listing(checkout, {}, [this, checkout = checkout.id, pattern = *pattern, done](
                              std::expected<const Listing*, LinkError> files) {
        if (!files)
            return done(std::unexpected(files.error()));
        QStringList paths;
        for (const CodeFile& file : **files)
            if (file.status != FileStatus::deleted && file.status != FileStatus::ignored)
                paths.append(file.path);
        std::ranges::sort(paths);
        runInBackground(
            this, [checkout, paths, pattern] { return searchFiles(checkout, paths, pattern); }, done,
            PoolPriority::userInitiated);
    });
}

} // namespace MacLink
