#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class CheckoutAgents;
class CheckoutFiles;
class CheckoutScan;
class LanguageTools;
class OpenFile;
class OpenTabs;
class RepositoryCheckouts;
class TabIssues;
class WorkspaceMessages;

// Writing the tabs' edits to their files, asking before a dirty tab closes,
// and bringing back the drafts of edits never saved.
class TabSaving {
public:
    struct Parts {
        const RepositoryCheckouts& checkouts;
        const CheckoutFiles& files;
        OpenTabs& tabs;
        CheckoutScan& scan;
        LanguageTools& languageTools;
        TabIssues& issues;
        WorkspaceMessages& messages;
        // Whether an agent works on the checkout, for whom an outside change
        // found while saving is said to be made by.
        const CheckoutAgents& agents;
        // The time an outside change found while saving is noted at.
        std::function<QDateTime()> now;
    };
    // Every part outlives the saving.
    explicit TabSaving(Parts parts);

    // Writes a dirty tab (the selected one when none is given) in its file's
    // encoding and line breaks, atomically, keeping the file's mode and owner.
    // True when written or when there was nothing to write.
    bool save(OpenFile* tab = nullptr);
    // Saves the tab at `path` before its file is marked resolved and answers
    // the merge-conflict regions left: the tab's editor's count, or for a
    // file not open those in its text on disk (0 when there is none to read).
    // Nothing when the tab did not save.
    std::optional<int> saveTab(const QString& path);
    // Saves every dirty tab; at the first that fails, selects it (false).
    bool saveDirtyTabs();

    // The answers to "Save your changes to …?" before a dirty tab closes.
    enum class SaveAnswer { save, cancel, dontSave };
    // Asks it about the tab at the path; set by the window. A dirty tab is
    // never closed without it.
    std::function<SaveAnswer(const QString& path)> confirmSave;
    // Closes the tab; unsaved edits are saved or dropped (draft included) as
    // `confirmSave` answers, and stay with the tab on cancel or a failed save.
    void askToSave(OpenFile* tab);
    // Asks about every other tab in turn; cancelling one goes on to the next.
    void closeOtherTabs(OpenFile* tab);
    // The same over every tab.
    void closeAllTabs();

    // Shows the tab's draft, when it has one that differs from its file.
    void restoreDraft(OpenFile* tab);

private:
    Parts m_parts;
};
