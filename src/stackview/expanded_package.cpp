/*
 * Shows one package in a modal shell: its versions, briefing, projects and their verdicts. What is
 * shown comes from PackageDetailState; the buttons call its methods, its changed signal starts a
 * timer, and the timeout makes the whole content again. A cache change goes to the state first,
 * through reload. The footer is made once and must exist before the first rebuild, which sets its
 * Remove button. Once the state has no snapshot, the detail dismisses itself.
 */
#include "stackview/expanded_package.h"

#include "model/tavrin_analysis.h"
#include "platform/store/model_context.h"
#include "screenkit/blocker_lines.h"
#include "screenkit/verdict_pill.h"
#include "stack/backend_address.h"
#include "stack/stack_color.h"
#include "stackview/briefing_view.h"
#include "stackview/confirm_badge.h"
#include "stackview/package_tile.h"
#include "stackview/replace_keeping_focus.h"
#include "stackview/stack_chip.h"
#include "stackview/stack_frame.h"
#include "stackview/upgrade_plan_view.h"
#include "ui/accent_button.h"
#include "ui/outline_button.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"

#include <QBoxLayout>
#include <QComboBox>

namespace {

const GSFont detailPillStyle = GSFontStyles::monoStyle(15, GSFont::TextStyle::title3, 0.06);
const GSFont detailRowVersionStyle = GSFont::mono;
const GSFont detailBadgeStyle = GSFont::label;
const GSFont detailLinkStyle = GSFont::body;
const GSFont detailSummaryStyle = GSFont::prose;
const GSFont detailLabelStyle = GSFont::small;
const GSFont detailHeadingStyle = GSFont::subheading;
const GSFont detailButtonStyle = GSFont::buttonSmall;

const QString detailVerdictNote = QStringLiteral(
    "Verdicts read what your packages declare about each other. Tavrin doesn't run your build, so \"ready\" means "
    "nothing is stopping you \u2014 not that the upgrade is painless.");

StyledLabel* detailRoleLabel(const QString& text, const GSFont& font, QColor Palette::*role, QWidget* parent)
{
    return new StyledLabel(text, font, StyledLabel::role(role), parent);
}

} // namespace

// The dismiss callback goes to both the shell and the state, so it is copied; moving it into the
// first would leave the second with an emptied one. The opener is used once and can be moved.
ExpandedPackage::ExpandedPackage(AccountEnvironment environment, ModelContext& caches, AddressOpener::Launch openLink,
                                 QUuid packageID, std::function<void()> onDismiss, QWidget* parent)
    : ModalShell(QString(), 640, onDismiss, parent), m_caches(caches), m_environment(environment),
      m_openLink(std::move(openLink)), m_state(environment, caches, packageID, onDismiss)
{
    setObjectName(QStringLiteral("expandedPackage"));
    m_rebuild.setSingleShot(true);
    m_rebuild.setInterval(0);
    connect(&m_rebuild, &QTimer::timeout, this, &ExpandedPackage::rebuild);
    // A change often starts in a click on a button that the rebuild replaces. Waiting for the
    // event loop lets the click handler finish while its button still exists, and folds several
    // changes into one rebuild.
    connect(&m_state, &PackageDetailState::changed, this, [this] { m_rebuild.start(); });
    connect(&caches, &ModelContext::changed, this, [this] { m_state.reload(); });
    fillFooter();
    rebuild();
}

void ExpandedPackage::fillFooter()
{
    m_remove = new OutlineButton(QStringLiteral("Remove"), detailButtonStyle, 14, 8, 5);
    m_remove->setObjectName(QStringLiteral("packageRemove"));
    connect(m_remove, &KitButton::clicked, this, [this] { m_state.removePackage(); });
    footer()->addWidget(m_remove);
    // The snapshot may be missing even as the detail opens, when the package has already left the
    // caches; the button is then left out.
    if (m_state.snapshot() && !m_state.snapshot()->homepage.isEmpty()) {
        auto* homepage = new OutlineButton(QStringLiteral("Homepage"), detailButtonStyle, 14, 8, 5);
        homepage->setObjectName(QStringLiteral("packageHomepage"));
        // Copied into the click handler, so that a click doesn't depend on a snapshot that may
        // have been replaced or dropped since.
        const QString address = m_state.snapshot()->homepage;
        // The account sent the address: only a web page with a host opens.
        connect(homepage, &KitButton::clicked, this, [this, address] {
            // An address that openableAddress refuses gives no value, and the click then does
            // nothing.
            if (const std::optional<QUrl> url = openableAddress(address))
                m_openLink(*url);
        });
        footer()->addWidget(homepage);
    }
    footer()->addStretch(1);
    auto* done = new AccentButton(QStringLiteral("Done"), detailButtonStyle, 16, 8, 5);
    done->setObjectName(QStringLiteral("packageDone"));
    connect(done, &KitButton::clicked, this, &ModalShell::dismiss);
    footer()->addWidget(done);
}

