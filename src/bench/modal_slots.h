#pragma once

#include <QList>

#include <optional>

class AppState;
class Project;
class ProjectTask;

// The modals of a bench window, each raised by one field of the window's
// state and drawn in a fixed order, the last on top. A modal shows while its
// field is set and what it names can be found.
struct ModalSlots {
    enum class Slot {
        projectPeek,
        stackPeek,
        creating,
        projectEditor,
        taskModal,
        repoPicker,
        newChange,
        deleteBranches,
        deleteWorktrees,
        closingNote,
        browser,
    };

    // One modal on screen and what it is given.
    struct Shown {
        Slot slot = Slot::projectPeek;
        Project* project = nullptr;
        ProjectTask* task = nullptr;

        friend bool operator==(const Shown&, const Shown&) = default;
    };

    // Whether the window's code section has a repository open; the two delete
    // dialogs need one.
    enum class CodeRepository { none, open };

    // The modals to show, in drawing order. `projects` is every project of the
    // store, those deleted but not yet saved away included.
    static QList<Shown> shown(const AppState& state, const QList<Project*>& projects, CodeRepository repository);
    // True while any modal field is set, whether or not its modal can show.
    static bool isUnderModal(const AppState& state);
    // Clears every field whose modal cannot show, because the project or task
    // it names is gone (here or in another window) or the code section has no
    // repository: a window is never left under a modal with nothing on screen.
    static void clearVanished(AppState& state, const QList<Project*>& projects, CodeRepository repository);
};
