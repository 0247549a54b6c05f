#pragma once

#include <QList>
#include <QString>

#include <functional>

// Edits that exist only in memory, offered by the code workspaces (one per
// bench window, each dirty tab whose text differs from its file) and by the
// single-file windows, so that quitting asks about them first.
struct UnsavedEdit {
    enum class Place { codeTab, fileWindow };

    Place place = Place::codeTab;
    QString path;
    // Shows the edit: selects the tab, or brings the window to the front.
    std::function<void()> reveal;
    // Writes the text to its file; false when that failed (the owner has said why).
    std::function<bool()> save;
    // After "Don't Save" on a code tab: keeps the text as a draft, offered again
    // when the file is next opened.
    std::function<void()> keepDraft;
    // After "Don't Save" in a single-file window: its edits are dropped, and
    // the draft kept of them while they were unsaved goes.
    std::function<void()> dropDraft;
};

enum class SaveAnswer { save, cancel, dontSave };

struct SavePrompt {
    QString message;
    QString informativeText;
};

// How a save question is put to the user. The app shows a modal alert with
// "Save", "Cancel" and "Don't Save"; a test answers directly.
using SaveQuestion = std::function<SaveAnswer(const SavePrompt&)>;

namespace SaveBeforeQuit {

// Where the edits come from, in this order: the code workspaces' tabs, then
// the single-file windows (lent to the app where it is built). Each stays empty
// until its owner installs it once at start, and an empty one offers nothing.
inline std::function<QList<UnsavedEdit>()> codeTabs;
inline std::function<QList<UnsavedEdit>()> fileWindows;

// The prompt for one edit: "Save your changes to <file name>?".
SavePrompt promptFor(const UnsavedEdit& edit);

// The edits of every code workspace's tabs, workspace by workspace and in
// tab order: each dirty tab whose text differs from its file. Each is shown
// by selecting its tab, saved by its workspace, and kept as a draft after
// "Don't Save".
QList<UnsavedEdit> codeTabEdits();

} // namespace SaveBeforeQuit

// Asks, edit by edit, whether to save; true when quitting may go on (every
// question answered Save with success, or Don't Save, or nothing to ask). A
// Cancel, or a save that failed, stops at once with false: what was saved or
// drafted before stays so, and later edits are not asked about.
bool saveBeforeQuit(const QList<UnsavedEdit>& edits, const SaveQuestion& ask);
// The same over the installed sources.
bool saveBeforeQuit(const SaveQuestion& ask);
