/*
 * Lays out one project's upgrades, packages and services as a column of widgets that is filled
 * afresh on each change. The constructor ties the context's and the writes' change signals to
 * rebuild(), which first reads m_lists again and then refills m_column from it. Controls therefore
 * do not patch widgets: they alter the view's own state or ask m_writes for a change, and the next
 * rebuild shows the result. The hand-off follows a fixed order: the task is filed and saved, the
 * view is dismissed, and then the agent gets the task.
 */
#include "stackview/expanded_project.h"

#include "model/project.h"
#include "model/project_task.h"
#include "model/tavrin_package.h"
#include "model/tavrin_service.h"
#include "platform/store/model_context.h"
#include "stack/stack_color.h"
#include "stack/upgrade_report.h"
#include "stackview/agent_button.h"
#include "stackview/stack_box.h"
#include "ui/accent_button.h"
#include "ui/flow_row.h"
#include "ui/scroll_glide.h"
#include "ui/styled_label.h"

#include <QBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// How long the list takes to bring the opened package's row to its top.
constexpr std::chrono::milliseconds openingGlide{200};

} // namespace

// The base is built first, so it gets the title and onDismiss before the later initialisers move
// from those parameters. The context is kept by reference and has to outlive the view.
ExpandedProject::ExpandedProject(AccountEnvironment environment, ModelContext& context,
                                 AddressOpener::Launch openLink, Opening opening, std::function<void()> onDismiss,
                                 QWidget* parent)
    : ModalShell(opening.title, 700, onDismiss, parent), m_environment(environment), m_context(context),
      m_openLink(std::move(openLink)), m_opening(std::move(opening)), m_onDismiss(std::move(onDismiss)),
      m_writes(environment, ProjectListWrites::of(context)),
      m_column(new QWidget, QMargins(20, 20, 20, 20), 18)
{
    setObjectName(u"expandedProject"_s);
    // Set once: rebuild() refills the column inside this same content widget, and scrollToOpened()
    // searches it for the row.
    setContent(m_column.content());
    footer()->addStretch(1);
    auto* done = new AccentButton(u"Done"_s, GSFont::buttonSmall, 16, 8, 5);
    done->setObjectName(u"expandedProjectDone"_s);
    connect(done, &KitButton::clicked, this, &ModalShell::dismiss);
    footer()->addWidget(done);

    // The lists are read here ahead of rebuild() to check that the package is attached to the
    // project. If it is not, m_opened stays empty, no row opens and the first show does not
    // scroll.
    if (m_opening.initiallyOpen) {
        m_lists = ExpandedProjectLists::of(m_context, m_opening.projectName, m_opening.facts.repo);
        if (std::ranges::any_of(m_lists.attached,
                                [this](const CardPackage& card) { return card.id == *m_opening.initiallyOpen; }))
            m_opened = m_opening.initiallyOpen;
    }
    connect(&m_context, &ModelContext::changed, this, &ExpandedProject::rebuild);
    connect(&m_writes, &ProjectListWrites::stateChanged, this, &ExpandedProject::rebuild);
    // Runs last, once m_opened is settled, so the first fill already draws the opened row with its
    // command and briefing.
    rebuild();
}

// The exchange comes first in the condition, so the first show uses up the one scroll even when no
// package is open, and a later show leaves the user's position alone. The zero timer puts the
// scroll off until control is back in the event loop, since row positions can still change while
// the show event is handled.
void ExpandedProject::showEvent(QShowEvent* event)
{
    ModalShell::showEvent(event);
    if (!std::exchange(m_scrolled, true) && m_opened)
        QTimer::singleShot(0, this, &ExpandedProject::scrollToOpened);
}

// Finds the row by its object name, so the text built here must match the name packageRow() gives:
// "packageRow:" and the id without braces. It then climbs from the content to the nearest scroll
// area. With no such row, or no scroll area above it, nothing moves.
void ExpandedProject::scrollToOpened()
{
    QWidget* content = m_column.content();
    auto* row = content->findChild<QWidget*>(u"packageRow:"_s + m_opened->toString(QUuid::WithoutBraces));
    for (QWidget* up = content->parentWidget(); row && up; up = up->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
            // The row at the top, as far as the content lets it go.
            ScrollGlide::to(*scroll->verticalScrollBar(), row->mapTo(content, QPoint(0, 0)).y(), openingGlide,
                            look().motion);
            return;
        }
    }
}

