#include "gate/gate_screen.h"

#include "gate/gate_placeholder.h"
#include "gate/gate_side_panels.h"
#include "gate/gate_view.h"
#include "gate/retire_widget.h"
#include "model/project.h"
#include "model/pull_request_cache.h"
#include "platform/step_recipe.h"
#include "platform/store/model_context.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

GateScreen::GateScreen(ModelContext& context, Project& project, GateSubject subject, PullRequestCache* openCache,
                       std::shared_ptr<const Forge> forge, GateLoader::Window window, Settings settings,
                       QWidget* parent)
    : KitWidget(parent), m_context(context), m_project(project), m_openCache(openCache), m_forge(std::move(forge)),
      m_window(std::move(window)), m_settings(std::move(settings))
{
    setObjectName(u"gateScreen"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Leaving the gate takes this screen away; it happens once the action
    // that left it has returned, never inside it, and also when the screen
    // went in the meantime (a merge deletes the change the screen showed).
    if (auto leave = m_window.leaveGate)
        m_window.leaveGate = [owner = m_window.owner, leave] {
            QObject* context = owner ? owner.data() : QCoreApplication::instance();
            QMetaObject::invokeMethod(context, [leave] { leave(); }, Qt::QueuedConnection);
        };
    // A sync, wherever it ran, rewrites the cached change: a new head or base
    // loads the change again, anything else shows as it stands.
    connect(&m_context, &ModelContext::changed, this, [this] {
        if (keepsIdentity() && m_state)
            m_state->setInputs(inputs());
    });
    start(std::move(subject));
}

GateScreen::~GateScreen() = default;

void GateScreen::start(GateSubject subject)
{
    // The old loader may still be inside an answer; it goes later, heard no more.
    // A push of the change shown so far no longer matters either.
    m_push.cancel();
    if (m_loader) {
        m_loader->disconnect(this);
        m_loader->deleteLater();
    }
    ++m_run;
    m_loader = new GateLoader(m_context, m_project, std::move(subject), m_openCache, *m_forge, m_window, this);
    m_awaitsFirstLoad = true;
    connect(m_loader, &GateLoader::changed, this, &GateScreen::refresh);
    // Nothing of the old loader stays on screen while the new one syncs.
    refresh();
    load();
}

void GateScreen::load()
{
    if (!m_openCache || !m_settings.syncProject) {
        m_loader->load();
        return;
    }
    // What the sync brings is used, whatever became of it.
    m_settings.syncProject(m_loader, [this, run = m_run] {
        if (run == m_run && keepsIdentity())
            m_loader->load();
    });
}

bool GateScreen::keepsIdentity()
{
    if (!m_openCache || m_openCache->isDeleted())
        return true;
    const GateSubject& loaded = m_loader->subject();
    if (m_openCache->headRefOid() == loaded.headRefOid && m_openCache->baseRefName() == loaded.baseRefName)
        return true;
    start(GateSubject::fromCache(*m_openCache));
    return false;
}

void GateScreen::awaitMergeability(size_t pass, std::function<void()> then)
{
    const auto finish = [then] {
        if (then)
            then();
    };
    if (!m_openCache || m_openCache->isDeleted() || pass >= mergeabilityWaits.size()) {
        finish();
        return;
    }
    const QString state = m_openCache->mergeableRaw();
    if (state == rawText(MergeableState::mergeable) || state == rawText(MergeableState::conflicting)) {
        finish();
        return;
    }
    const auto next = [this, pass, run = m_run, then, finish] {
        if (run != m_run) {
            finish();
            return;
        }
        const auto again = [this, pass, run, then, finish] {
            if (run == m_run && keepsIdentity())
                awaitMergeability(pass + 1, then);
            else
                finish();
        };
        if (m_settings.syncProject)
            m_settings.syncProject(this, again);
        else
            again();
    };
    if (m_settings.sleep)
        m_settings.sleep(mergeabilityWaits[pass], this, next);
    else
        QTimer::singleShot(mergeabilityWaits[pass], this, next);
}

GateViewState::Done GateScreen::thenSync(const SyncProject& sync, QPointer<GateLoader> loader, GateViewState::Done done)
{
    // A change the forge took brings the project in line before the action
    // counts as done, so the screen shows the change as it now stands.
    return [sync, loader = std::move(loader), done = std::move(done)](std::optional<QString> problem) {
        if (problem || !sync || !loader) {
            done(std::move(problem));
            return;
        }
        sync(loader, [done] { done(std::nullopt); });
    };
}

// A push from the gate as a recipe of named steps: the loader's push, then
// the project brought in line, then the wait for the forge to say whether
// the change merges.
class GateScreen::PushWait : public StepRecipe<PushWait> {
public:
    void push() { m_loader.push(next(&PushWait::pushed)); }

private:
    friend StepRecipe;

    // `loader` is only asked to push, at once.
    PushWait(GateScreen& screen, GateLoader& loader, GateViewState::Done done)
        : StepRecipe(&screen), m_screen(screen), m_loader(loader), m_done(std::move(done))
    {}

    void pushed(std::optional<QString> problem)
    {
        if (problem)
            return m_done(std::move(problem));
        if (m_screen.m_settings.syncProject)
            return m_screen.m_settings.syncProject(context(), next(&PushWait::synced));
        synced();
    }
    void synced() { m_screen.awaitMergeability(0, next(&PushWait::decided)); }
    void decided() { m_done(std::nullopt); }

    GateScreen& m_screen;
    GateLoader& m_loader;
    GateViewState::Done m_done;
};

GateSubject GateScreen::currentSubject() const
{
    if (m_openCache && !m_openCache->isDeleted() && !m_loader->subject().isFinished())
        return GateSubject::fromCache(*m_openCache);
    return m_loader->subject();
}

void GateScreen::refresh()
{
    if (m_awaitsFirstLoad && !m_loader->isLoading()) {
        m_awaitsFirstLoad = false;
        m_loader->refreshLocalBranch([this, run = m_run] {
            if (run == m_run)
                awaitMergeability(0);
        });
    }
    const bool ready = m_loader->record() && !m_loader->isLoading() && !m_loader->failure();
    if (ready) {
        showGate();
        return;
    }
    retireWidget(m_view);
    m_view = nullptr;
    if (m_state)
        m_state->deleteLater();
    m_state = nullptr;
    retireWidget(m_placeholder);
    std::optional<GatePlaceholder::SignIn> signIn;
    if (m_loader->needsSignIn())
        signIn = GatePlaceholder::SignIn{
            .commits = m_openCache && !m_openCache->isDeleted() ? m_openCache->commits() : QList<CachedCommit>(),
            .openConnections = m_window.openConnections};
    m_placeholder = new GatePlaceholder(
        m_loader->subject(), m_loader->failure(), std::move(signIn),
        // Back leaves the gate as the gate's own Back does, to the place it
        // was opened from, so Back there does not bring the gate again.
        [this] {
            if (m_window.leaveGate)
                m_window.leaveGate();
        },
        // Trying again loads again, without the rest of the task.
        [this] { load(); }, this);
    layout()->addWidget(m_placeholder);
}

void GateScreen::showGate()
{
    if (m_state) {
        m_state->setInputs(inputs());
        return;
    }
    retireWidget(m_placeholder);
    m_placeholder = nullptr;
    m_state = new GateViewState(m_context, inputs(), this);
    m_view = new GateView(*m_state, m_settings.opener, this);
    installGateSidePanels(*m_view, *m_state, m_settings.opener);
    layout()->addWidget(m_view);
    m_view->show();
    m_view->setFocus(Qt::OtherFocusReason);
}

GateViewState::Inputs GateScreen::inputs() const
{
    GateLoader* loader = m_loader;
    const bool open = m_openCache != nullptr && !loader->subject().isFinished();
    GateViewState::Actions actions{
        .onMerge = [loader, method = m_settings.mergeMethod](GateViewState::Done done) {
            loader->merge(method, std::move(done));
        },
        .onOpenInCode = [loader] { loader->openInCode(); },
        .onBack = [loader] { loader->back(); },
    };
    if (open) {
        actions.onMarkReady = [loader, sync = m_settings.syncProject](GateViewState::Done done) {
            loader->markReady(thenSync(sync, loader, std::move(done)));
        };
        actions.onLoadBases = [loader](std::function<void(GateViewState::Bases)> done) {
            loader->loadBases([done = std::move(done)](std::expected<QStringList, ClientError> bases) {
                if (bases)
                    done(*bases);
                else
                    done(std::unexpected(bases.error().message()));
            });
        };
        // The new base reaches the store, and the change loads again from there.
        actions.onRetarget = [loader](const QString& base, GateViewState::Done done) {
            loader->retarget(base, std::move(done));
        };
    }
    if (loader->checkout())
        // After a push the forge is asked again, until it says whether the
        // change merges now; the push lasts until then.
        actions.onPush = [loader, screen = const_cast<GateScreen*>(this)](GateViewState::Done done) {
            screen->m_push = PushWait::begin(&PushWait::push, *screen, *loader, std::move(done));
        };
    return GateViewState::Inputs{
        .subject = currentSubject(),
        .files = loader->files(),
        .record = loader->record(),
        .pipeline = loader->pipeline(),
        .remote = m_project.remote(),
        .coolingHours = m_settings.coolingHours,
        .projectName = m_project.name(),
        .backTo = m_settings.backTo,
        .unpushed = loader->unpushed(),
        .actions = std::move(actions),
    };
}

#include "moc_gate_screen.cpp"
