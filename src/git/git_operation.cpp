/*
 * Finds out which unfinished operation a checkout is in by probing for marker files in its git
 * directory, without starting git. `current` tries the markers in a fixed order and the first one
 * present decides the answer. A rebase or merge then gets a detail text, read through
 * `readMarker`; the other kinds carry none. Nothing is remembered between calls, so each one reads
 * the disk afresh.
 */
#include "git/git_operation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool exists(const QString& gitDir, const QString& name)
{
    return QFileInfo::exists(QDir(gitDir).filePath(name));
}

std::optional<QString> firstMarker(const QString& folder, std::initializer_list<const char*> names,
                                   const QString& gitDir)
{
    // A file that opens but is empty still counts as found and ends the search; only an unreadable
    // one passes the turn to the next name.
    for (const char* name : names) {
        if (auto text = GitOperation::readMarker(folder + u'/' + QLatin1StringView(name), gitDir))
            return text;
    }
    return std::nullopt;
}

GitOperation rebase(const QString& folder, const QString& gitDir)
{
    // The file holds a full ref, so "refs/heads/topic" becomes "topic". When it can't be read, the
    // detail starts out empty and may still get the step.
    QString detail = GitOperation::readMarker(folder + QStringLiteral("/head-name"), gitDir)
                         .value_or(QString())
                         .remove(QStringLiteral("refs/heads/"));
    // The interactive backend counts in msgnum/end, the apply backend in next/last.
    const auto step = firstMarker(folder, {"msgnum", "next"}, gitDir);
    const auto total = firstMarker(folder, {"end", "last"}, gitDir);
    // One number without the other is left out. Branch "topic" with 2 and 5 gives "topic, step 2
    // of 5"; without a branch it is "step 2 of 5".
    if (step && total)
        detail += (detail.isEmpty() ? QStringLiteral("step ") : QStringLiteral(", step ")) + *step +
                  QStringLiteral(" of ") + *total;
    return {GitOperation::Kind::rebase, detail.isEmpty() ? std::nullopt : std::optional(detail)};
}

std::optional<QString> mergeSubject(const QString& gitDir)
{
    const auto message = GitOperation::readMarker(QStringLiteral("MERGE_MSG"), gitDir);
    if (!message)
        return std::nullopt;
    const auto lines = QStringView(*message).split(u'\n', Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return std::nullopt;
    return lines.first().toString();
}

} // namespace

QString GitOperation::text(Kind kind)
{
    switch (kind) {
    case Kind::merge:
        return QStringLiteral("merge");
    case Kind::rebase:
        return QStringLiteral("rebase");
    case Kind::cherryPick:
        return QStringLiteral("cherry-pick");
    case Kind::revert:
        return QStringLiteral("revert");
    case Kind::bisect:
        return QStringLiteral("bisect");
    }
    return {};
}

std::optional<GitOperation> GitOperation::current(const QString& gitDir)
{
    // Rebase folders come first because a rebase stopped at a conflict can also leave a
    // CHERRY_PICK_HEAD, which would otherwise be reported as a cherry-pick.
    for (const QString& folder : {QStringLiteral("rebase-merge"), QStringLiteral("rebase-apply")}) {
        if (exists(gitDir, folder))
            return rebase(folder, gitDir);
    }
    if (exists(gitDir, QStringLiteral("MERGE_HEAD")))
        return GitOperation{Kind::merge, mergeSubject(gitDir)};
    if (exists(gitDir, QStringLiteral("CHERRY_PICK_HEAD")))
        return GitOperation{Kind::cherryPick};
    if (exists(gitDir, QStringLiteral("REVERT_HEAD")))
        return GitOperation{Kind::revert};
    // Started by "git bisect start", gone with "git bisect reset".
    if (exists(gitDir, QStringLiteral("BISECT_LOG")))
        return GitOperation{Kind::bisect};
    return std::nullopt;
}

std::optional<QString> GitOperation::readMarker(const QString& relativePath, const QString& gitDir)
{
    QFile file(QDir(gitDir).filePath(relativePath));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll()).trimmed();
}
