/*
 * Runs outside checking tools and turns what they print into syntax issues. stdinRun goes the
 * whole way: it locates the command, runs it through runChecker and hands the output to the
 * caller's reader, while ownRun covers the run alone for a caller that already holds an
 * executable. On the reading side, readLines and firstMatch compile a pattern, find a match and
 * list its groups, and issueFrom turns such a list into an issue. Failures travel as return
 * values: an empty optional, an unavailable result or an empty list. The functions keep no state
 * between calls.
 */
#include "text/syntax_check.h"

#include "platform/icu_bridge.h"
#include "platform/json_reader.h"
#include "text/scratch_folder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <unicode/regex.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

namespace SyntaxCheck {

namespace {

// Compiled with anchors at line starts and ends; nothing when the pattern
// does not compile, which the readers treat as matching nothing.
std::unique_ptr<icu::RegexMatcher> matcherOfPattern(const QString& pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    auto matcher = std::make_unique<icu::RegexMatcher>(toIcu(pattern), UREGEX_MULTILINE, status);
    // ICU reports a bad pattern through the status and still hands back an object, so the status
    // has to be tested before the matcher is used.
    if (U_FAILURE(status))
        return nullptr;
    return matcher;
}

// The captured texts of the matcher's current match, groups 1 onwards.
QStringList captures(icu::RegexMatcher& matcher)
{
    QStringList texts;
    // Group 0, the whole match, is left out, so group 1 lands at index 0 of the list.
    for (int32_t group = 1; group <= matcher.groupCount(); ++group) {
        // The status starts fresh for each group, because ICU calls do nothing when handed a
        // failed one: a single bad group would blank those after it.
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeString text = matcher.group(group, status);
        // A group that can't be read still adds an empty string, or later groups would move to the
        // wrong index.
        texts.append(U_SUCCESS(status) ? fromIcu(text) : QString());
    }
    return texts;
}

// Runs a check's tool under the checks' limit, in a fresh private folder of
// its own: a tool that looks in its working folder for code or settings (a
// Python "-c" program imports from it) finds nothing there.
std::expected<Tools::Output, Tools::RunError> runChecker(const QString& executable, Tools::RunOptions options)
{
    // Held by this frame until Tools::run has returned, so the folder lasts as long as the tool
    // needs it.
    const auto scratch = ScratchFolder::create();
    if (!scratch)
        return std::unexpected(
            Tools::RunError(Tools::RunError::Kind::failedToStart, executable,
                            QStringLiteral("its private working folder couldn't be made: ") + scratch.error()));
    // Folder and limit are set last and overwrite whatever the caller put in the options.
    options.folder = scratch->path();
    options.limit = limit;
    return Tools::run(executable, options);
}

// Accepts a name only if joining it to a folder path stays within that folder: "a/b.swift" and
// ".." are refused, while "a..b" passes because only the whole name is compared with the dots.
bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(QChar(0));
}

} // namespace

std::expected<QString, SyntaxCheckResult> locate(const QString& command, const QString& tool, QStringView ending)
{
    if (auto executable = Tools::locate(command, QDateTime::currentDateTimeUtc()))
        return *executable;
    return std::unexpected(SyntaxCheckResult::unavailable(Tools::missingToolMessage(tool, ending.toString())));
}

SyntaxCheckResult stdinRun(const QString& command, const QStringList& arguments, const QString& text,
                           const Reader& read)
{
    const auto executable = locate(command, command, anyFileEnding);
    if (!executable)
        return executable.error();
    const auto output = runChecker(*executable, {.arguments = arguments, .input = text.toUtf8()});
    // A run that ended goes to the reader whatever its exit status, so a tool that exits non-zero
    // because it found errors is still read.
    if (output)
        return SyntaxCheckResult::issues(read(*output));
    switch (output.error().kind()) {
    case Tools::RunError::Kind::timedOut:
    case Tools::RunError::Kind::stopped:
        return SyntaxCheckResult::unavailable(didNotFinish.toString());
    case Tools::RunError::Kind::failedToStart:
        return SyntaxCheckResult::unavailable(
            command + QStringLiteral(" is installed but won't run on this computer — ") + output.error().description());
    case Tools::RunError::Kind::outputTooLarge:
        return SyntaxCheckResult::unavailable(output.error().message());
    }
    // The switch returns for each kind it names; this covers a value outside them, since the
    // function must return something on that path too.
    return SyntaxCheckResult::unavailable(didNotFinish.toString());
}

std::expected<Tools::Output, SyntaxCheckResult> ownRun(const QString& executable, Tools::RunOptions options,
                                                       QStringView unfinished)
{
    auto output = runChecker(executable, std::move(options));
    if (output)
        return *std::move(output);
    switch (output.error().kind()) {
    case Tools::RunError::Kind::timedOut:
    case Tools::RunError::Kind::stopped:
        return std::unexpected(SyntaxCheckResult::unavailable(unfinished.toString()));
    case Tools::RunError::Kind::failedToStart:
        // This is the success side of the return type, so a caller that must tell a failed start
        // from a finished run has to look at the status.
        return Tools::Output{.stderr = output.error().description(), .status = -1};
    case Tools::RunError::Kind::outputTooLarge:
        return std::unexpected(SyntaxCheckResult::unavailable(output.error().message()));
    }
    return std::unexpected(SyntaxCheckResult::unavailable(unfinished.toString()));
}

