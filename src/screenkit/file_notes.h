#pragma once

#include "text/syntax_issue.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class IssueStatusButton;
class QuietButton;
class StyledLabel;

// The notes of a file header's status line about checking the file: the
// count of its problems, or "not checked" with the reason, and its language
// server being fetched, or "syntax only" with a way to try it again.
class FileNotes : public QWidget {
public:
    struct State {
        QList<SyntaxIssue> issues;
        // Findings left out of `issues`.
        qsizetype moreIssues = 0;
        SyntaxIssue::Source issueSource = SyntaxIssue::Source::syntaxCheck;
        std::optional<QString> checkNote;
        bool isFetchingServer = false;
        std::optional<QString> serverNote;
        // The file's path, which tells its language server.
        QString path;
    };

    explicit FileNotes(QWidget* parent = nullptr);

    void setState(const State& state);

    IssueStatusButton& issues() const { return *m_issues; }
    StyledLabel& notChecked() const { return *m_notChecked; }
    StyledLabel& fetching() const { return *m_fetching; }
    QuietButton& syntaxOnly() const { return *m_syntaxOnly; }

private:
    IssueStatusButton* m_issues;
    StyledLabel* m_notChecked;
    StyledLabel* m_fetching;
    QuietButton* m_syntaxOnly;
};
