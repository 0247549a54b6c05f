#pragma once

#include "app/app_state.h"
#include "bench/modal_slots.h"
#include "web/outside_links.h"
#include "web/web_engine.h"

#include <QList>
#include <QUrl>
#include <QUuid>
#include <QWidget>

#include <optional>

class AppState;
class BenchCodeSection;
class ModelContext;
class ProjectModal;
class StackRollups;
class TaskModal;
class TimeKeeper;

// The layer over a bench window's content that draws its modals, one per
// slot in slot order, the last on top. A modal keeps its own state for as long
// as it shows the same thing; it is made afresh when its target changes. The
// layer is hidden while no modal shows; its owner keeps it over the content.
class ModalLayer : public QWidget {
    Q_OBJECT

public:
    // `code` is the window's code section, whose repository the branch and
    // worktree dialogs work on; the quick look shows `rollups`' stack icons.
    // `runsAsRoot` says whether the window's web pages may start the engine.
    ModalLayer(AppState& state, ModelContext& context, TimeKeeper& clock, BenchCodeSection& code,
               StackRollups& rollups, WebEngine::RootCheck runsAsRoot = WebEngine::processRunsAsRoot,
               QWidget* parent = nullptr);

    void show(const QList<ModalSlots::Shown>& shown);
    // The modal in a slot, none when the slot is empty.
    QWidget* modal(ModalSlots::Slot slot) const;

private:
    // What a modal on screen was made for: its slot and target.
    struct Key {
        ModalSlots::Slot slot;
        // A new project's form and a new task's modal share a slot.
        std::optional<BenchModals::Creating> creating;
        std::optional<QUuid> project;
        std::optional<QUuid> task;
        std::optional<QUrl> page;
        // The open-a-change modal starts anew for another local branch.
        std::optional<BranchModals::LocalBranch> branch;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct Held {
        Key key;
        QWidget* widget;
    };

    Key keyOf(const ModalSlots::Shown& shown) const;
    QWidget* build(const ModalSlots::Shown& shown);
    // The task modal in the window's modal frame, its footer in the frame's.
    QWidget* framed(TaskModal* modal);
    QWidget* framed(ProjectModal* form);

    AppState& m_state;
    ModelContext& m_context;
    TimeKeeper& m_clock;
    BenchCodeSection& m_code;
    StackRollups& m_rollups;
    // The window's links that are no web page, asked about one at a time.
    OutsideLinks m_outside;
    WebEngine::RootCheck m_runsAsRoot;
    QList<Held> m_held;
};
