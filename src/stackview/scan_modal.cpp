/*
 * Builds the repository scan dialog as three columns drawn from ScanState: repositories to scan,
 * findings not yet tracked, and packages already tracked. The buttons call into the state and
 * change no widget themselves. A change in the state or the model context starts a zero-length
 * timer, whose timeout makes the columns again from scratch. Only the footer, with its problem
 * line and Close button, is kept between rebuilds.
 */
#include "stackview/scan_modal.h"

#include "model/category.h"
#include "model/project.h"
#include "model/tavrin_package.h"
#include "model/tavrin_project_ref.h"
#include "platform/counted_text.h"
#include "platform/store/model_context.h"
#include "stack/registry_search.h"
#include "stack/stack_color.h"
#include "stackview/replace_keeping_focus.h"
#include "stackview/stack_chip.h"
#include "stackview/sunk_row.h"
#include "ui/accent_button.h"
#include "ui/colour_dot.h"
#include "ui/hairline.h"
#include "ui/look_scope.h"
#include "ui/palette_ground.h"
#include "ui/quiet_button.h"
#include "ui/quiet_scroll.h"
#include "ui/styled_label.h"

#include <QBoxLayout>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Height at a text scale of 1; makeColumns() multiplies it by the current scale, so a scale of
// 1.25 gives 700.
constexpr int scanColumnHeight = 560;

// The three columns ask for their full height but give way to a short window:
// each column's list scrolls on its own, so the action row under the first
// stays in view instead of sliding below the modal's fold.
class ScanColumns : public QWidget {
public:
    explicit ScanColumns(int height) : m_height(height) {}
    // The width still comes from the layout and only the height is replaced. Being a hint and not
    // a fixed size, it lets the layout around it give the columns less.
    QSize sizeHint() const override { return {QWidget::sizeHint().width(), m_height}; }

private:
    int m_height;
};

const GSFont scanHeadStyle = GSFont::sectionLabel;
const GSFont scanMonoSmallStyle = GSFont::monoTiny;
const GSFont scanTextStyle = GSFont::small;
const GSFont scanNameStyle = GSFont::body;

// The role is a pointer to a Palette member rather than a finished colour, so callers name which
// colour they want and the label resolves it. Text too long for its place is cut at the right.
StyledLabel* scanLabel(const QString& text, const GSFont& font, QColor Palette::*role, QWidget* parent)
{
    auto* made = new StyledLabel(text, font, StyledLabel::role(role), parent);
    made->setElide(Qt::ElideRight);
    return made;
}

// Exactly "gitlab" gets the orange ground; another provider text, "github" included, gets the
// faded paper one.
StackChip* scanProviderBadge(const QString& provider, QWidget* parent)
{
    return new StackChip(provider, {.font = GSFont::monoTiny,
                                    .text = StackColor::stackDeep,
                                    .ground = provider == u"gitlab" ? StackColor::stackOrange
                                                                    : StackColor::faded(StackColor::stackPaper, 0.7),
                                    .horizontalPadding = 7,
                                    .verticalPadding = 1},
                         parent);
}

// A row of a column's list: items side by side, 4 above and below.
QHBoxLayout* scanListRow(QVBoxLayout* list)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(8);
    list->addLayout(row);
    return row;
}

// A count in the column's heading, then a quiet button.
QWidget* scanCountAndButton(const QString& count, QuietButton* button)
{
    auto* trailing = new QWidget;
    auto* row = new QHBoxLayout(trailing);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new StyledLabel(count, GSFont::monoTiny, StyledLabel::role(&Palette::dim), trailing));
    button->setParent(trailing);
    row->addWidget(button);
    return trailing;
}

} // namespace

