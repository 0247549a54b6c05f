#pragma once

#include "code/workspace/open_file.h"
#include "text/text_range.h"

#include <QString>

class CheckoutFiles;
class CheckoutScan;
class FileShow;
class LanguageTools;
class OpenFile;
class OpenTabs;
class RepositoryCheckouts;
class SeenMarks;
class TabIssues;
class TabSaving;

// Opening the current checkout's files in tabs: as a preview or kept, at a
// line, the changed files one after another, the tabs a checkout had, and
// one closed lately.
class TabOpening {
public:
    struct Parts {
        const RepositoryCheckouts& checkouts;
        const CheckoutScan& scan;
        const CheckoutFiles& files;
        OpenTabs& tabs;
        TabIssues& issues;
        LanguageTools& languageTools;
        TabSaving& saving;
        const SeenMarks& seen;
        FileShow& fileShow;
    };
    // Every part outlives the opening.
    explicit TabOpening(Parts parts);

    using TabKind = OpenFile::Kind;
    // Who asked for a file: the user, or the workspace on its own (tabs it
    // brings back, the first changed file). Only the user's open follows a
    // link out of the checkout.
    enum class Asker { user, workspace };

    // Opens `path` of the scan in a tab, or selects its tab.
    void open(const QString& path, TabKind kind, Asker asker = Asker::user);
    // Opens `path` as a preview and shows the range of its 1-based `line`,
    // once its editor is there; nothing is shown when the open went
    // elsewhere.
    void openAt(const QString& path, int line, TextRange range);
    // Opens the previous (-1) or next (+1) changed file as a preview, going
    // round; from elsewhere, the first or the last.
    void stepChangedFile(int step);
    // Reopens the checkout's stored tabs and those with drafts; with none,
    // the first unseen changed file as a preview, else the first changed one.
    void restoreTabs();
    // Reopens the most recently closed tab whose file the scan still has.
    void reopenClosedTab();
    // Saves the tab and, once saved, moves its file into a window of its own.
    void openInNewWindow(OpenFile* tab);

private:
    Parts m_parts;
};