void ExpandedPackage::rebuild()
{
    // This test guards makeContent and makeProjectRow, which read the snapshot without testing it.
    if (!m_state.snapshot()) {
        // The package has left the caches: nothing to show, and the detail goes.
        if (!m_dismissed) {
            // Set before the call, because dismissing can lead back here, and the timer can fire
            // again before the widget is gone. The owner is thus told once.
            m_dismissed = true;
            dismiss();
        }
        return;
    }
    setTitle(m_state.snapshot()->packageName);
    // The footer outlives the rebuild, so its button is updated in place. The buttons in the
    // content take their enabled state as they are made.
    m_remove->setEnabled(!m_state.working());
    // The swap takes the focused widget away with the rest of the old content, so it runs inside
    // the helper that looks after the focus.
    replaceKeepingFocus(*this, [this] { setContent(makeContent()); });
}

// Builds the whole column from the current state and returns it without a parent, for setContent
// to place. It needs a snapshot, and the reference to it is used only within this call.
QWidget* ExpandedPackage::makeContent()
{
    const PackageSnapshot& package = *m_state.snapshot();
    const bool skipped = m_state.latestSkipped();
    // One colour serves both version pills. A skipped version turns them slate, so the size of a
    // jump the user has set aside no longer stands out.
    const QColor jumpColour = skipped ? StackColor::stackSlate : PackageTile::hueOf(m_state.jump());
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(20);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    using VersionMark = PackageTile::VersionMark;
    // Adds a version and its label to the top row in the order of the calls. A skipped latest
    // version is drawn at 0.75 opacity with a slate line through it; a plain one is drawn in full,
    // without a line.
    const auto pill = [&](const QString& version, const QString& label, VersionMark mark) {
        const bool struck = mark == VersionMark::skipped;
        auto* group = new QHBoxLayout;
        group->setSpacing(7);
        group->addWidget(new StackChip(version, {.font = detailPillStyle,
                                                 .text = StackColor::faded(jumpColour, struck ? 0.75 : 1),
                                                 .ground = StackColor::faded(StackColor::stackDeep, 0.7),
                                                 .horizontalPadding = 10,
                                                 .verticalPadding = 6,
                                                 .radius = 8,
                                                 .strike = struck ? std::optional(StackColor::stackSlate) : std::nullopt},
                                       content));
        group->addWidget(detailRoleLabel(label, detailLabelStyle, &Palette::ink2, content));
        top->addLayout(group);
    };
    // The pill shows the range the package is declared with, while the briefing below is given the
    // installed version.
    if (package.installedRange)
        pill(*package.installedRange, QStringLiteral("installed"), VersionMark::plain);
    if (package.latestVersion)
        pill(*package.latestVersion, QStringLiteral("latest"), skipped ? VersionMark::skipped : VersionMark::plain);
    top->addStretch(1);
    top->addWidget(new StackChip(package.registry.toUpper(), {.font = detailBadgeStyle,
                                                              .text = StackColor::stackDeep,
                                                              .ground = StackColor::faded(StackColor::stackPaper, 0.7),
                                                              .horizontalPadding = 9,
                                                              .verticalPadding = 3},
                                 content));
    // The un-skip text reads latestVersion without a test, so a version may count as skipped only
    // while a latest one is known. With 5.0.0 skipped the button says "Un-skip 5.0.0".
    if (m_state.offersSkip()) {
        auto* skip = new OutlineButton(skipped ? QStringLiteral("Un-skip ") + *package.latestVersion
                                               : QStringLiteral("Skip this version"),
                                       detailButtonStyle, 12, 6, 6, std::nullopt, content);
        skip->setObjectName(QStringLiteral("packageSkip"));
        skip->setEnabled(!m_state.working());
        connect(skip, &KitButton::clicked, this, [this] { m_state.toggleSkip(); });
        top->addWidget(skip);
    }
    column->addLayout(top);

    if (!package.summary.isEmpty()) {
        auto* summary = detailRoleLabel(package.summary, detailSummaryStyle, &Palette::ink2, content);
        summary->setWrapping(0);
        column->addWidget(summary);
    }
    // A briefing needs both a bump and a version to go to; without either there is no upgrade to
    // describe.
    if (package.bump && package.latestVersion)
        column->addWidget(new BriefingView(
            m_environment, m_caches, m_openLink,
            {package.packageName, package.registry, package.installedVersion, *package.latestVersion}, content));

    auto* projects = new QVBoxLayout;
    projects->setSpacing(10);
    auto* heading = new QHBoxLayout;
    heading->addWidget(detailRoleLabel(QStringLiteral("Projects"), detailHeadingStyle, &Palette::ink, content));
    heading->addStretch(1);
    // Read once for the toggle and the add row, so that both go by the same list.
    const QStringList addable = m_state.addableProjects();
    if (!addable.isEmpty()) {
        auto* toggle = new QuietButton(m_state.addingProject() ? QStringLiteral("Cancel") : QStringLiteral("+ add project"),
                                       detailLabelStyle, std::nullopt, content);
        toggle->setObjectName(QStringLiteral("packageAddToggle"));
        connect(toggle, &KitButton::clicked, this, [this] { m_state.toggleAdding(); });
        heading->addWidget(toggle);
    }
    projects->addLayout(heading);
    // The list is tested again because adding mode may still be on when the last addable project
    // has been attached; the row would otherwise offer an empty choice.
    if (m_state.addingProject() && !addable.isEmpty()) {
        auto* addRow = new QHBoxLayout;
        addRow->setSpacing(8);
        auto* choice = new QComboBox(content);
        choice->setObjectName(QStringLiteral("packageProjectChoice"));
        choice->setAccessibleName(QStringLiteral("Project"));
        choice->addItems(addable);
        // Selected before the signal is connected. Filling an empty box makes its first item
        // current and signals it, so with "a" and "b" listed and "b" chosen, an earlier connection
        // would write "a" into the state.
        choice->setCurrentText(m_state.chosenProject());
        connect(choice, &QComboBox::currentTextChanged, this,
                [this](const QString& name) { m_state.setChosenProject(name); });
        addRow->addWidget(choice, 1);
        auto* add = new AccentButton(QStringLiteral("Add"), detailButtonStyle, 14, 6, 5, content);
        add->setObjectName(QStringLiteral("packageAddProject"));
        // Off while a write is under way, and while no project is chosen, as there would be
        // nothing to attach.
        add->setEnabled(!m_state.working() && !m_state.chosenProject().isEmpty());
        connect(add, &KitButton::clicked, this, [this] { m_state.attachProject(); });
        addRow->addWidget(add);
        projects->addLayout(addRow);
    }
    const QList<PackageDetailState::ProjectRow> rows = m_state.rows();
    // The note on verdicts belongs to the rows and is left out when there are none.
    if (rows.isEmpty()) {
        auto* none = detailRoleLabel(QStringLiteral("No projects mapped yet"), detailLabelStyle, &Palette::dim, content);
        none->setWrapping(0);
        projects->addWidget(none);
    } else {
        for (const PackageDetailState::ProjectRow& row : rows)
            projects->addWidget(makeProjectRow(row, content));
        projects->addSpacing(4);
        auto* note = detailRoleLabel(detailVerdictNote, detailLabelStyle, &Palette::dim, content);
        note->setWrapping(0);
        projects->addWidget(note);
    }
    column->addLayout(projects);
    if (m_state.failure()) {
        auto* failure = detailRoleLabel(*m_state.failure(), detailLabelStyle, &Palette::danger, content);
        failure->setObjectName(QStringLiteral("packageFailure"));
        failure->setWrapping(0);
        column->addWidget(failure);
    }
    return content;
}