// The footer is built once here, while the columns come from rebuild(). The first rebuild() runs
// directly, so the dialog has content before load() is started; later ones go through the timer.
ScanModal::ScanModal(AccountEnvironment environment, ModelContext& context, AppWide& wide,
                     std::function<void()> onDismiss, QWidget* parent)
    : ModalShell(QStringLiteral("Scan repositories"), 1080, onDismiss, parent),
      m_state(std::move(environment), context, wide)
{
    setObjectName(QStringLiteral("scanModal"));
    m_problem = new StyledLabel(QString(), scanTextStyle, StyledLabel::role(&Palette::danger));
    m_problem->setObjectName(QStringLiteral("scanProblem"));
    m_problem->setWrapping(2);
    footer()->addWidget(m_problem, 1);
    footer()->addStretch(1);
    auto* close = new AccentButton(QStringLiteral("Close"), GSFont::buttonSmall, 16, 8, 5);
    close->setObjectName(QStringLiteral("scanClose"));
    connect(close, &KitButton::clicked, this, &ModalShell::dismiss);
    footer()->addWidget(close);
    m_rebuild.setSingleShot(true);
    // A zero interval fires once control is back in the event loop. Several changes in a row
    // therefore lead to one rebuild, and the columns are not replaced while the click handler of
    // one of their own buttons is still running.
    m_rebuild.setInterval(0);
    connect(&m_rebuild, &QTimer::timeout, this, &ScanModal::rebuild);
    connect(&m_state, &ScanState::changed, this, [this] { m_rebuild.start(); });
    connect(&context, &ModelContext::changed, this, [this] { m_rebuild.start(); });
    rebuild();
    m_state.load();
}

bool ScanModal::event(QEvent* event)
{
    // The columns' height follows the text scale.
    if (event->type() == LookScope::changeEventType())
        m_rebuild.start();
    return ModalShell::event(event);
}

void ScanModal::rebuild()
{
    // The problem label sits in the footer, outside the content being replaced, so it is updated
    // in place and hidden when there is nothing to report.
    m_problem->setText(m_state.problem().value_or(QString()));
    m_problem->setVisible(m_state.problem().has_value());
    // The focused control is found again by object name and accessible name together. Rows of one
    // list share an object name, so their accessible names must tell them apart and stay the same
    // from one rebuild to the next.
    replaceKeepingFocus(*this, [this] { setContent(makeColumns()); });
}

QWidget* ScanModal::makeColumns()
{
    // The scale is read once per build and ScanColumns keeps the resulting height, which is why a
    // change of look has to go through a rebuild.
    auto* columns = new ScanColumns(int(scanColumnHeight * look().textScale));
    auto* row = new QHBoxLayout(columns);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The three columns have equal stretch and the hairlines have none, so the width left beside
    // the lines is shared evenly.
    row->addWidget(repositoryColumn(), 1);
    row->addWidget(new Hairline(Qt::Vertical, columns));
    row->addWidget(untrackedColumn(), 1);
    row->addWidget(new Hairline(Qt::Vertical, columns));
    row->addWidget(trackingColumn(), 1);
    return columns;
}

// Stacks a heading, an optional widget under it and the scrolling list. `trailing` and `under` may
// be null. The widgets passed in come without a parent and are taken over here, so a caller must
// not delete them or use them in a second column.
QWidget* ScanModal::makeColumn(const QString& title, QWidget* trailing, QWidget* under, QWidget* list)
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new PaletteGround(&Palette::sunk, 0, column);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(14, 10, 14, 10);
    headerRow->setSpacing(10);
    headerRow->addWidget(scanLabel(title.toUpper(), scanHeadStyle, &Palette::ink, header));
    headerRow->addStretch(1);
    if (trailing) {
        trailing->setParent(header);
        headerRow->addWidget(trailing);
    }
    layout->addWidget(header);
    if (under)
        layout->addWidget(under);
    auto* scroll = new QuietScroll(column);
    scroll->setThumbWidth(2.4);
    list->setContentsMargins(14, 14, 14, 14);
    scroll->setContent(list);
    // The scroll area alone has stretch, so it takes up the height the fixed parts leave,
    // including parts a caller appends to the layout afterwards.
    layout->addWidget(scroll, 1);
    return column;
}

// Stands in for a list that has nothing to show. An empty `second` leaves out the smaller line
// altogether, so no gap remains for it.
QWidget* ScanModal::message(const QString& title, const QString& second, QWidget* parent)
{
    auto* block = new QWidget(parent);
    block->setObjectName(QStringLiteral("scanMessage"));
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(6);
    auto* heading = new StyledLabel(title, scanTextStyle, StyledLabel::role(&Palette::ink2), block);
    heading->setWrapping(0);
    layout->addWidget(heading);
    if (!second.isEmpty()) {
        auto* line = new StyledLabel(second, scanMonoSmallStyle, StyledLabel::role(&Palette::dim), block);
        line->setWrapping(0);
        layout->addWidget(line);
    }
    return block;
}

