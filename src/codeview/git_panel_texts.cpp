#include "codeview/git_panel_texts.h"

#include "platform/file_name_bytes.h"

namespace GitPanelTexts {

namespace {

using Case = GitChange::Kind::Case;

QString countedFiles(qsizetype count, const QString& one, const QString& many)
{
    return count == 1 ? one : many.arg(count);
}

} // namespace

QString sectionTitle(Section section)
{
    switch (section) {
    case Section::conflicts:
        return QStringLiteral("MERGE CHANGES");
    case Section::staged:
        return QStringLiteral("STAGED CHANGES");
    case Section::changes:
        break;
    }
    return QStringLiteral("CHANGES");
}

QString kindLetter(const GitChange::Kind& kind)
{
    switch (kind.value) {
    case Case::modified:
        return QStringLiteral("M");
    case Case::added:
        return QStringLiteral("A");
    case Case::deleted:
        return QStringLiteral("D");
    case Case::renamed:
        return QStringLiteral("R");
    case Case::copied:
        return QStringLiteral("C");
    case Case::typeChanged:
        return QStringLiteral("T");
    case Case::untracked:
        return QStringLiteral("U");
    case Case::conflict:
        break;
    }
    return QStringLiteral("!");
}

QString kindDescription(const GitChange::Kind& kind)
{
    switch (kind.value) {
    case Case::modified:
        return QStringLiteral("Modified");
    case Case::added:
        return QStringLiteral("Added");
    case Case::deleted:
        return QStringLiteral("Deleted");
    case Case::renamed:
        return QStringLiteral("Renamed");
    case Case::copied:
        return QStringLiteral("Copied");
    case Case::typeChanged:
        return QStringLiteral("Type changed");
    case Case::untracked:
        return QStringLiteral("Untracked — new, and not yet added");
    case Case::conflict:
        break;
    }
    const QString& code = kind.conflictCode;
    if (code == u"UU")
        return QStringLiteral("Conflict: changed on both sides");
    if (code == u"AA")
        return QStringLiteral("Conflict: added on both sides");
    if (code == u"DU")
        return QStringLiteral("Conflict: deleted here, changed there");
    if (code == u"UD")
        return QStringLiteral("Conflict: changed here, deleted there");
    if (code == u"AU" || code == u"UA")
        return QStringLiteral("Conflict: added on one side");
    if (code == u"DD")
        return QStringLiteral("Conflict: deleted on both sides");
    return QStringLiteral("Conflict");
}

QString operationWord(GitOperation::Kind kind)
{
    return GitOperation::text(kind);
}

QString bannerTitle(GitOperation::Kind kind)
{
    switch (kind) {
    case GitOperation::Kind::merge:
        return QStringLiteral("MERGING");
    case GitOperation::Kind::rebase:
        return QStringLiteral("REBASING");
    case GitOperation::Kind::cherryPick:
        return QStringLiteral("CHERRY-PICKING");
    case GitOperation::Kind::bisect:
        return QStringLiteral("BISECTING");
    case GitOperation::Kind::revert:
        break;
    }
    return QStringLiteral("REVERTING");
}

QString bannerExplanation(GitOperation::Kind kind, qsizetype conflicts)
{
    if (kind == GitOperation::Kind::bisect)
        return QStringLiteral("Mark commits good or bad with git bisect in a terminal until it names the first bad "
                              "one, then end the bisect to go back to where it started.");
    if (conflicts == 0)
        return QStringLiteral("Every conflict is resolved. Continue to finish the %1.").arg(operationWord(kind));
    return countedFiles(conflicts, QStringLiteral("1 file is in conflict."),
                        QStringLiteral("%1 files are in conflict.")) +
           QStringLiteral(" Open each, choose what to keep, save, and mark it resolved.");
}

QString abortButton(GitOperation::Kind kind)
{
    if (kind == GitOperation::Kind::bisect)
        return QStringLiteral("End Bisect");
    // Every word of the operation's name capitalised: "Cherry-Pick".
    QString word = operationWord(kind);
    bool starts = true;
    for (QChar& c : word) {
        c = starts ? c.toUpper() : c.toLower();
        starts = !c.isLetter();
    }
    return QStringLiteral("Abort ") + word;
}

Question discardQuestion(const QList<GitChange>& changes)
{
    const qsizetype untracked =
        std::ranges::count_if(changes, [](const GitChange& change) { return change.kind.value == Case::untracked; });
    const qsizetype edited = changes.size() - untracked;
    QStringList sentences;
    if (edited > 0)
        sentences.append(
            countedFiles(edited, QStringLiteral("Edits to 1 file go"), QStringLiteral("Edits to %1 files go")) +
            QStringLiteral(" back to the last staged or committed version. That can't be undone."));
    if (untracked > 0)
        sentences.append(countedFiles(untracked, QStringLiteral("1 new file goes to the Trash."),
                                      QStringLiteral("%1 new files go to the Trash.")));
    const QString message = sentences.join(u' ');
    if (changes.size() == 1)
        return {QStringLiteral("Discard the changes to %1?").arg(fileName(changes.constFirst().path)), message,
                QStringLiteral("Discard Changes")};
    return {QStringLiteral("Discard %1 changes?").arg(changes.size()), message,
            QStringLiteral("Discard %1 Changes").arg(changes.size())};
}

Question abortQuestion(GitOperation::Kind kind)
{
    const QString word = operationWord(kind);
    if (kind == GitOperation::Kind::bisect)
        return {QStringLiteral("End the bisect?"),
                QStringLiteral("The checkout goes back to the commit it was on before the bisect started."),
                abortButton(kind), false};
    return {QStringLiteral("Abort the %1?").arg(word),
            QStringLiteral("Everything goes back to how it was before the %1 started, including any conflicts "
                           "you've resolved.")
                .arg(word),
            abortButton(kind)};
}

Question markersQuestion(const QString& path, int conflicts)
{
    return {fileName(path) + QStringLiteral(" still has conflict markers"),
            (conflicts == 1 ? QStringLiteral("1 conflict is") : QStringLiteral("%1 conflicts are").arg(conflicts)) +
                QStringLiteral(" still marked with <<<<<<< in the file. Marking it resolved stages it with the "
                               "markers in."),
            QStringLiteral("Mark Resolved Anyway"), false};
}

Question sideQuestion(SourceControl::Side side, const QString& path)
{
    const bool current = side == SourceControl::Side::current;
    return {(current ? QStringLiteral("Keep the current side of %1?") : QStringLiteral("Take the incoming side of %1?"))
                .arg(fileName(path)),
            (current ? QStringLiteral("The whole file becomes this branch's version. The incoming changes to it")
                     : QStringLiteral("The whole file becomes the incoming version. This branch's changes to it")) +
                QStringLiteral(" and any edits made in it since the conflict are gone."),
            current ? QStringLiteral("Keep Current") : QStringLiteral("Take Incoming")};
}

std::optional<CommitOffer> commitOffer(const GitState& state, const QString& message)
{
    const CommitOffer staged{CommitOffer::Kind::staged, QStringLiteral("Commit"),
                             QStringLiteral("Commit what's staged")};
    if (!state.conflicted.isEmpty())
        return std::nullopt;
    if (state.operation) {
        if (!message.isEmpty())
            return staged;
        if (state.operation->kind == GitOperation::Kind::merge)
            return CommitOffer{CommitOffer::Kind::merge, QStringLiteral("Commit Merge"),
                               QStringLiteral("Finish the merge with git's own message")};
        return std::nullopt;
    }
    if (message.isEmpty())
        return std::nullopt;
    if (!state.staged.isEmpty())
        return staged;
    if (!state.unstaged.isEmpty())
        return CommitOffer{CommitOffer::Kind::everything, QStringLiteral("Commit All"),
                           QStringLiteral("Nothing is staged, so every change is staged and committed")};
    return std::nullopt;
}

QString commitRefusal(const GitState& state)
{
    if (!state.conflicted.isEmpty())
        return QStringLiteral("Resolve the conflicts first");
    if (!state.staged.isEmpty() || !state.unstaged.isEmpty() || state.operation)
        return QStringLiteral("Write a message first");
    return QStringLiteral("Nothing to commit");
}

QString distance(const GitState& state)
{
    if (!state.upstream || state.ahead + state.behind < 1)
        return {};
    QStringList parts;
    if (state.behind > 0)
        parts.append(QStringLiteral("↓%1").arg(state.behind));
    if (state.ahead > 0)
        parts.append(QStringLiteral("↑%1").arg(state.ahead));
    return parts.join(u' ');
}

QString fileName(const QString& path)
{
    return FileNameBytes::shown(path.mid(path.lastIndexOf(u'/') + 1));
}

QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : FileNameBytes::shown(path.left(slash));
}

} // namespace GitPanelTexts
