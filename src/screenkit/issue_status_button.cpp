/*
 * Turns a list of issues into the badge's text, colour and tooltip. setIssues is the one entry
 * point and refreshes all three together, using tooltip() for the last.
 */
#include "screenkit/issue_status_button.h"

#include "ui/status_colors.h"

namespace {

constexpr qsizetype tooltipIssues = 8;

} // namespace

IssueStatusButton::IssueStatusButton(QWidget* parent) : StatusBadge(parent) {}

void IssueStatusButton::setIssues(const QList<SyntaxIssue>& issues, SyntaxIssue::Source source, qsizetype more)
{
    // Judged from the listed issues alone: errors among the `more` left out do not count, and an
    // empty list gives amber.
    m_hasError = std::ranges::any_of(issues, [](const SyntaxIssue& issue) {
        return issue.severity == SyntaxIssue::Severity::error;
    });
    setToolTip(tooltip(issues));
    setText(SyntaxIssue::summary(issues, source, more),
            [error = m_hasError](const Look& look) { return error ? themeRed(look.theme) : themeAmber(look.theme); });
}

QString IssueStatusButton::tooltip(const QList<SyntaxIssue>& issues)
{
    QStringList lines;
    // first() must not be asked for more than the list holds, hence the minimum: 3 issues give 3
    // lines, 12 give 8.
    for (const SyntaxIssue& issue : issues.first(std::min(tooltipIssues, issues.size()))) {
        QString line = QStringLiteral("line ") + QString::number(issue.line);
        if (issue.column)
            line += QStringLiteral(", column ") + QString::number(*issue.column);
        lines.append(line + QStringLiteral(": ") + issue.message);
    }
    return lines.join(u'\n') + QStringLiteral("\n\nClick to go to the next one.");
}

#include "moc_issue_status_button.cpp"