// Lists the repositories that can be chosen, then the account's projects that are not on the
// bench, and puts the scan button below the scrolling part. The second section does not depend on
// the first: it appears even while the first shows its loading or empty message.
QWidget* ScanModal::repositoryColumn()
{
    const QList<ScanState::Connected> connected = m_state.connected();
    QWidget* trailing = nullptr;
    if (!m_state.loading() && !connected.isEmpty()) {
        // One chosen repository is enough to turn the label to "None". With 2 of 5 chosen the
        // heading reads "2 / 5" and "None"; with 0 chosen it reads "0 / 5" and "All".
        auto* all = new QuietButton(m_state.selected().isEmpty() ? QStringLiteral("All") : QStringLiteral("None"),
                                    scanTextStyle);
        all->setObjectName(QStringLiteral("scanToggleAll"));
        connect(all, &KitButton::clicked, this, [this] { m_state.toggleAll(); });
        trailing = scanCountAndButton(QStringLiteral("%1 / %2").arg(m_state.selected().size()).arg(connected.size()), all);
    }
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setSpacing(12);
    if (m_state.loading()) {
        column->addWidget(message(QStringLiteral("Loading\u2026"), QString(), list));
    } else if (connected.isEmpty()) {
        column->addWidget(message(QStringLiteral("No project on the bench has a repository yet."),
                                  QStringLiteral("Open a project and choose Connect Repo. It joins the scan from there."),
                                  list));
    } else {
        auto* rows = new QVBoxLayout;
        rows->setSpacing(2);
        for (const ScanState::Connected& entry : connected) {
            const bool selected = m_state.selected().contains(entry.key);
            auto* button = new SunkRow(SunkRow::Direction::horizontal, 4, list);
            button->setObjectName(QStringLiteral("scanRepository"));
            // The choice goes into the description, not the name. The name is what brings the
            // keyboard back after a rebuild, so a name that changed with the choice would lose the
            // focus on the very press that toggles the row.
            button->setAccessibleName(entry.project->name());
            button->setAccessibleDescription(selected ? QStringLiteral("chosen") : QStringLiteral("not chosen"));
            QBoxLayout* row = button->items();
            row->setSpacing(8);
            row->addWidget(new StyledLabel(selected ? QStringLiteral("\u2611") : QStringLiteral("\u2610"), scanNameStyle,
                                           StyledLabel::role(selected ? &Palette::accent : &Palette::dim), button));
            const Category* category = entry.project->category();
            // A project without a category has no hue of its own. Its dot falls back to the
            // palette's rule colour, looked up from the look passed to the function and not fixed
            // here.
            const std::optional<QColor> hue = category ? std::optional(category->hue().border) : std::nullopt;
            row->addWidget(new ColourDot(
                6, [hue](const Look& look) { return hue.value_or(look.palette.rule); }, button));
            row->addWidget(scanLabel(entry.project->name(), scanNameStyle, &Palette::ink, button));
            row->addStretch(1);
            row->addWidget(scanLabel(entry.slug, scanMonoSmallStyle, &Palette::dim, button));
            row->addWidget(scanProviderBadge(entry.provider == Provider::gitlab ? QStringLiteral("gitlab")
                                                                             : QStringLiteral("github"),
                                         button));
            // Copied because `entry` refers into the local list, which is gone by the time the
            // button can be clicked.
            const QString key = entry.key;
            connect(button, &KitButton::clicked, this, [this, key] { m_state.toggle(key); });
            rows->addWidget(button);
        }
        column->addLayout(rows);
    }
    const QList<TavrinProjectRef*> accountOnly = m_state.accountOnly();
    if (!accountOnly.isEmpty()) {
        auto* section = new QVBoxLayout;
        section->setSpacing(2);
        section->addWidget(scanLabel(QStringLiteral("In Tavrin, not on the bench"), scanHeadStyle, &Palette::ink2, list));
        section->addSpacing(4);
        auto* note = new StyledLabel(
            QStringLiteral("Not scanned until they are. Putting one on the bench makes a project for it."), scanTextStyle,
            StyledLabel::role(&Palette::dim), list);
        note->setWrapping(0);
        section->addWidget(note);
        section->addSpacing(6);
        for (TavrinProjectRef* ref : accountOnly) {
            QHBoxLayout* row = scanListRow(section);
            row->addWidget(scanLabel(ref->name(), scanNameStyle, &Palette::ink2, list));
            row->addStretch(1);
            const QString repo = ref->repo().value_or(QString());
            // The part before the first colon is the provider and the rest the repository:
            // "gitlab:team/app" shows "team/app" with a "gitlab" badge, while "team/app" is shown
            // whole with "github". A ref without a repo gives an empty text, which also has no
            // colon and so gets the "github" badge.
            const qsizetype colon = repo.indexOf(u':');
            // A key without a provider names a GitHub repository.
            row->addWidget(scanLabel(colon < 0 ? repo : repo.mid(colon + 1), scanMonoSmallStyle, &Palette::dim, list));
            row->addWidget(scanProviderBadge(colon < 0 ? QStringLiteral("github") : repo.left(colon), list));
            auto* put = new QuietButton(QStringLiteral("Put on the bench"), scanTextStyle, std::nullopt, list);
            put->setObjectName(QStringLiteral("scanPutOnBench"));
            // The project's name is included because the buttons of this section share one object
            // name and one visible text.
            put->setAccessibleName(QStringLiteral("Put %1 on the bench").arg(ref->name()));
            connect(put, &KitButton::clicked, this, [this, ref] { m_state.putOnBench(*ref); });
            row->addWidget(put);
        }
        column->addLayout(section);
    }
    // Takes up the spare height, so that a short list stays at the top instead of spreading out.
    column->addStretch(1);

    auto* whole = makeColumn(QStringLiteral("On the bench"), trailing, nullptr, list);
    // The cast relies on makeColumn() giving its widget a QVBoxLayout. If that layout changes
    // type, this has to change with it.
    auto* wholeLayout = static_cast<QVBoxLayout*>(whole->layout());
    wholeLayout->addWidget(new Hairline(Qt::Horizontal, whole));
    auto* scan = new AccentButton(m_state.scanning() ? QStringLiteral("Scanning\u2026")
                                                     : QStringLiteral("Scan ") +
                                                           countedText(m_state.selected().size(), u"repo", u"repos") +
                                                           QStringLiteral(" \u2192"),
                                  GSFont::buttonSmall, 14, 7, 5, whole);
    scan->setObjectName(QStringLiteral("scanButton"));
    // A scan can start only when none is running, the repositories have loaded and at least one is
    // chosen. The button follows these conditions because changes in the state bring a rebuild.
    scan->setEnabled(!m_state.scanning() && !m_state.loading() && !m_state.selected().isEmpty());
    connect(scan, &KitButton::clicked, this, [this] { m_state.scan(); });
    auto* scanHolder = new QHBoxLayout;
    scanHolder->setContentsMargins(14, 14, 14, 14);
    scanHolder->addWidget(scan);
    scanHolder->addStretch(1);
    wholeLayout->addLayout(scanHolder);
    return whole;
}