SyntaxCheckResult withScratchCopy(const QString& text, const QString& fileName,
                                  const std::function<SyntaxCheckResult(const QString& copy)>& body)
{
    const auto failed = SyntaxCheckResult::unavailable(QStringLiteral("Couldn't make a scratch copy to check."));
    if (!isPlainFileName(fileName))
        return failed;
    const auto folder = ScratchFolder::create();
    if (!folder)
        return failed;
    // The folder belongs to this frame, so body must be done with the path when it returns.
    const QString copy = folder->path() + u'/' + fileName;
    QFile file(copy);
    const QByteArray bytes = text.toUtf8();
    // NewOnly makes the open fail if the file already exists. The write is compared in bytes, not
    // characters ("é" is one UTF-16 unit but two bytes), and a short write counts as failed.
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.write(bytes) == bytes.size();
    // QFile buffers writes, so the file is closed before body can start a tool that reads it.
    file.close();
    return written ? body(copy) : failed;
}

SyntaxIssue issueFrom(const QStringList& captures, const Groups& groups)
{
    // Groups count from 1 and the list from 0: group 2 reads index 1. An index outside the list
    // gives an empty string.
    const auto captured = [&](int group) { return captures.value(group - 1); };
    SyntaxIssue issue;
    issue.line = wholeNumber(captured(groups.line)).value_or(1);
    if (groups.column)
        issue.column = wholeNumber(captured(*groups.column));
    issue.message = captured(groups.message);
    return issue;
}

QList<SyntaxIssue> readLines(const QString& output, const QString& pattern, const Groups& groups)
{
    const auto matcher = matcherOfPattern(pattern);
    if (!matcher)
        return {};
    QList<SyntaxIssue> issues;
    // Each line is searched on its own, so a match can't span lines and a line gives at most one
    // issue.
    for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
        // The matcher refers to this string instead of copying it, so it must stay alive and
        // unchanged until the captures are read.
        const icu::UnicodeString source = toIcu(line);
        matcher->reset(source);
        UErrorCode status = U_ZERO_ERROR;
        if (matcher->find(status) && U_SUCCESS(status))
            issues.append(issueFrom(captures(*matcher), groups));
    }
    return issues;
}

std::optional<QStringList> firstMatch(const QString& text, const QString& pattern)
{
    const auto matcher = matcherOfPattern(pattern);
    if (!matcher)
        return std::nullopt;
    const icu::UnicodeString source = toIcu(text);
    matcher->reset(source);
    UErrorCode status = U_ZERO_ERROR;
    // A search that ICU breaks off with an error counts as no match.
    if (!matcher->find(status) || U_FAILURE(status))
        return std::nullopt;
    return captures(*matcher);
}

QList<SyntaxIssue> readJsonIssues(const QString& output)
{
    const auto integer = [](const QJsonValue& value) -> std::optional<int> {
        const double number = value.toDouble(std::nan(""));
        // 3.0 gives 3, while 3.5 and 1e10 give nothing. The range test has to come before the
        // cast, because converting a double that doesn't fit an int is undefined.
        if (!value.isDouble() || std::trunc(number) != number || number < std::numeric_limits<int>::min() ||
            number > std::numeric_limits<int>::max())
            return std::nullopt;
        return int(number);
    };
    // Failed parsing becomes a null value, whose array is empty, so it ends in no issues without a
    // branch of its own.
    const QJsonArray entries =
        JsonReader::read(output.toUtf8(), {.top = JsonReader::Top::Array}).value_or(QJsonValue()).toArray();
    // One entry that isn't an object discards the whole list, unlike an object with a missing line
    // or message, which is skipped alone.
    if (!std::all_of(entries.begin(), entries.end(), [](const QJsonValue& entry) { return entry.isObject(); }))
        return {};
    QList<SyntaxIssue> issues;
    for (const QJsonValue& entry : entries) {
        const QJsonObject object = entry.toObject();
        const auto line = integer(object.value(u"line"));
        const QJsonValue message = object.value(u"message");
        if (!line || !message.isString())
            continue;
        SyntaxIssue issue;
        issue.line = *line;
        // A missing or fractional column leaves the field empty and keeps the issue.
        issue.column = integer(object.value(u"column"));
        issue.message = message.toString();
        issues.append(issue);
    }
    return issues;
}

std::optional<int> wholeNumber(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    long long value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        // Tested after each digit, so the value never grows past about ten times the int maximum
        // and the long long can't overflow: "2147483647" passes, "2147483648" stops at its last
        // digit.
        if (value > std::numeric_limits<int>::max())
            return std::nullopt;
    }
    return int(value);
}

} // namespace SyntaxCheck
