#pragma once

#include <QString>
#include <QStringView>

// Branch names arrive from agents, links and pull requests and end up on git's
// command line, so each is checked against git's own rules for a branch name
// before any git runs with it.
namespace GitRefName {

// Whether `name` is a name git accepts for a branch: not empty, not "HEAD" or
// "@", no leading "-", no component that starts with "." or ends with ".lock",
// no "..", "//" or "@{", no leading or trailing "/", no trailing ".", and none
// of control characters, space, "~^:?*[\".
bool isValidBranch(QStringView name);

// The reason given for a refused name; it completes the caller's sentence.
QString invalidBranchReason();

} // namespace GitRefName