// Shows what the last scan found and the account does not track yet. The heading gets its count
// and "Add all" only when there is a result with something left to add.
QWidget* ScanModal::untrackedColumn()
{
    const std::optional<ScanResult>& result = m_state.result();
    const qsizetype untracked = m_state.untrackedCount();
    QWidget* trailing = nullptr;
    if (result && untracked > 0) {
        auto* all = new QuietButton(QStringLiteral("Add all"), scanTextStyle);
        all->setObjectName(QStringLiteral("scanAddAll"));
        connect(all, &KitButton::clicked, this, [this] { m_state.trackAll(); });
        trailing = scanCountAndButton(QString::number(untracked), all);
    }
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setSpacing(12);
    // Checked before the result, so findings of an earlier scan are not listed while a new one is
    // running.
    if (m_state.scanning()) {
        column->addWidget(message(QStringLiteral("Scanning\u2026"), QString(), list));
    } else if (!result) {
        column->addWidget(message(QStringLiteral("Select repos and click Scan"), QString(), list));
    } else {
        if (result->packages.isEmpty() && result->stacks.isEmpty())
            column->addWidget(message(QStringLiteral("No packages found"), QString(), list));
        // Independent of the message above: a scan that found no packages and also skipped
        // repositories shows both.
        if (!result->skipped.isEmpty()) {
            auto* box = new PaletteGround(&Palette::sunk, 6, list);
            box->setObjectName(QStringLiteral("scanSkipped"));
            auto* lines = new QVBoxLayout(box);
            lines->setContentsMargins(10, 10, 10, 10);
            lines->setSpacing(4);
            // The first entry is the sentence with the count and the others are one bullet per
            // repository, so 2 skipped repositories give 3 lines. Each becomes a label of its own
            // and wraps separately.
            QStringList texts{QStringLiteral("Nothing to track in %1 of the repos you selected \u2014 no dependency "
                                             "manifest at the repository root:")
                                  .arg(result->skipped.size())};
            for (const ScanResult::Skipped& skipped : result->skipped)
                texts.append(QStringLiteral("\u00B7 ") + skipped.name);
            for (const QString& text : std::as_const(texts)) {
                auto* line = new StyledLabel(text, scanTextStyle, StyledLabel::role(&Palette::ink2), box);
                line->setWrapping(0);
                lines->addWidget(line);
            }
            auto* hint = new StyledLabel(
                QStringLiteral("An empty repository, or one whose package.json lives in a subfolder, will look like this."),
                scanMonoSmallStyle, StyledLabel::role(&Palette::dim), box);
            hint->setWrapping(0);
            lines->addWidget(hint);
            column->addWidget(box);
        }
        // Adds one heading with a row per finding. It captures the function's locals by reference,
        // so it may be called only while this function runs; the click handlers made inside it
        // outlive that and copy what they need.
        const auto section = [&](const QString& heading, const QList<ScanState::Finding>& findings) {
            auto* group = new QVBoxLayout;
            group->setSpacing(2);
            group->addWidget(scanLabel(heading.toUpper(), scanHeadStyle, &Palette::ink2, list));
            group->addSpacing(4);
            for (const ScanState::Finding& finding : findings) {
                QHBoxLayout* row = scanListRow(group);
                row->addWidget(scanLabel(finding.name, scanNameStyle, &Palette::ink, list));
                // Two or more repositories are shown as a count and a single one by its name.
                // value(0) also covers an empty list, giving an empty text where indexing would be
                // out of range.
                const QString repos = finding.repos.size() >= 2 ? countedText(finding.repos.size(), u"repo", u"repos")
                                                                : finding.repos.value(0);
                row->addWidget(scanLabel(repos, scanMonoSmallStyle, &Palette::dim, list));
                row->addStretch(1);
                // While a finding is being added its button shows an ellipsis and is disabled, so
                // it cannot be asked for twice. The accessible name stays "Add" with the finding's
                // name throughout.
                const bool adding = m_state.adding().contains(finding.key);
                auto* add = new QuietButton(adding ? QStringLiteral("\u2026") : QStringLiteral("Add"), scanTextStyle,
                                            std::nullopt, list);
                add->setObjectName(QStringLiteral("scanAdd"));
                add->setAccessibleName(QStringLiteral("Add ") + finding.name);
                add->setEnabled(!adding);
                // The finding is captured by value, since the list it comes from does not live as
                // long as the button.
                connect(add, &KitButton::clicked, this, [this, finding] { m_state.track(finding); });
                row->addWidget(add);
            }
            column->addLayout(group);
        };
        // Runtimes come before the registry groups, and their heading is left out when there are
        // none.
        const QList<ScanState::Finding> runtimes = m_state.untrackedRuntimes();
        if (!runtimes.isEmpty())
            section(QStringLiteral("Tech stack"), runtimes);
        for (const ScanState::RegistryGroup& group : m_state.untrackedGroups())
            section(RegistrySearch::label(group.registry), group.findings);
    }
    column->addStretch(1);
    return makeColumn(QStringLiteral("Not tracking"), trailing, nullptr, list);
}