QWidget* ExpandedPackage::makeProjectRow(const PackageDetailState::ProjectRow& row, QWidget* parent)
{
    // The state names the project whose removal awaits a second click. It is kept there and not in
    // the badge, because each rebuild makes new badges and would lose it.
    const bool confirming = m_state.confirmingRemoval() == row.name;
    // Confirming outranks the jump: a row that is behind and also being removed gets the red
    // outline. A row with neither gets a fainter slate one, at 0.25 where the others have 0.5.
    const QColor outline = confirming ? StackColor::faded(StackColor::stackRed, 0.5)
                           : row.jump ? StackColor::faded(PackageTile::hueOf(row.jump), 0.5)
                                      : StackColor::faded(StackColor::stackSlate, 0.25);
    auto* frame = new StackFrame(StackColor::faded(StackColor::stackDeep, 0.35), outline, 8, parent);
    frame->setObjectName(QStringLiteral("packageProjectRow"));
    frame->setAccessibleName(row.name);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(8);
    auto* line = new QHBoxLayout;
    line->setSpacing(12);
    const QString packageName = m_state.snapshot()->packageName;
    // Only a known project can be opened, so any other shows its name as plain text.
    if (row.known) {
        auto* link = new QuietButton(row.name, detailLinkStyle, StackColor::stackPaper, frame);
        link->setObjectName(QStringLiteral("packageProjectLink"));
        link->setToolTip(QStringLiteral("Open %1, with %2 expanded").arg(row.name, packageName));
        const QUuid id = m_state.snapshot()->id;
        // Name and id are copied, since the row lasts only for the build and the snapshot may
        // change before the click. The project is focused before the dismiss, which starts to take
        // this detail down.
        connect(link, &KitButton::clicked, this, [this, name = row.name, id] {
            m_environment.actions.focus(name, id);
            dismiss();
        });
        line->addWidget(link);
    } else {
        line->addWidget(new StyledLabel(row.name, detailLinkStyle, StyledLabel::fixed(StackColor::stackPaper), frame));
    }
    // A row at 4.2.0 with a jump to 5.0.0 reads "4.2.0 → 5.0.0"; without a jump it reads "4.2.0".
    // A missing version shows as a dash, and the arrow can still follow it.
    QString version = row.version.value_or(QStringLiteral("\u2014"));
    if (row.jump)
        version += QStringLiteral(" \u2192 ") + m_state.snapshot()->latestVersion.value_or(QString());
    line->addWidget(new StyledLabel(version, detailRowVersionStyle,
                                    StyledLabel::fixed(StackColor::faded(StackColor::stackPaper, 0.55)), frame));
    line->addStretch(1);
    if (row.analysis) {
        // The analysis holds its state as raw text. Text that matches no known state counts as
        // unknown, so the row still gets a pill.
        const UpgradeState state = fromRawText<UpgradeState>(row.analysis->stateRaw()).value_or(UpgradeState::unknown);
        line->addWidget(new VerdictPill(state, row.analysis->upgradePlan().size(), frame));
    }
    auto* detach = new ConfirmBadge(ConfirmBadge::Idle::outlined,
                                    QStringLiteral("Remove %1 from %2").arg(packageName, row.name), frame);
    detach->setObjectName(QStringLiteral("packageDetach"));
    detach->setConfirming(confirming);
    detach->setEnabled(!m_state.working());
    connect(detach, &KitButton::clicked, this, [this, name = row.name] { m_state.detachProject(name); });
    line->addWidget(detach);
    column->addLayout(line);
    if (row.analysis)
        column->addLayout(analysisLines(*row.analysis, packageName, frame));
    return frame;
}

