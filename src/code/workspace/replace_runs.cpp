/*
 * Runs a replacement in three steps: it collects the text of open tabs, matches and writes in the
 * background, then applies the tabs' results through their editors. The background step works on
 * copies, so both the checkout and a tab's text may have changed by the time it ends; the scan's
 * generation and the text read at the start are compared before a tab is touched. `m_isReplacing`
 * spans the whole run.
 */
#include "code/workspace/replace_runs.h"

#include "code/search/text_search.h"
#include "code/workspace/checkout_scan.h"
#include "code/workspace/file_replacement.h"
#include "code/workspace/open_tabs.h"
#include "code/workspace/repository_checkouts.h"
#include "code/workspace/workspace_messages.h"
#include "platform/background_work.h"

ReplaceRuns::ReplaceRuns(const RepositoryCheckouts& checkouts, OpenTabs& tabs, CheckoutScan& scan,
                         WorkspaceMessages& messages, QObject* parent)
    : QObject(parent), m_checkouts(checkouts), m_tabs(tabs), m_scan(scan), m_messages(messages)
{}

void ReplaceRuns::replaceInFiles(const QStringList& paths, const SearchOptions& options, const QString& replacement,
                                 const std::optional<SearchMatch>& only, std::function<void(int)> done)
{
    // One replace at a time: a second one works on what the first wrote.
    if (m_isReplacing) {
        // Captured by value, since the caller's arguments may be gone when the waiting run starts.
        // Its `done` is not called before then.
        m_waitingReplaces.append([=, this] { replaceInFiles(paths, options, replacement, only, done); });
        return;
    }
    const auto pattern = TextSearch::makePattern(options);
    const std::optional<QString>& checkout = m_checkouts.checkout();
    if (!checkout || options.query.isEmpty() || !pattern) {
        done(0);
        return;
    }
    // Plain replacement text is escaped, so characters with a meaning in a template stand for
    // themselves.
    const QString templateText = options.regex ? replacement : TextSearch::escapedTemplate(replacement);
    QList<FileReplacement::Job> jobs;
    for (const QString& path : paths) {
        const OpenFile* open = m_tabs.tab(path);
        // An open tab passes on its editor's text, unsaved edits included; without such text the
        // job carries none.
        jobs.append({path, open ? open->editor().text() : std::nullopt});
    }
    m_isReplacing = true;
    runInBackground(
        this,
        [checkout = *checkout, jobs, pattern = *pattern, templateText, only] {
            return FileReplacement::run(checkout, jobs, pattern, templateText, only);
        },
        [this, generation = m_scan.generation(), done](const FileReplacement::Outcome& outcome) {
            int total = outcome.written;
            // Tabs of another checkout opened meanwhile are not the ones read.
            for (const FileReplacement::TabText& replaced : outcome.tabs) {
                OpenFile* open = generation == m_scan.generation() ? m_tabs.tab(replaced.path) : nullptr;
                // Text typed since it was read is never overwritten.
                if (!open || open->editor().text() != replaced.before)
                    continue;
                open->editor().replaceText(replaced.after, QStringLiteral("Replace"));
                CodeDocument document = open->document();
                // Asked after the text is replaced: a replacement can bring the text back to what
                // the file holds, and the tab is then clean.
                document.isDirty = !open->matchesDisk();
                open->setDocument(document);
                m_tabs.scheduleDraftWrite(open);
                // A preview tab that was changed becomes one that stays.
                m_tabs.keep(open);
                total += replaced.count;
            }
            // Tabs done before the stop keep their changes and are counted. A stop takes
            // precedence over failed files, so one problem is set; a single failed file is named,
            // while three read as "3 files".
            if (outcome.stopped) {
                m_messages.setProblem(outcome.stopped->failure == TextSearch::Failure::tooSlow
                                          ? QStringLiteral("That pattern takes too long to match in ") +
                                                outcome.stopped->path +
                                                QStringLiteral(", so nothing more was replaced.")
                                          : TextSearch::message(outcome.stopped->failure));
            } else if (!outcome.failed.isEmpty()) {
                m_messages.setProblem(QStringLiteral("Could not replace in ") +
                                      (outcome.failed.size() == 1
                                           ? outcome.failed.first()
                                           : QString::number(outcome.failed.size()) + QStringLiteral(" files")) +
                                      QStringLiteral(": the text would not save back as it was read."));
            }
            if (generation == m_scan.generation())
                m_scan.rescan();
            // Lowered before `done` and the waiting run: a run taken from the list while the flag
            // was still up would only put itself back in it.
            m_isReplacing = false;
            done(total);
            if (!m_waitingReplaces.isEmpty())
                m_waitingReplaces.takeFirst()();
        });
}

#include "moc_replace_runs.cpp"