// Asks before clearing and returns without waiting for the answer. `count` was taken when the
// column was built and only words the question; clearAll() works on the state as it is when the
// button is pressed.
void ScanModal::askToClear(qsizetype count)
{
    // One press would otherwise drop every package the account watches.
    auto* box = new QMessageBox(QMessageBox::Warning, QString(),
                                count == 1 ? QStringLiteral("Stop tracking the package?")
                                           : QStringLiteral("Stop tracking all %1 packages?").arg(count),
                                QMessageBox::NoButton, this);
    box->setInformativeText(QStringLiteral("The account stops watching them for new versions. A later scan can "
                                           "track them again."));
    box->setObjectName(QStringLiteral("scanClearQuestion"));
    // open() returns at once, so no code here is left waiting to delete the box; it deletes itself
    // when it closes.
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* clear = box->addButton(QStringLiteral("Stop Tracking"), QMessageBox::DestructiveRole);
    // Cancel is the default, so pressing Enter straight away keeps the packages.
    box->setDefaultButton(box->addButton(QMessageBox::Cancel));
    // Clearing hangs on this one button, so Cancel or closing the box changes nothing.
    connect(clear, &QPushButton::clicked, this, [this] { m_state.clearAll(); });
    box->open();
}

// Lists the tracked packages with a button to remove each, and "Clear" in the heading when there
// is at least one. A failed add is reported under this heading, apart from the general problem in
// the footer.
QWidget* ScanModal::trackingColumn()
{
    const QList<TavrinPackage*> tracked = m_state.trackedPackages();
    QWidget* trailing = nullptr;
    if (!tracked.isEmpty()) {
        auto* clear = new QuietButton(QStringLiteral("Clear"), scanTextStyle, std::nullopt);
        // The hover colour is passed as a plain colour read from the current look, unlike the
        // label roles. It is refreshed when a change of look makes the column again.
        clear->setHoverColor(look().palette.danger);
        clear->setObjectName(QStringLiteral("scanClear"));
        connect(clear, &KitButton::clicked, this, [this, count = tracked.size()] { askToClear(count); });
        trailing = scanCountAndButton(QString::number(tracked.size()), clear);
    }
    StyledLabel* problem = nullptr;
    if (m_state.addProblem()) {
        // Made without a parent; makeColumn() places it between the heading and the list, so it
        // does not scroll away with the rows.
        problem = new StyledLabel(*m_state.addProblem(), scanTextStyle, StyledLabel::role(&Palette::danger));
        problem->setObjectName(QStringLiteral("scanAddProblem"));
        problem->setWrapping(0);
        problem->setContentsMargins(14, 8, 14, 0);
    }
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setSpacing(2);
    if (tracked.isEmpty())
        column->addWidget(message(QStringLiteral("Nothing tracked yet"), QString(), list));
    for (const TavrinPackage* package : tracked) {
        QHBoxLayout* row = scanListRow(column);
        row->addWidget(scanLabel(package->packageName(), scanNameStyle, &Palette::ink, list));
        row->addWidget(scanLabel(RegistrySearch::label(package->registry()), scanMonoSmallStyle, &Palette::dim, list));
        row->addStretch(1);
        // The handler carries the id rather than the package pointer, so a click does not depend
        // on that object still existing.
        const QUuid id = package->id();
        const bool removing = m_state.removing().contains(id);
        auto* remove = new QuietButton(removing ? QStringLiteral("\u2026") : QStringLiteral("Remove"), scanTextStyle,
                                       std::nullopt, list);
        remove->setHoverColor(look().palette.danger);
        remove->setObjectName(QStringLiteral("scanRemove"));
        remove->setAccessibleName(QStringLiteral("Remove ") + package->packageName());
        // Disabled while its own removal is under way, which keeps a second press from asking
        // again. Other rows stay usable, since removing() is checked by id.
        remove->setEnabled(!removing);
        connect(remove, &KitButton::clicked, this, [this, id] { m_state.untrack(id); });
        row->addWidget(remove);
    }
    column->addStretch(1);
    return makeColumn(QStringLiteral("Tracking"), trailing, problem, list);
}

#include "moc_scan_modal.cpp"
