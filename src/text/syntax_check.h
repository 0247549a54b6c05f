#pragma once

#include "text/syntax_check_result.h"
#include "text/syntax_issue.h"
#include "text/tools.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <chrono>
#include <expected>
#include <functional>
#include <optional>

// The steps that the syntax checks share: finding their tool, feeding it the
// text, giving it a scratch copy of the text, and reading issues out of what
// it prints. Each blocks while its tool runs; call them off the interface
// thread.
namespace SyntaxCheck {

// How long any checking tool may run.
inline constexpr std::chrono::milliseconds limit = std::chrono::seconds(8);

// The ending of the missing-tool sentence for checks that have none of their own.
inline constexpr QStringView anyFileEnding = u", so this file isn't checked.";

// The time-out sentence of checks that do not name themselves.
inline constexpr QStringView didNotFinish = u"The check didn't finish.";

// The executable of `command`, or the result that says `tool` is missing,
// finished by `ending`.
std::expected<QString, SyntaxCheckResult> locate(const QString& command, const QString& tool, QStringView ending);

// What a check finds in the output of a run that ended.
using Reader = std::function<QList<SyntaxIssue>(const Tools::Output&)>;

// Every tool of a check runs in a fresh private scratch folder of its own (see
// ScratchFolder), never in the shared temporary folder, under `limit`; too
// much output gives the runner's own sentence as `unavailable`.

// Runs `command` with `text` on its standard input and reads its output with
// `read`. A missing tool, a run past the limit and a tool that cannot start
// each give their `unavailable` sentence; the command's own name stands for
// the tool in them.
SyntaxCheckResult stdinRun(const QString& command, const QStringList& arguments, const QString& text,
                           const Reader& read);

// Runs the located `executable` for a check that reports no start failure of
// its own: a run past the limit gives the result `unfinished`; a tool that
// cannot start gives an output with status -1 and the system's description
// of the failure as standard error, which no reader takes for a finding. The
// limit and folder of `options` are set here.
std::expected<Tools::Output, SyntaxCheckResult> ownRun(const QString& executable, Tools::RunOptions options,
                                                       QStringView unfinished);

// Writes `text` as `fileName` into a fresh scratch folder, hands the copy's
// path to `body` and removes the folder again, whatever `body` gives.
SyntaxCheckResult withScratchCopy(const QString& text, const QString& fileName,
                                  const std::function<SyntaxCheckResult(const QString& copy)>& body);

// Which capture groups of a pattern hold what, counted from 1.
struct Groups {
    int line = 1;
    std::optional<int> column;
    int message = 2;
};

// One error issue per non-empty line of `output` that `pattern` matches, in
// order. A line group that is empty or not a whole number gives line 1; a
// column group that is not a whole number gives no column.
QList<SyntaxIssue> readLines(const QString& output, const QString& pattern, const Groups& groups);

// The issue described by one match's captured texts, read as `readLines` does.
SyntaxIssue issueFrom(const QStringList& captures, const Groups& groups);

// The texts of the capture groups of the first match of `pattern` in `text`
// (anchors match at line starts and ends), empty for a group that took no
// part; nothing without a match.
std::optional<QStringList> firstMatch(const QString& text, const QString& pattern);

// The issues of a tool that prints them as a JSON array of objects with an
// integer "line", an optional integer "column" and a text "message". Objects
// without those are skipped; anything but an array gives no issues.
QList<SyntaxIssue> readJsonIssues(const QString& output);

// `text` as a whole decimal number of ASCII digits that fits an int.
std::optional<int> wholeNumber(QStringView text);

} // namespace SyntaxCheck
