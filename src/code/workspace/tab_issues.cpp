/*
 * Checks the text of open tabs in the background and puts the issues found into their editors. A
 * request arms the tab's own timer; its timeout takes the editor's text and starts the check,
 * whose result comes back to `applyCheckResult`. The tab's generation number ties these steps
 * together: each request or cancel moves it on, so a result that arrives late no longer matches
 * and is dropped.
 */
#include "code/workspace/tab_issues.h"

#include "code/workspace/language_tools.h"
#include "code/workspace/open_tabs.h"
#include "code/workspace/repository_checkouts.h"
#include "platform/background_work.h"
#include "text/private_copy.h"
#include "text/syntax_language.h"

#include <QPointer>

const QString TabIssues::uncheckedNote =
    QStringLiteral("Tavrin colours this language but has no check for it, so a clean header here means nothing "
                   "either way.");

TabIssues::TabIssues(const RepositoryCheckouts& checkouts, const OpenTabs& tabs, const LanguageTools& languageTools,
                     QObject* parent)
    : QObject(parent), m_checkouts(checkouts), m_tabs(tabs), m_languageTools(languageTools)
{}

void TabIssues::cancelSyntaxCheck(OpenFile* tab)
{
    tab->checkTimer().stop();
    // Without this the next request would add a second handler to the same timer, and both checks
    // would run.
    tab->checkTimer().disconnect(this);
    // A check already running is let be; its result no longer applies.
    tab->nextCheckGeneration();
}

void TabIssues::runSyntaxCheck(OpenFile* tab, std::chrono::milliseconds delay)
{
    // Done before the early return, so a tab that now needs no check still loses its pending one.
    cancelSyntaxCheck(tab);
    const std::optional<QString>& checkout = m_checkouts.checkout();
    if (tab->document().unreadable || !checkout || m_languageTools.hasServerIssues(tab))
        return;
    const quint64 generation = tab->nextCheckGeneration();
    QTimer& timer = tab->checkTimer();
    // The tab may be deleted before the timer fires or the check ends, hence the guarded pointer.
    // The checkout's folder is copied, so a later switch does not change the root this check uses.
    connect(&timer, &QTimer::timeout, this,
            [this, guarded = QPointer<OpenFile>(tab), generation, checkout = *checkout] {
                if (!guarded)
                    return;
                // The editor's live text, so unsaved edits are checked.
                const std::optional<QString> text = guarded->editor().text();
                if (!text)
                    return;
                // What the check needs is copied here, so the work on the pool touches neither the
                // tab nor this object.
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

void TabIssues::applyCheckResult(OpenFile* tab, quint64 generation, const SyntaxCheckResult& result)
{
    // Conditions may have changed while the check ran: the tab closed, a newer request made, or
    // the language server's issues arrived, which take precedence.
    if (!m_tabs.tabs().contains(tab) || tab->checkGeneration() != generation || m_languageTools.hasServerIssues(tab))
        return;
    switch (result.kind()) {
    case SyntaxCheckResult::Kind::issues:
        tab->setIssues(result.issueList(), 0);
        tab->setCheckNote(std::nullopt);
        break;
    case SyntaxCheckResult::Kind::unavailable:
        tab->setIssues({}, 0);
        tab->setCheckNote(result.reason());
        break;
    case SyntaxCheckResult::Kind::unchecked:
        tab->setIssues({}, 0);
        // A file whose path gives no syntax language gets no note at all.
        tab->setCheckNote(SyntaxLanguage::forPath(tab->path()) ? std::optional(uncheckedNote) : std::nullopt);
        break;
    }
    tab->editor().showIssues(tab->issues());
    if (tab->path() == m_tabs.selectedPath())
        Q_EMIT selectedIssuesChanged();
}

void TabIssues::revealNextIssue()
{
    OpenFile* selected = m_tabs.selectedTab();
    if (!selected || selected->issues().isEmpty())
        return;
    // Wraps round: with three issues, a counter of 4 gives 4 % 3 = 1, the second issue. The size
    // can't be zero after the test above.
    const SyntaxIssue& issue = selected->issues().at(selected->takeNextIssue() % selected->issues().size());
    // Columns count from 1 and offsets from 0, so column 5 becomes 4; a missing column or column 1
    // becomes 0.
    const int offset = issue.column && *issue.column > 1 ? *issue.column - 1 : 0;
    selected->editor().reveal(issue.line, {offset, 1});
}

void TabIssues::loadEditor(OpenFile* tab, const QString& text, DiffEditorSurface::Scroll scroll)
{
    tab->editor().load({.base = tab->document().base,
                        .text = text,
                        .scroll = scroll,
                        .language = SyntaxLanguage::forPath(tab->path())});
    // Comes after the load, as the check reads the editor's text. Even with no delay it goes
    // through the timer, so it starts from the event loop, after this method has returned.
    runSyntaxCheck(tab, std::chrono::milliseconds(0));
}

#include "moc_tab_issues.cpp"
