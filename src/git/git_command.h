#pragma once

#include "text/tools.h"

#include <QString>
#include <QStringList>

#include <optional>

// The one way source control and the checkout views run the git command line:
// never waiting on a terminal prompt or an editor, pointed at the checkout with
// "-C", and bounded by the caller's time limit.
namespace GitCommand {

// A run condensed for the user: success, or one short message.
struct Result {
    bool succeeded = false;
    // Absent on success; on failure the text to show, when there is one.
    std::optional<QString> message;

    friend bool operator==(const Result&, const Result&) = default;

    static Result success() { return {.succeeded = true}; }
    static Result failure(QString text) { return {.succeeded = false, .message = std::move(text)}; }
};

// Runs git with `arguments` (without the program name) in `checkout` and waits
// for it for at most `limitSeconds`. Nothing when the run timed out. A missing
// git or a failed launch gives an output carrying the reason on standard error.
// Blocks: call it off the interface thread.
std::optional<Tools::Output> run(const QStringList& arguments, const QString& checkout, double limitSeconds);

// Success for exit status 0, otherwise the last few meaningful lines git wrote.
Result result(const std::optional<Tools::Output>& output);

} // namespace GitCommand
