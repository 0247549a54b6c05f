#pragma once

#include "git/git_change.h"
#include "git/git_operation.h"
#include "git/git_state.h"
#include "git/source_control.h"

#include <QList>
#include <QString>

#include <optional>

// What the git panel says, worked out from the git state alone: the letters
// and descriptions of changes, the banner of an operation under way, the
// questions it asks before work is lost, the commit it offers and the
// distance from the upstream.
namespace GitPanelTexts {

// The sections of changed files, in the order the panel lists them.
enum class Section { conflicts, staged, changes };
QString sectionTitle(Section section);

QString kindLetter(const GitChange::Kind& kind);
QString kindDescription(const GitChange::Kind& kind);

// "merge", "cherry-pick", …: the operation's own word.
QString operationWord(GitOperation::Kind kind);
// "MERGING", "CHERRY-PICKING", …
QString bannerTitle(GitOperation::Kind kind);
QString bannerExplanation(GitOperation::Kind kind, qsizetype conflicts);
// "Abort Merge", "Abort Cherry-Pick", …
QString abortButton(GitOperation::Kind kind);

// A question asked before the panel acts.
struct Question {
    QString title;
    QString message;
    QString action;
    // The action loses work, so the dialog marks it.
    bool destructive = true;

    friend bool operator==(const Question&, const Question&) = default;
};
Question discardQuestion(const QList<GitChange>& changes);
Question abortQuestion(GitOperation::Kind kind);
Question markersQuestion(const QString& path, int conflicts);
// Taking one side of a conflict for the whole file.
Question sideQuestion(SourceControl::Side side, const QString& path);

// The commit the box offers for the state and the message trimmed of
// white space at both ends.
struct CommitOffer {
    enum class Kind { staged, everything, merge };

    Kind kind = Kind::staged;
    QString title;
    QString help;

    friend bool operator==(const CommitOffer&, const CommitOffer&) = default;
};
std::optional<CommitOffer> commitOffer(const GitState& state, const QString& message);
// Why nothing is offered, for the button's tooltip.
QString commitRefusal(const GitState& state);

// "↓3 ↑2"; empty without an upstream or when level with it.
QString distance(const GitState& state);

// The last path component, and the path without it ("" at the top), as
// people read them: a byte of a name that is not UTF-8 written as "\xNN".
QString fileName(const QString& path);
QString folderOf(const QString& path);

} // namespace GitPanelTexts
