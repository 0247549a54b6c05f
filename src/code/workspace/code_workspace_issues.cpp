/*
 * Runs the syntax check for open tabs and shows what it finds. runSyntaxCheck waits on the tab's
 * timer, checks the editor's text in the background and passes the result to applyCheckResult.
 * Each start or cancel raises the tab's check generation, which is how a late result is told from
 * a current one. Issues from a ready language server take precedence over this check.
 */
#include "code/workspace/code_workspace.h"

#include "platform/background_work.h"
#include "text/private_copy.h"
#include "text/syntax_language.h"

const QString CodeWorkspace::uncheckedNote =
    QStringLiteral("Tavrin colours this language but has no check for it, so a clean header here means nothing "
                   "either way.");

void CodeWorkspace::cancelSyntaxCheck(OpenFile* tab)
{
    tab->checkTimer().stop();
    // Without this, each new run would add another timeout handler beside the old ones.
    tab->checkTimer().disconnect(this);
    // A check already running is let be; its result no longer applies.
    tab->nextCheckGeneration();
}

void CodeWorkspace::runSyntaxCheck(OpenFile* tab, std::chrono::milliseconds delay)
{
    // Comes before the early return, so a check still pending is dropped even when no new one
    // starts.
    cancelSyntaxCheck(tab);
    if (tab->document().unreadable || !m_checkout || m_languageTools.hasServerIssues(tab))
        return;
    const quint64 generation = tab->nextCheckGeneration();
    QTimer& timer = tab->checkTimer();
    connect(&timer, &QTimer::timeout, this,
            [this, guarded = QPointer<OpenFile>(tab), generation, checkout = *m_checkout] {
                if (!guarded)
                    return;
                // The editor's live text, so unsaved edits are checked.
                const std::optional<QString> text = guarded->editor().text();
                if (!text)
                    return;
                // The work gets copies of text, path, checkout and trust, so it needs neither the
                // tab nor the workspace while it runs.
                runInBackground(
                    this,
                    [check = syntaxCheck, text = *text, path = guarded->path(), checkout,
                     trust = m_languageTools.trust()]() mutable {
                        return check(privateCopy(text), path, checkout, trust);
                    },
                    [this, guarded, generation](const SyntaxCheckResult& result) {
                        if (guarded)
                            applyCheckResult(guarded, generation, result);
                    });
            });
    timer.start(delay);
}

void CodeWorkspace::applyCheckResult(OpenFile* tab, quint64 generation, const SyntaxCheckResult& result)
{
    // The tab may have been closed, a newer check begun or a server taken over while this one ran.
    // The list is asked because a closed tab is deleted only later.
    if (!m_openTabs.tabs().contains(tab) || tab->checkGeneration() != generation || m_languageTools.hasServerIssues(tab))
        return;
    switch (result.kind()) {
    case SyntaxCheckResult::Kind::issues:
        tab->setIssues(result.issueList());
        tab->setCheckNote(std::nullopt);
        break;
    case SyntaxCheckResult::Kind::unavailable:
        tab->setIssues({});
        tab->setCheckNote(result.reason());
        break;
    case SyntaxCheckResult::Kind::unchecked:
        tab->setIssues({});
        // The note is for languages that are known but have no check; a file of no known language
        // gets none.
        tab->setCheckNote(SyntaxLanguage::forPath(tab->path()) ? std::optional(uncheckedNote) : std::nullopt);
        break;
    }
    tab->editor().showIssues(tab->issues());
    if (tab->path() == m_openTabs.selectedPath())
        shareActiveFile();
}

void CodeWorkspace::revealNextIssue()
{
    OpenFile* selected = m_openTabs.selectedTab();
    if (!selected || selected->issues().isEmpty())
        return;
    // The running count wraps at the end of the list: with 3 issues, count 3 gives index 0 again.
    const SyntaxIssue& issue = selected->issues().at(selected->takeNextIssue() % selected->issues().size());
    // Columns count from 1 and offsets from 0, so column 5 gives offset 4. A missing column gives
    // the line's start.
    const int offset = issue.column && *issue.column > 1 ? *issue.column - 1 : 0;
    selected->editor().reveal(issue.line, {offset, 1});
}
