#pragma once

#include "model/branch_prefix.h"

#include <QString>

#include <functional>
#include <optional>

// The name of a handed-over task's branch: the one Claude Code proposes for
// the task, else one made from its title, with the task's issue number and the
// user's prefix in front.
namespace BranchNaming {

// The last line of a reply that holds something, stripped of quotes and made
// a branch slug; none unless that is 2 to 6 words and at most 48 characters.
std::optional<QString> cleanReply(const QString& reply);
// The title as a slug of at most its first five words, the little words
// left out unless nothing else is left.
QString titleSlug(const QString& title);
// The issue number (the reference without "#" or "!" at its ends) and the
// name joined by "-", with the prefix in front; empty stays empty.
QString compose(const QString& name, const std::optional<QString>& issue, BranchPrefix branchPrefix);
// Asks the Claude Code command line for a name (at most 20 seconds, off the
// interface thread: it blocks). Its raw output, none when it is missing,
// failed or was too slow, and at once under the test host.
std::optional<QString> askAgent(const QString& task);
// The branch name from a reply that may be none.
QString fromReply(const std::optional<QString>& reply, const QString& title, const std::optional<QString>& issue,
                  BranchPrefix prefix);

// Names the branch off the interface thread and gives the name to `done` on
// it; the app's way to name a task's branch.
void name(const QString& title, const std::optional<QString>& issue, BranchPrefix branchPrefix,
          std::function<void(const QString& name)> done);

} // namespace BranchNaming
