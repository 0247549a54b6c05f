#pragma once

#include "code/workspace/line_selection.h"
#include "text/syntax_issue.h"

#include <QList>
#include <QString>

#include <optional>

class Project;
class ProjectTask;

// What a coding agent in a checkout is told with every prompt: the text of the
// checkout's active file, which the agent's prompt hook reads.
namespace AgentSignal {

// Where the files that agents read live: the data folder, or under the test
// host one private temporary folder for the whole run.
QString filesFolder();

// "active" in the files folder, made with mode 0700 and narrowed to it when it
// was wider.
QString activeFolder();

// The checkout's active file: the hex of the first 8 bytes of the SHA-256 of
// the checkout's cleaned path, with ".txt".
QString activeFilePath(const QString& checkout);

// Replaces the checkout's active file with `text` on the thread pool, mode
// 0600, so the interface thread never waits for the disk. Writes run one at a
// time in the order asked; a file still waiting gets only its latest text.
// Failures are left for the next write.
void writeActiveFile(const QString& text, const QString& checkout);
// Some active file is still being written or waits to be.
bool isWritingActiveFiles();

// The lines that tell the agent which file the user has open, what is selected
// and what is wrong in it. The selected text is quoted only when `quote`
// allows it (the file is not ignored by git) and it is at most 4000
// characters long.
enum class Quote { allowed, withheld };
QString openFileContext(const QString& path, const QString& checkoutLabel, const std::optional<QString>& baseLabel,
                        const std::optional<LineSelection>& selection, const QList<SyntaxIssue>& issues,
                        SyntaxIssue::Source source, Quote quote);

// The lines that tell the agent which project the checkout belongs to, and
// the task of its branch with how to work on it; without a task, off the
// default branch, how pull requests come back to the person.
QString projectContext(const Project& project, const ProjectTask* task, const std::optional<QString>& branch);

} // namespace AgentSignal
