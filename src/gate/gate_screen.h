#pragma once

#include "gate/gate_loader.h"
#include "gate/gate_view_state.h"
#include "model/merge_method.h"
#include "platform/step_recipe.h"
#include "screenkit/address_opener.h"
#include "ui/kit_widget.h"

#include <QPointer>

#include <array>
#include <chrono>

#include <memory>

class GatePlaceholder;
class GateView;
class GateViewState;

// The review gate as the bench shows it for one change: it loads the change
// and shows a placeholder while that runs or when it failed, then the gate
// screen with the loader's state and actions.
class GateScreen : public KitWidget {
    Q_OBJECT
public:
    // Brings the project in line with its forge, then calls back on the
    // interface thread whatever came of it.
    using SyncProject = std::function<void(const QObject* receiver, std::function<void()> then)>;
    // What the bench's settings and window decide for the gate.
    struct Settings {
        qint64 coolingHours = 0;
        MergeMethod mergeMethod = MergeMethod::squash;
        // The name of the place Back returns to.
        QString backTo;
        AddressOpener opener;
        // Empty reads nothing.
        SyncProject syncProject;
        // Waits, then calls back unless the receiver went; empty waits on a timer.
        std::function<void(std::chrono::seconds, const QObject* receiver, std::function<void()>)> sleep;
    };
    // How long the gate waits before each new read of whether the change
    // merges, while the forge has not made up its mind.
    static constexpr std::array<std::chrono::seconds, 2> mergeabilityWaits{std::chrono::seconds(10),
                                                                          std::chrono::seconds(20)};

    // `openCache` is the cached row of an open change, null for a finished
    // one; `forge` is the forge of the project's repository.
    GateScreen(ModelContext& context, Project& project, GateSubject subject, PullRequestCache* openCache,
               std::shared_ptr<const Forge> forge, GateLoader::Window window, Settings settings,
               QWidget* parent = nullptr);
    ~GateScreen() override;

    GateLoader& loader() const { return *m_loader; }
    // Null until the change is loaded.
    GateView* gateView() const { return m_view; }
    GateViewState* viewState() const { return m_state; }
    // Null while the gate screen shows.
    GatePlaceholder* placeholder() const { return m_placeholder; }

private:
    // Runs the gate's task for a subject afresh: the load, the local branch,
    // then the wait for the forge to say whether the change merges. A newer
    // run drops what an older one still had coming.
    void start(GateSubject subject);
    // The sync of an open change, then the loader's load.
    void load();
    // False, restarting the task, when the change's head or base moved.
    bool keepsIdentity();
    // `then` runs once the forge decided, the waits ran out or the task moved on.
    void awaitMergeability(size_t pass, std::function<void()> then = {});
    // Wraps an action's answer so that a success first syncs the project
    // through `sync`, while `loader` lives.
    static GateViewState::Done thenSync(const SyncProject& sync, QPointer<GateLoader> loader, GateViewState::Done done);
    class PushWait;
    // The change as the store has it now while it is open; else as loaded.
    GateSubject currentSubject() const;
    void refresh();
    void showGate();
    GateViewState::Inputs inputs() const;

    ModelContext& m_context;
    Project& m_project;
    PullRequestCache* m_openCache;
    std::shared_ptr<const Forge> m_forge;
    GateLoader::Window m_window;
    Settings m_settings;
    GateLoader* m_loader = nullptr;
    // The local branch is looked at once after each load that started the task.
    bool m_awaitsFirstLoad = true;
    int m_run = 0;
    // The push from the gate under way, cancelled when the task starts afresh.
    RecipeRun m_push;
    GateViewState* m_state = nullptr;
    GateView* m_view = nullptr;
    GatePlaceholder* m_placeholder = nullptr;
};
