#pragma once

#include "screenkit/status_badge.h"
#include "text/syntax_issue.h"

// The header's count of a file's problems: red when one is an error, else
// amber; a click steps to the next problem.
class IssueStatusButton : public StatusBadge {
    Q_OBJECT

public:
    explicit IssueStatusButton(QWidget* parent = nullptr);

    // `more` were left out of `issues`.
    void setIssues(const QList<SyntaxIssue>& issues, SyntaxIssue::Source source, qsizetype more);
    const QString& summary() const { return text(); }
    bool hasError() const { return m_hasError; }
    // The first eight issues, one a line, and how to step through them.
    static QString tooltip(const QList<SyntaxIssue>& issues);

private:
    bool m_hasError = false;
};
