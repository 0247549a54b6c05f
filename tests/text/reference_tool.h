#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The outside programs the line diff and the merge are checked against:
// GNU diff and git, run as child processes on files in a scratch folder.
namespace ReferenceTool {

struct Run {
    QByteArray output;
    int status = 0;
};

// Runs the program found on PATH in `folder`, with git kept away from the
// user's and the system's configuration. Nothing when the program is missing
// or does not finish.
std::optional<Run> run(const QString& program, const QStringList& arguments, const QString& folder);

// Writes the text as UTF-8 into `folder` and gives the file's path.
QString write(const QString& folder, const QString& name, const QString& text);

} // namespace ReferenceTool
