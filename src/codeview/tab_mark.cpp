/*
 * Picks the one mark a tab shows, with its tooltip and colour. The checks run in order of rank and
 * the first match returns: an outside change that holds saving, then syntax issues, then a change
 * not yet seen.
 */
#include "codeview/tab_mark.h"

#include "code/workspace/code_workspace.h"
#include "ui/status_colors.h"

#include <algorithm>

std::optional<TabMark> TabMark::of(const CodeWorkspace& workspace, const OpenFile& tab, Place place)
{
    if (const std::optional<OutsideChange>& outside = tab.document().outside; outside && outside->stage.holdsSaving())
        return TabMark{Kind::outsideChange,
                       outside->source == OutsideChange::Source::agent
                           ? QStringLiteral("The agent changed this file while you had unsaved edits")
                           : QStringLiteral("This file changed on disk while you had unsaved edits")};
    if (const QList<SyntaxIssue>& issues = tab.issues(); !issues.isEmpty()) {
        // One error among many warnings is enough for the error mark.
        const bool errors = std::ranges::any_of(
            issues, [](const SyntaxIssue& issue) { return issue.severity == SyntaxIssue::Severity::error; });
        return TabMark{errors ? Kind::errors : Kind::warnings,
                       SyntaxIssue::summary(issues, tab.issueSource(), tab.moreIssues())};
    }
    // The tab in front can still get the marks above, but not the one for unseen changes.
    if (place == Place::front)
        return std::nullopt;
    // A file the scan doesn't hold gets no mark.
    if (const std::optional<CodeFile> file = workspace.checkoutScan().scannedFile(tab.path());
        file && workspace.isUnseen(*file))
        return TabMark{Kind::unseen, QStringLiteral("Changed since you last looked")};
    return std::nullopt;
}

QColor TabMark::colour(const Look& look) const
{
    switch (kind) {
    case Kind::outsideChange:
        return diskChangeAmber();
    case Kind::errors:
        return themeRed(look.theme);
    case Kind::warnings:
        return themeAmber(look.theme);
    case Kind::unseen:
        return look.palette.accent;
    }
    // Covers a value outside the enum, so the function returns a colour on each path.
    return look.palette.accent;
}
