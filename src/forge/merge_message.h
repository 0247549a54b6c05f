#pragma once

#include "forge/repo_slug.h"
#include "model/merge_method.h"

#include <QString>

#include <optional>

// Who read a change in the review gate, at which head and how much of it.
struct ReadRecord {
    QString reader;
    QString oid;
    qint64 read = 0;
    qint64 total = 0;
    // Reads carried over from an earlier head because the files did not change.
    qint64 carried = 0;
    std::optional<QString> carriedFrom;

    friend bool operator==(const ReadRecord&, const ReadRecord&) = default;
};

// What the merge commit of a change merged from the bench says.
struct MergeMessage {
    QString title;
    std::optional<QString> description;
    qint64 number = 0;
    QString head;
    QString base;
    ReadRecord read;

    // The "Read-By", "Read-At", "Read-Files" and, with carried reads,
    // "Read-Carried" lines, one line feed apart.
    QString trailer() const;
    // None when absent or blank.
    std::optional<QString> trimmedDescription() const;
    // The body of a GitHub merge commit: the title and the trailer for a
    // merge, the description and the trailer for a squash, none for a rebase.
    std::optional<QString> body(MergeMethod method) const;
    // GitLab's merge commit message: "Merge branch 'head' into 'base'", the
    // title, "See merge request owner/name!number" and the trailer, one empty
    // line apart.
    QString mergeCommitMessage(const RepoSlug& slug) const;
    // The squash commit's message: the title, the description when not blank
    // and the trailer, one empty line apart.
    QString squashCommitMessage() const;

    friend bool operator==(const MergeMessage&, const MergeMessage&) = default;
};
