#include "app/shell_window.h"

#include "app/app_state.h"
#include "app/app_wide.h"
#include "app/shell_log.h"
#include "model/project.h"
#include "platform/store/model_context.h"
#include "platform/store/store_health.h"
#include "platform/uuid_text.h"

#include <QCloseEvent>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int statusMilliseconds = 5000;

} // namespace

ShellWindow::ShellWindow(AppState& state, ModelContext& context, Content content) : state_(state), context_(context)
{
    setWindowTitle(QStringLiteral("Tavrin"));
    resize(1280, 860);
    if (content == Content::testHost) {
        auto* text = new QLabel(QStringLiteral("Tavrin is carrying the tests."));
        text->setAlignment(Qt::AlignCenter);
        text->setMinimumSize(320, 120);
        setCentralWidget(text);
        return;
    }
    setCentralWidget(benchBody());
    statusBar();

    connect(&StoreHealth::shared(), &StoreHealth::inMemoryReasonChanged, this, &ShellWindow::showStoreHealth);
    connect(&StoreHealth::shared(), &StoreHealth::failureChanged, this, &ShellWindow::showStoreHealth);
    connect(&context_, &ModelContext::changed, this, &ShellWindow::showProjects);
    connect(&state_.wide(), &AppWide::changed, this, [this](AppWide::Field field) {
        if (field == AppWide::Field::readStatus)
            showStatus();
        else if (field == AppWide::Field::themePreference || field == AppWide::Field::systemTheme ||
                 field == AppWide::Field::tint)
            showStoreHealth(); // its warning colours come from the palette
    });

    // What a link or a file from outside asked for, answered as far as this
    // window can: it lists projects, and has no task board or code section yet.
    connect(&state_, &AppState::openProjectIDChanged, this, [this] {
        if (const auto id = state_.openProjectID())
            selectProject(*id);
    });
    connect(&state_, &AppState::taskModalIDChanged, this, [this] {
        if (const auto id = state_.taskModalID())
            note(QStringLiteral("A link asked for task %1; Tavrin has no task board yet.").arg(uuidText(*id)));
    });
    auto codeNote = [this](const std::optional<AppState::CodeRequest>& request) {
        if (request)
            note(QStringLiteral(
                     "A link asked for the repository %1; Tavrin has no code section yet, so nothing was opened.")
                     .arg(request->remotePath));
    };
    connect(&state_, &AppState::codeRequestChanged, this, [this, codeNote] { codeNote(state_.codeRequest()); });
    // Nothing here could confirm and open it, so the link is not kept waiting.
    connect(&state_, &AppState::pendingCodeLinkChanged, this, [this, codeNote] {
        if (const auto request = state_.pendingCodeLink()) {
            codeNote(request);
            state_.declineCodeLink();
        }
    });
    connect(&state_, &AppState::fileRequestChanged, this, [this] {
        if (const auto request = state_.fileRequest())
            note(QStringLiteral("Tavrin does not open files yet: %1").arg(request->file.toLocalFile()));
    });
    connect(&state_, &AppState::folderRequestChanged, this, [this] {
        if (const auto folder = state_.folderRequest())
            note(QStringLiteral("Tavrin does not open folders yet: %1").arg(folder->toLocalFile()));
    });

    showStoreHealth();
    showProjects();
}

QWidget* ShellWindow::benchBody()
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);

    banner_ = new QLabel;
    banner_->setWordWrap(true);
    banner_->setObjectName(QStringLiteral("inMemoryBanner"));
    failure_ = new QLabel;
    failure_->setWordWrap(true);
    failure_->setObjectName(QStringLiteral("saveFailure"));
    agentProblem_ = new QLabel;
    agentProblem_->setWordWrap(true);
    agentProblem_->setObjectName(QStringLiteral("agentProblem"));
    agentProblem_->hide();
    heading_ = new QLabel;
    auto* missing = new QLabel(QStringLiteral("The bench window with its boards is not built yet. "
                                              "This list shows the projects in your bench."));
    missing->setWordWrap(true);
    projects_ = new QListWidget;
    projects_->setObjectName(QStringLiteral("projects"));
    projects_->setSelectionMode(QAbstractItemView::SingleSelection);

    layout->addWidget(banner_);
    layout->addWidget(failure_);
    layout->addWidget(agentProblem_);
    layout->addWidget(heading_);
    layout->addWidget(missing);
    layout->addWidget(projects_, 1);
    return body;
}

void ShellWindow::showStoreHealth()
{
    const Palette& palette = state_.wide().palette();
    const QString warning = QStringLiteral("QLabel { background: %1; color: %2; padding: 8px; }")
                                .arg(palette.danger.name(), palette.bg.name());
    const std::optional<QString> reason = StoreHealth::shared().inMemoryReason();
    banner_->setVisible(reason.has_value());
    banner_->setText(QStringLiteral("Nothing you change is being kept. ") + reason.value_or(QString()));
    banner_->setStyleSheet(warning);

    const auto failure = StoreHealth::shared().failure();
    failure_->setVisible(failure.has_value());
    if (failure)
        failure_->setText(
            QStringLiteral("Your edits are not being kept: the last save failed at %1. %2")
                .arg(QLocale::system().toString(failure->at.toLocalTime(), QLocale::ShortFormat), failure->message));
    failure_->setStyleSheet(warning);
    agentProblem_->setStyleSheet(warning);
}

void ShellWindow::showAgentProblem(const std::optional<QString>& problem)
{
    agentProblem_->setVisible(problem.has_value());
    agentProblem_->setText(problem.value_or(QString()));
}

void ShellWindow::showProjects()
{
    QList<Project*> projects = context_.fetch<Project>().value_or(QList<Project*>{});
    std::ranges::sort(projects, [](const Project* a, const Project* b) {
        return QString::localeAwareCompare(a->name(), b->name()) < 0;
    });
    heading_->setText(projects.size() == 1 ? QStringLiteral("1 project")
                                           : QStringLiteral("%1 projects").arg(projects.size()));
    const QVariant selected = projects_->currentItem() ? projects_->currentItem()->data(Qt::UserRole) : QVariant();
    projects_->clear();
    for (const Project* project : projects) {
        auto* item = new QListWidgetItem(project->name() + QStringLiteral("  \u2014  ") + rawText(project->stage()));
        item->setData(Qt::UserRole, project->id());
        projects_->addItem(item);
        if (selected == QVariant(project->id()))
            projects_->setCurrentItem(item);
    }
}

void ShellWindow::selectProject(const QUuid& id)
{
    for (int row = 0; row < projects_->count(); ++row) {
        if (projects_->item(row)->data(Qt::UserRole).toUuid() == id) {
            projects_->setCurrentRow(row);
            projects_->scrollToItem(projects_->item(row));
            return;
        }
    }
    note(QStringLiteral("A link asked for a project that is not in this bench."));
}

void ShellWindow::showStatus()
{
    const std::optional<QString> status = state_.wide().readStatus();
    if (status)
        statusBar()->showMessage(*status);
    else
        statusBar()->clearMessage();
}

void ShellWindow::note(const QString& text)
{
    qCInfo(lcShell, "%s", qPrintable(text));
    statusBar()->showMessage(text, statusMilliseconds);
}

void ShellWindow::closeEvent(QCloseEvent* event)
{
    if (closeCheck_ && !closeCheck_())
        event->ignore();
    else
        event->accept();
}
