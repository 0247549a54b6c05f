/*
 * Joins the app and the file windows in both directions. install() gives the windows their
 * callbacks for look, save question and options, and returns the hooks through which the app
 * opens, restores and questions them. The callbacks and hooks keep references to `app` and
 * `windows`, so both must live as long as these can be called. unsavedEdits() makes its list
 * afresh at each call.
 */
#include "bench/file_window_group.h"

#include "app/alert_question.h"
#include "app/app_wide.h"
#include "app/menu_commands.h"
#include "app/tavrin_scene_root.h"
#include "loose/loose_file_window.h"
#include "loose/loose_file_windows.h"
#include "lsp/language_trust.h"
#include "platform/data_folder.h"
#include "platform/defaults.h"
#include "platform/test_host.h"

#include <QPointer>

FileWindowHooks FileWindowGroup::install(TavrinApp& app, LooseFileWindows& windows)
{
    windows.scene = [&app](QMainWindow& window) {
        new TavrinSceneRoot(window, app.wide());
        MenuCommands::installFileWindow(window, app.menuActions());
    };
    windows.ask = [](QWidget* window, const QString& message, const QString& informativeText) {
        switch (AlertQuestion::askToSave(window, {message, informativeText})) {
        case SaveAnswer::save:
            return LooseFileWindows::Answer::save;
        case SaveAnswer::dontSave:
            return LooseFileWindows::Answer::dontSave;
        case SaveAnswer::cancel:
            // Cancel leaves the switch for the return below, which also answers for a value
            // outside the list, so that an unexpected answer never discards edits.
            break;
        }
        return LooseFileWindows::Answer::cancel;
    };
    // As the list of open files, the drafts are kept only outside the test
    // host, which leaves the user's data folder alone.
    if (!TestHost::isRunning())
        windows.drafts = Drafts(dataFolder() + QStringLiteral("/drafts/windows"));
    // Runs when options are asked for, not at install, so they are built from the grants of that
    // moment. `grants()` is dereferenced unchecked and must exist by then.
    windows.options = [&app] {
        LooseFile::Options options;
        options.trust = LanguageTrust(Defaults::standard(), *app.wide().grants());
        return options;
    };
    return {
        .open = [&windows](const QString& path) { windows.open(path); },
        .hasDraft = [&windows](const QString& path) { return windows.hasDraft(path); },
        .restore = [&windows] { windows.restore(); },
        .unsavedEdits = [&windows] { return unsavedEdits(windows); },
        .quitAgreed = [&windows] { windows.setTerminating(); },
        .keepDrafts = [&windows] { windows.keepDrafts(); },
    };
}

QList<UnsavedEdit> FileWindowGroup::unsavedEdits(LooseFileWindows& windows)
{
    QList<UnsavedEdit> edits;
    for (LooseFileWindow* window : windows.hasUnsaved()) {
        // An entry can outlive its window, for one closed while the list is still in use. The
        // pointer is then null: showing the window and dropping its draft do nothing, and saving
        // returns false, so a window that is gone never counts as saved.
        const QPointer<LooseFileWindow> guarded(window);
        edits.append({.place = UnsavedEdit::Place::fileWindow,
                      .path = window->file().path(),
                      .reveal =
                          [guarded] {
                              if (guarded)
                                  LooseFileWindows::bringForward(*guarded);
                          },
                      .save = [guarded] { return guarded && guarded->file().save(); },
                      .dropDraft =
                          [&windows, guarded] {
                              if (guarded)
                                  windows.dropDraft(*guarded);
                          }});
    }
    // The entries that drop a draft also refer to `windows`, which must outlive the list.
    return edits;
}