// The layout comes back without a parent and the caller adds it to the row's column; the widgets
// in it belong to the given parent. With no blockers, reason or plan it comes back empty.
QVBoxLayout* ExpandedPackage::analysisLines(const TavrinAnalysis& analysis, const QString& packageName,
                                            QWidget* parent)
{
    // What stands in the way (or why no verdict was reached), then the steps
    // that lead past it, set in under the row's line.
    auto* lines = new QVBoxLayout;
    lines->setContentsMargins(12, 0, 0, 0);
    lines->setSpacing(8);
    // Blockers outrank the reason, so the two never show together. The reason shows only when the
    // state isn't clear and the text isn't empty.
    if (!analysis.blockers().isEmpty()) {
        auto* blockers = new BlockerLines(analysis.blockers(), packageName, parent);
        blockers->setObjectName(QStringLiteral("packageBlockers"));
        lines->addWidget(blockers);
    } else if (analysis.stateRaw() != rawText(UpgradeState::clear) && analysis.unknownReason() &&
               !analysis.unknownReason()->isEmpty()) {
        // The full stop is added here, so the reason is expected without one: "no manifest found"
        // shows as "no manifest found."
        auto* reason = new StyledLabel(*analysis.unknownReason() + u'.', detailLabelStyle,
                                       StyledLabel::fixed(StackColor::faded(StackColor::stackPaper, 0.72)), parent);
        reason->setObjectName(QStringLiteral("packageUnknownReason"));
        reason->setWrapping(0);
        lines->addWidget(reason);
    }
    // Tested apart from the branches above, so a plan can follow blockers, a reason or neither.
    if (!analysis.upgradePlan().isEmpty())
        lines->addWidget(
            new UpgradePlanView(analysis.upgradePlan(), analysis.registry(), UpgradePlanView::Commands::shown, parent));
    return lines;
}

#include "moc_expanded_package.cpp"
