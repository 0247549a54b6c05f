#pragma once

#include "text/repository_trust.h"
#include "text/syntax_issue.h"

#include <QList>
#include <QString>

#include <utility>
#include <variant>

// The outcome of checking one file's syntax: the issues found (an empty list
// means clean), a full sentence on why no verdict could be given, or that this
// kind of file has no check.
class SyntaxCheckResult {
public:
    enum class Kind { issues, unavailable, unchecked };

    static SyntaxCheckResult issues(QList<SyntaxIssue> found) { return SyntaxCheckResult(std::move(found)); }
    static SyntaxCheckResult unavailable(QString reason) { return SyntaxCheckResult(std::move(reason)); }
    static SyntaxCheckResult unchecked() { return SyntaxCheckResult(Unchecked{}); }

    Kind kind() const { return static_cast<Kind>(m_value.index()); }
    // The findings; empty unless the kind is `issues`.
    QList<SyntaxIssue> issueList() const;
    // Why there is no verdict; empty unless the kind is `unavailable`.
    QString reason() const;

    bool operator==(const SyntaxCheckResult&) const = default;

    // Checks `text`, the file at `path` relative to the folder `root`, with the
    // check its lower-cased extension picks. It may look up and run outside
    // tools and blocks while they run, so call it off the interface thread.
    // `trust` decides whether the repository's own TypeScript compiler may run.
    static SyntaxCheckResult check(const QString& text, const QString& path, const QString& root,
                                   RepositoryTrust trust);

private:
    struct Unchecked {
        bool operator==(const Unchecked&) const = default;
    };
    // The order of the alternatives follows `Kind`.
    using Value = std::variant<QList<SyntaxIssue>, QString, Unchecked>;

    explicit SyntaxCheckResult(Value value) : m_value(std::move(value)) {}

    Value m_value;
};
