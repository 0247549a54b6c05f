#pragma once

#include "gate/gate_loader.h"
#include "gate/gate_view_state.h"
#include "model/merge_method.h"
#include "project/address_opener.h"
#include "ui/kit_widget.h"

#include <QPointer>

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
    // What the bench's settings and window decide for the gate.
    struct Settings {
        qint64 coolingHours = 0;
        MergeMethod mergeMethod = MergeMethod::squash;
        // The name of the place Back returns to.
        QString backTo;
        // Leaves the gate from the placeholder, past the window's history.
        std::function<void()> closeGate;
        AddressOpener opener;
    };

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
    void start(GateSubject subject);
    void refresh();
    void showGate();
    GateViewState::Inputs inputs() const;
    void restartAfterRetarget();

    ModelContext& m_context;
    Project& m_project;
    PullRequestCache* m_openCache;
    std::shared_ptr<const Forge> m_forge;
    GateLoader::Window m_window;
    Settings m_settings;
    GateLoader* m_loader = nullptr;
    // The local branch is looked at once after each load that started the task.
    bool m_awaitsFirstLoad = true;
    GateViewState* m_state = nullptr;
    GateView* m_view = nullptr;
    GatePlaceholder* m_placeholder = nullptr;
};
