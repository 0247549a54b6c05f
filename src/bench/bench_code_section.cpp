#include "bench/bench_code_section.h"

#include "agents/agents_at_work.h"
#include "agents/claude_sessions.h"
#include "agents/handed_agent.h"
#include "app/alert_question.h"
#include "app/app_state.h"
#include "app/app_wide.h"
#include "bench/turn_publishing.h"
#include "code/workspace/code_workspace.h"
#include "codeview/claude_pane.h"
#include "codeview/code_main.h"
#include "codeview/code_sidebar.h"
#include "codeview/code_view.h"
#include "codeview/pull_requests_panel.h"
#include "loose/loose_file_windows.h"
#include "model/project.h"
#include "model/remote_source.h"
#include "platform/data_folder.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "screenkit/link_routing.h"
#include "ui/dialog_folder.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QFileInfo>
#include <QPointer>

BenchCodeSection::BenchCodeSection(AppState& state, QWidget& window, QObject* parent)
    : QObject(parent), m_state(state), m_window(window)
{
}

BenchCodeSection::~BenchCodeSection()
{
    // The view reads the workspace to its end.
    delete m_view.data();
}

QWidget* BenchCodeSection::window() const
{
    return m_window.window();
}

CodeWorkspace& BenchCodeSection::workspace()
{
    if (m_workspace)
        return *m_workspace;
    m_workspace = std::make_unique<CodeWorkspace>(m_state.wide().defaults(),
                                                  Drafts(dataFolder() + QStringLiteral("/drafts")));
    CodeWorkspace& workspace = *m_workspace;
    connect(&workspace, &CodeWorkspace::repositoryChanged, this, &BenchCodeSection::repositoryChanged);
    // Files handed to the app go to the window whose code section shows
    // their checkout.
    const auto showing = [this] { m_state.codeRequests().setShownCheckout(m_workspace->checkout()); };
    connect(&workspace, &CodeWorkspace::repositoryChanged, this, showing);
    connect(&workspace.checkoutScan(), &CheckoutScan::scanChanged, this, showing);
    workspace.outsideChanges().isOnScreen = &CodeUpkeep::anyWindowOnScreen;
    workspace.repositories().memory = {
        .value = [this](const QString& key) -> std::optional<QJsonValue> {
            if (const std::optional<WindowMemory>& memory = m_state.place().memory())
                return memory->value(key);
            return std::nullopt;
        },
        .store =
            [this](const QString& key, const QJsonValue& value) {
                if (const std::optional<WindowMemory>& memory = m_state.place().memory())
                    memory->store({{key, value}});
            },
    };
    findClones();
    workspace.openLooseFile = [](const QString& file) { LooseFileWindows::shared().open(file); };
    // A definition or reference outside the checkout (a system header, a
    // package's sources) opens in a window of its own, at its place.
    workspace.languageTools().openLooseFileAt = [](const QString& file, int line, TextRange range) {
        LooseFileWindows::shared().openAndReveal(file, line, range);
    };
    // Without the app's signed grants every repository stays undecided.
    if (SignedGrants* grants = m_state.wide().grants())
        workspace.languageTools().setTrust(LanguageTrust(m_state.wide().defaults(), *grants));
    workspace.tabSaving().confirmSave = [this](const QString& path) {
        switch (AlertQuestion::askToSave(&m_window,
                                         {QStringLiteral("Save your changes to ") + QFileInfo(path).fileName() + u'?',
                                          QStringLiteral("They are only in this tab until you do.")})) {
        case SaveAnswer::save:
            return CodeWorkspace::SaveAnswer::save;
        case SaveAnswer::dontSave:
            return CodeWorkspace::SaveAnswer::dontSave;
        case SaveAnswer::cancel:
            break;
        }
        return CodeWorkspace::SaveAnswer::cancel;
    };
    workspace.repositories().chooseFolder = [this](const QString& prompt,
                                                   const QString& message) -> std::optional<QString> {
        // A short title the window frame shows whole; the sentence stands
        // under the folders, where it has the dialog's width.
        QFileDialog dialog(&m_window, QStringLiteral("Add a Repository"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setLabelText(QFileDialog::Accept, prompt);
        DialogFolder::prepare(dialog);
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            auto* explanation = new QLabel(message, &dialog);
            explanation->setObjectName(QStringLiteral("folderQuestion"));
            explanation->setWordWrap(true);
            grid->addWidget(explanation, grid->rowCount(), 0, 1, grid->columnCount());
        }
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        DialogFolder::remember(dialog);
        return dialog.selectedFiles().constFirst();
    };
    workspace.pushTokens = [this](const QObject* context, TurnPublish::TokensDone done) {
        const std::optional<CodeRepoLink> repo = m_workspace->repositories().currentRepo();
        const std::optional<QString> path = repo ? m_workspace->repoLinks().remotePath(*repo) : std::nullopt;
        if (!path)
            return done({});
        TurnPublishing::pushTokens(m_state.wide(), *path, context, std::move(done));
    };
    // The agents are the app's, in terminals and behind the chats: a
    // checkout's agent is at work whichever way it runs, handed-over tasks
    // and drafts go to it, and a removed worktree stops its own.
    ClaudeSessions& agents = ClaudeSessions::shared();
    AgentsAtWork& atWork = m_state.wide().agents();
    workspace.agents().agentAt = [&atWork](const QString& folder) { return atWork.at(folder); };
    workspace.agents().endAgents = [&atWork](const QString& folder) { atWork.stop(folder); };
    connect(&atWork, &AgentsAtWork::changed, &workspace.agents(), &CheckoutAgents::agentsChanged);
    workspace.handover().startAgent = [this, &agents](const TaskHandover::AgentStart& start,
                                                      std::function<void()> taken) {
        HandedAgent::start(agents, chat(), start, std::move(taken));
    };
    workspace.handover().typeDraft = [this, &agents](const QString& folder, CodingAgent agent, const QString& draft) {
        HandedAgent::giveDraft(agents, chat(), folder, agent, draft);
    };
    workspace.itemTrash().confirmTrash = [this](const CodeWorkspace::TrashQuestion& question) {
        return AlertQuestion::ask(&m_window, question.message, question.informative,
                                  {{QStringLiteral("Move to Trash"), QMessageBox::AcceptRole},
                                   {QStringLiteral("Cancel"), QMessageBox::RejectRole}},
                                  1) == 0;
    };
    return workspace;
}

HandedAgent::Chat BenchCodeSection::chat() const
{
    AppWide& wide = m_state.wide();
    return {.sessions = wide.chats(),
            .preferred =
                wide.defaults().boolValue(DefaultsKeys::claudePaneChat).value_or(DefaultsKeys::claudePaneChatAbsent),
            .failed = [workspace = QPointer(m_workspace.get())](const QString& why) {
                if (workspace)
                    workspace->tell(why);
            }};
}

void BenchCodeSection::setOpenConnections(std::function<void()> openConnections)
{
    m_openConnections = std::move(openConnections);
}

CodeView& BenchCodeSection::view()
{
    if (!m_view) {
        m_view = new CodeView(workspace());
        m_view->setProjects(m_projects);
        m_view->sidebar()->pullsPanel().setAppState(&m_state);
        m_view->main()->setOpener(LinkRouting::opener(m_state));
        m_view->main()->openConnections = [this] {
            if (m_openConnections)
                m_openConnections();
        };
        AppWide& wide = m_state.wide();
        m_view->agentPlace()->setApp(
            {.state = &m_state, .chats = wide.chats(), .grants = wide.grants(), .defaults = &wide.defaults()});
    }
    return *m_view;
}

void BenchCodeSection::setProjects(const QList<Project*>& projects)
{
    if (projects != m_projects) {
        m_projects = projects;
        if (m_view)
            m_view->setProjects(projects);
    }
    findClones();
}

void BenchCodeSection::findClones()
{
    if (!m_workspace)
        return;
    QSet<QString> remotes;
    for (const Project* project : std::as_const(m_projects)) {
        const RemoteSource* remote = project->remote();
        if (!project->isDeleted() && remote)
            remotes.insert((remote->owner() + u'/' + remote->repo()).toLower());
    }
    if (m_searched && remotes == *m_searched)
        return;
    m_searched = remotes;
    m_workspace->repositories().discoverClones(remotes);
}

#include "moc_bench_code_section.cpp"