// The lists are replaced before the refill because each section reads m_lists. References to cards
// or services from an earlier reading do not survive this call, which is why the click handlers
// capture ids by value.
void ExpandedProject::rebuild()
{
    m_lists = ExpandedProjectLists::of(m_context, m_opening.projectName, m_opening.facts.repo);
    m_column.refill([this](QVBoxLayout* column) {
        QWidget* content = m_column.content();
        column->addWidget(factsLine(content));
        addUpgradeGroups(column, content);
        column->addWidget(packagesSection(content));
        column->addWidget(servicesSection(content));
        // Added last, so a failure stands below both blocks.
        if (const std::optional<QString> failure = this->failure()) {
            auto* line = new StyledLabel(*failure, GSFont::small,
                                         StyledLabel::fixed(Palette::darkTavrin().danger), content);
            line->setObjectName(u"expandedProjectFailure"_s);
            line->setWrapping(0);
            column->addWidget(line);
        }
    });
}

// An empty count leaves the badge out, while a count of zero would still show a badge with 0.
QWidget* ExpandedProject::sectionHeader(const QString& title, std::optional<qsizetype> count, QWidget* parent) const
{
    auto* row = new QWidget(parent);
    auto* items = new QHBoxLayout(row);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(8);
    items->addWidget(new StyledLabel(title, GSFont::subheading, StyledLabel::role(&Palette::ink), row));
    if (count) {
        auto* badge = new StackBox(StackBox::Direction::horizontal, QMargins(8, 2, 8, 2), 6, row);
        badge->setFill(StackColor::faded(StackColor::stackTeal, 0.85));
        badge->items()->addWidget(
            new StyledLabel(QString::number(*count), GSFont::label, StyledLabel::fixed(StackColor::stackDeep), badge));
        items->addWidget(badge);
    }
    items->addStretch(1);
    return row;
}

// The number of attached packages comes from m_lists, the rest from the facts given at opening, so
// only the former follows a rebuild.
QWidget* ExpandedProject::factsLine(QWidget* parent) const
{
    auto* line = new QWidget(parent);
    line->setObjectName(u"expandedProjectFacts"_s);
    auto* flow = new FlowRow(14, line);
    for (const QString& fact : ExpandedProjectLists::facts(m_opening.facts, m_lists.attached.size()))
        flow->addWidget(new StyledLabel(fact, GSFont::monoTiny, StyledLabel::fixed(StackColor::stackSlate), line));
    return line;
}

QWidget* ExpandedProject::commandBlock(const QString& command, QWidget* parent) const
{
    return new CommandBlock(command,
                            CommandBlock::Options{.repo = m_opening.facts.repo,
                                                  .openInTerminal = m_environment.actions.openInTerminal},
                            parent);
}

// A hand-off failure goes ahead of one from the writes; handBatchToAgent() clears it when it
// starts.
std::optional<QString> ExpandedProject::failure() const
{
    return m_handOffFailure ? m_handOffFailure : m_writes.failure();
}

