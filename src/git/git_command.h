#pragma once

#include "git/git_error.h"
#include "text/tools.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <expected>
#include <optional>

// The one way this code runs the git command line. Every run starts the same:
// the repository's hooks and file-system monitor switched off (a repository's
// own config must not make opening it run a program), paths taken as names and
// never as patterns, no terminal prompt and no editor, and none of the
// inherited settings that would point git at another repository, index or
// trace file. Each run is bounded by its caller's time limit.
namespace GitCommand {

// How to run git. Built with designated initializers:
//   GitCommand::run({.arguments = {u"status"_s}, .folder = checkout, .limit = 20s});
struct Options {
    // After the fixed start; passed one by one as they are.
    QStringList arguments;
    // Given to git with "-C"; empty: none.
    QString folder;
    std::chrono::milliseconds limit{};
    // The environment to start from instead of this process's own.
    std::optional<Tools::Environment> environment;
    // The git program; empty: the one `locate` finds.
    QString program;
    // Asked to stop, git is stopped with what it started.
    std::stop_token stop;
    // How git's standard output is decoded.
    Tools::RunOptions::Decoding decoding = Tools::RunOptions::Decoding::utf8;
    // Written to git's standard input, which is then closed.
    QByteArray input;
};

// A run condensed for the user: success, or one short message.
struct Result {
    bool succeeded = false;
    // Absent on success; on failure the text to show, when there is one.
    std::optional<QString> message;

    friend bool operator==(const Result&, const Result&) = default;

    static Result success() { return {.succeeded = true}; }
    static Result failure(QString text) { return {.succeeded = false, .message = std::move(text)}; }
};

// The git program, or nothing when it can't be found.
std::optional<QString> locate();

// The sentence shown when git can't be found, followed by `ending`.
QString missingMessage(const QString& ending);

// Runs git and waits for it to end, whatever its exit status. Fails when git
// can't be found or started, ran out of time, or wrote too much. Blocks: call
// it off the interface thread.
std::expected<Tools::Output, GitError> run(const Options& options);

// Success for exit status 0, otherwise the last few meaningful lines git wrote.
Result result(const std::expected<Tools::Output, GitError>& output);

} // namespace GitCommand