// Adds up to three parts: the hand-off row, the batch and the packages to move singly. The
// hand-off needs an agent action, something ready and a bench project for this repository. An
// empty list adds no box, so a project with nothing ready starts with its packages.
void ExpandedProject::addUpgradeGroups(QVBoxLayout* column, QWidget* parent)
{
    if (m_environment.actions.handToAgent && m_lists.hasReady()) {
        if (Project* project = ExpandedProjectLists::benchProject(m_context, m_opening.facts.repo))
            column->addWidget(handOffRow(*project, parent));
    }
    // The note travels with its box because explain() can place it only after the rows have been
    // added.
    auto group = [parent](const QString& note) {
        auto* box = new QWidget(parent);
        auto* items = new QVBoxLayout(box);
        items->setContentsMargins(0, 0, 0, 0);
        items->setSpacing(10);
        return std::pair{box, note};
    };
    auto explain = [](QWidget* box, const QString& note) {
        auto* line = new StyledLabel(note, GSFont::small, StyledLabel::fixed(StackColor::stackSlate), box);
        line->setWrapping(0);
        box->layout()->addWidget(line);
    };
    if (!m_lists.batchReady.isEmpty()) {
        auto [box, note] = group(u"Checked together — no two of these conflict once both move."_s);
        box->setObjectName(u"readyToUpgrade"_s);
        box->layout()->addWidget(sectionHeader(u"Ready to upgrade"_s, m_lists.batchReady.size(), box));
        if (m_lists.npmBatch)
            box->layout()->addWidget(commandBlock(*m_lists.npmBatch, box));
        // Ready packages the npm line cannot take move with their own lines.
        for (const CardPackage& card : m_lists.readyOnTheirOwn)
            box->layout()->addWidget(readyRow(card, box));
        explain(box, note);
        column->addWidget(box);
    }
    if (!m_lists.oneAtATime.isEmpty()) {
        auto [box, note] = group(u"Clear on their own, but they conflict with the batch above."_s);
        box->setObjectName(u"readyOneAtATime"_s);
        box->layout()->addWidget(sectionHeader(u"Ready, one at a time"_s, m_lists.oneAtATime.size(), box));
        for (const CardPackage& card : m_lists.oneAtATime)
            box->layout()->addWidget(readyRow(card, box));
        explain(box, note);
        column->addWidget(box);
    }
}

// The handler keeps the id, not the reference, since the project may be gone by the time of the
// click. It looks the project up again and skips a deleted one; if the fetch fails or finds no
// match, the click does nothing.
QWidget* ExpandedProject::handOffRow(Project& project, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(u"handOffRow"_s);
    auto* items = new QHBoxLayout(row);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(10);
    auto* agent = new AgentButton(row);
    agent->setObjectName(u"handOffToAgent"_s);
    agent->setAccessibleName(u"Hand the upgrade to an agent"_s);
    const QUuid id = project.id();
    connect(agent, &KitButton::clicked, this, [this, id] {
        // The project as it is at the click, should the bench have changed.
        for (Project* project : m_context.fetch<Project>().value_or(QList<Project*>()))
            if (project->id() == id && !project->isDeleted())
                return handBatchToAgent(*project);
    });
    items->addWidget(agent, 0, Qt::AlignTop);
    auto* sentence = new StyledLabel(u"Or hand it to an agent, with Tavrin's brief: it takes these on a branch of its "
                                     u"own, and comes back as a pull request to read."_s,
                                     GSFont::small, StyledLabel::fixed(StackColor::stackSlate), row);
    sentence->setWrapping(0);
    items->addWidget(sentence, 1);
    return row;
}

// The old failure is cleared first so that it cannot outlast a new attempt. On an error the
// rebuild shows the new one and the view stays open, with neither the dismissal nor the hand-off
// run.
void ExpandedProject::handBatchToAgent(Project& project)
{
    m_handOffFailure.reset();
    const std::expected<ProjectTask*, QString> task =
        UpgradeReport::fileAndSave(project, m_context, QDateTime::currentDateTimeUtc());
    if (!task) {
        m_handOffFailure = task.error();
        rebuild();
        return;
    }
    (*task)->setIsUnseen(false);
    // Closing may end this view: what comes after it is copied first.
    const auto handToAgent = m_environment.actions.handToAgent;
    // After this call no member may be touched, as the view may be destroyed. The next line uses
    // only the local copy of the action and the two objects passed to it.
    m_onDismiss();
    handToAgent(project, **task);
}

// A card with no single command still gets its name and jump, just without a command block.
QWidget* ExpandedProject::readyRow(const CardPackage& card, QWidget* parent) const
{
    auto* row = new QWidget(parent);
    auto* items = new QVBoxLayout(row);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(new StyledLabel(card.name, GSFont::small, StyledLabel::role(&Palette::ink), row));
    line->addWidget(new StyledLabel(card.jumpText(), GSFont::monoTiny, StyledLabel::fixed(StackColor::stackSlate), row));
    line->addStretch(1);
    items->addLayout(line);
    if (const std::optional<QString> command = ExpandedProjectLists::singleCommand(card))
        items->addWidget(commandBlock(*command, row));
    return row;
}

#include "moc_expanded_project.cpp"
