// The "Packages" and "Services" blocks of the expanded project, and what
// their rows and buttons do.
#include "stackview/expanded_project.h"

#include "screenkit/blocker_lines.h"
#include "screenkit/verdict_pill.h"
#include "stack/stack_color.h"
#include "stackview/briefing_view.h"
#include "stackview/stack_box.h"
#include "stackview/upgrade_plan_view.h"
#include "status/service_def.h"
#include "ui/accent_button.h"
#include "ui/font_faces.h"
#include "ui/kit_button.h"
#include "ui/kit_painting.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

// The one form of an id used in this file's object names; scrollToOpened() spells out the same
// form to find a row.
QString idText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces);
}

// The header of a package row: the whole label takes the click that opens
// and closes the row.
class PackageRowToggle : public KitButton {
public:
    explicit PackageRowToggle(QWidget* parent) : KitButton(parent), m_items(new QHBoxLayout(this))
    {
        m_items->setContentsMargins(0, 0, 0, 0);
        m_items->setSpacing(12);
    }
    QHBoxLayout* items() const { return m_items; }

private:
    // Owned by the button through Qt's parent link, so it is not deleted here.
    QHBoxLayout* m_items;
};

// The chevron of a package row: right while closed, down while open.
class PackageRowChevron : public KitWidget {
public:
    // Only the width is fixed; the height comes from the header's layout. The direction never
    // changes on a living chevron, because toggling a row builds a new one.
    PackageRowChevron(KitPainting::ChevronPoint point, QWidget* parent) : KitWidget(parent), m_point(point)
    {
        setFixedWidth(10);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The ink is read at paint time, so a repaint takes up the current palette.
        KitPainting::drawChevron(painter, rect(), m_point, look().palette.ink);
    }

private:
    KitPainting::ChevronPoint m_point;
};

// The control that takes a package off the project: a cross in a ring, and
// "sure?" on red once pressed.
class PackageRemoveControl : public KitButton {
public:
    // Whether the press that takes the package off waits for the second one.
    enum class Press { first, confirming };

    // The state is fixed for the control's life. The first press changes the view's pending
    // removal, and the rebuild makes a new control that shows "sure?".
    PackageRemoveControl(Press press, QWidget* parent) : KitButton(parent), m_confirming(press == Press::confirming) {}

    // The plain ring is 24 by 24. While confirming, the text width is rounded up and 18 is added
    // for the round ends: a text 27.3 wide gives 28 + 18 = 46. The font must be the one
    // paintEvent() draws with, or the text may not fit.
    QSize sizeHint() const override
    {
        if (!m_confirming)
            return {24, 24};
        const QSizeF text = KitPainting::textSize(u"sure?"_s, styled(GSFont::label).font());
        return {std::max(24, int(std::ceil(text.width())) + 18), 24};
    }
    // With the minimum equal to the hint, a narrow row cannot squeeze the control below its text;
    // the package name is elided instead.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset turns a 24 by 24 control into a box of 23 by 23 starting at 0.5,
        // which keeps the smoothed edge inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double radius = KitPainting::capsuleRadius(box);
        if (m_confirming) {
            KitPainting::fillRounded(painter, box, radius, StackColor::stackRed);
            painter.setFont(styled(GSFont::label).font());
            painter.setPen(StackColor::stackPaper);
            painter.drawText(box, Qt::AlignCenter, u"sure?"_s);
            return;
        }
        // Keyboard focus lights the control just as hovering does, so both kinds of user see what
        // a press would hit.
        const bool hot = isHovering() || hasFocus();
        KitPainting::strokeRoundedInside(painter, box, radius, hot ? StackColor::stackRed : StackColor::faded(StackColor::stackSlate, 0.4));
        QFont icon = GSFont::platformFont(QString::fromLatin1(FontFaces::iconSolid), 12);
        painter.setFont(icon);
        QColor ink = look().palette.ink;
        ink.setAlphaF(hot ? 1.0 : 0.6);
        painter.setPen(ink);
        // This code point lies in Unicode's private use area and has a shape only in the icon
        // face, so the icon font must be set on the painter before this call.
        painter.drawText(box, Qt::AlignCenter, QString(QChar(0xF00D)));
    }

private:
    bool m_confirming;
};

// The edge of a package row by the size of its jump: red for major, orange for minor, yellow for
// patch, each at half strength. With no tone it is a fainter slate, the same edge a service row
// has.
QColor toneEdge(const std::optional<PackageBump>& tone)
{
    if (!tone)
        return StackColor::faded(StackColor::stackSlate, 0.25);
    switch (*tone) {
    case PackageBump::major:
        return StackColor::faded(StackColor::stackRed, 0.5);
    case PackageBump::minor:
        return StackColor::faded(StackColor::stackOrange, 0.5);
    case PackageBump::patch:
        return StackColor::faded(StackColor::stackYellow, 0.5);
    }
    // Reached only by a value that none of the cases takes. The switch has no default, so a
    // compiler can warn when an enumerator is added without a colour.
    return StackColor::faded(StackColor::stackSlate, 0.25);
}

// Upper case is for display only, so "npm" reads "NPM" here while the card keeps the spelling that
// the plan and the briefing are given.
QWidget* registryTag(const QString& registry, QWidget* parent)
{
    auto* tag = new StackBox(StackBox::Direction::horizontal, QMargins(7, 1, 7, 1), 0, parent);
    tag->setEdge(StackColor::faded(StackColor::stackSlate, 0.4));
    tag->items()->addWidget(
        new StyledLabel(registry.toUpper(), GSFont::label, StyledLabel::fixed(StackColor::stackSlate), tag));
    return tag;
}

QWidget* divider(QWidget* parent)
{
    auto* line = new StackBox(StackBox::Direction::horizontal, QMargins(), 1, parent);
    line->setFill(StyledLabel::role(&Palette::rule));
    line->setFixedHeight(1);
    return line;
}

// Gives both blocks the same spacing. The layout is installed on the block, which then owns it.
QVBoxLayout* blockColumn(QWidget* block)
{
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    return column;
}

} // namespace

// The reference points into m_lists, so it must not be held across a rebuild(), which replaces the
// lists.
const QList<ExpandedProjectLists::Choice>& ExpandedProject::addable(Table table) const
{
    return table == Table::packages ? m_lists.addablePackages : m_lists.addableServices;
}

// Adds the toggle and, while the block's state is open, the picker with its button. With nothing
// to add it leaves out both, whatever the state says. The name prefix keeps the object names of
// the two blocks apart, as in "addPackageToggle" and "addServiceToggle".
void ExpandedProject::addControls(Table table, QVBoxLayout* column, QWidget* block)
{
    const QList<ExpandedProjectLists::Choice>& choices = addable(table);
    if (choices.isEmpty())
        return;
    const bool packages = table == Table::packages;
    const QString name = packages ? u"addPackage"_s : u"addService"_s;
    const Adding& state = adding(table);
    auto* toggle = new QuietButton(state.open ? u"Cancel"_s : packages ? u"+ add package"_s : u"+ add service"_s,
                                   GSFont::small, std::nullopt, block);
    toggle->setObjectName(name + u"Toggle"_s);
    connect(toggle, &KitButton::clicked, this, [this, table] { toggleAdding(table); });
    column->addWidget(toggle, 0, Qt::AlignRight);
    if (!state.open)
        return;
    auto* row = new QWidget(block);
    auto* items = new QHBoxLayout(row);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(8);
    auto* picker = new QComboBox(row);
    picker->setObjectName(name + u"Picker"_s);
    picker->setAccessibleName(packages ? u"Package to add"_s : u"Platform to add"_s);
    // The order is the one toggleAdding() takes its first choice from, so a freshly opened picker
    // stands on its top entry. After a rebuild the new picker is put back on the choice kept in
    // the state.
    for (const ExpandedProjectLists::Choice& choice : ExpandedProjectLists::byName(choices)) {
        picker->addItem(choice.name, choice.id);
        if (state.chosen == choice.id)
            picker->setCurrentIndex(picker->count() - 1);
    }
    // This signal comes from a user's choice and not from setCurrentIndex(), so restoring the
    // choice above does not call choose() and start another rebuild.
    connect(picker, &QComboBox::activated, this,
            [this, table, picker](int index) { choose(table, picker->itemData(index).toUuid()); });
    items->addWidget(picker, 1);
    auto* button = new AccentButton(u"Add"_s, GSFont::buttonSmall, 14, 6, 5, row);
    button->setObjectName(name + u"Button"_s);
    button->setEnabled(state.chosen.has_value());
    connect(button, &KitButton::clicked, this, [this, table] { addChosen(table); });
    items->addWidget(button);
    column->addWidget(row);
}

// The header and the add controls come before the empty check, so the first package can be added
// from here.
QWidget* ExpandedProject::packagesSection(QWidget* parent)
{
    auto* block = new QWidget(parent);
    block->setObjectName(u"expandedProjectPackages"_s);
    QVBoxLayout* column = blockColumn(block);
    column->addWidget(sectionHeader(u"Packages"_s, std::nullopt, block));
    addControls(Table::packages, column, block);
    if (m_lists.attached.isEmpty()) {
        column->addWidget(
            new StyledLabel(u"Nothing watched on this project yet."_s, GSFont::small, StyledLabel::role(&Palette::dim), block));
    }
    for (const CardPackage& card : m_lists.attached)
        column->addWidget(packageRow(card, block));
    return block;
}

// Builds the row in three layers: the header, then the details of a blocked or unknown verdict,
// which show even while closed, and last the command and briefing of an open row. An empty
// m_opened equals no id, so without an opened package each row is closed.
QWidget* ExpandedProject::packageRow(const CardPackage& card, QWidget* parent)
{
    const bool open = m_opened == card.id;
    auto* row = new StackBox(StackBox::Direction::vertical, QMargins(12, 8, 12, 8), 8, parent);
    row->setObjectName(u"packageRow:"_s + idText(card.id));
    row->setFill(StyledLabel::role(open ? &Palette::cardh : &Palette::sunk));
    row->setEdge(toneEdge(ExpandedProjectLists::tone(card)));

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* toggle = new PackageRowToggle(row);
    toggle->setObjectName(u"packageToggle:"_s + idText(card.id));
    toggle->setAccessibleName(card.name);
    toggle->setToolTip(ExpandedProjectLists::isExpandable(card) ? u"The command and what it breaks"_s
                                                                : u"What is on this project"_s);
    toggle->items()->addWidget(
        new PackageRowChevron(open ? KitPainting::ChevronPoint::down : KitPainting::ChevronPoint::right, toggle));
    // The name takes the spare width and is shortened in the middle, which leaves its start and
    // end readable and the tag and versions whole.
    auto* name = new StyledLabel(card.name, GSFont::subheading, StyledLabel::role(&Palette::ink), toggle);
    name->setElide(Qt::ElideMiddle);
    toggle->items()->addWidget(name, 1);
    toggle->items()->addWidget(registryTag(card.registry, toggle));
    toggle->items()->addWidget(new StyledLabel(card.jumpText(), GSFont::mono, StyledLabel::role(&Palette::ink2), toggle));
    toggle->items()->addSpacing(6);
    // The pill needs both a verdict and a jump, and a skipped package shows none.
    if (card.state && card.bump && !ExpandedProjectLists::isSkipped(card))
        toggle->items()->addWidget(new VerdictPill(*card.state, card.plan.size(), toggle));
    connect(toggle, &KitButton::clicked, this, [this, id = card.id] { togglePackage(id); });
    header->addWidget(toggle, 1);
    // An open row has no remove control, so a package has to be closed before it can be taken off.
    if (!open) {
        auto* remove =
            new PackageRemoveControl(m_addingPackage.confirming == card.id ? PackageRemoveControl::Press::confirming
                                                                           : PackageRemoveControl::Press::first,
                                     row);
        remove->setObjectName(u"packageRemove:"_s + idText(card.id));
        remove->setAccessibleName(u"Remove "_s + card.name);
        remove->setToolTip(u"Remove "_s + card.name + u" from "_s + m_opening.projectName);
        // The id is copied because card refers to an entry of m_lists, which the rebuild after a
        // press replaces.
        connect(remove, &KitButton::clicked, this, [this, id = card.id] { removeTapped(Table::packages, id); });
        header->addWidget(remove);
    }
    row->items()->addLayout(header);

    if (QWidget* details = packageDetails(card, row)) {
        row->items()->addSpacing(8);
        row->items()->addWidget(details);
    }
    if (open) {
        if (const std::optional<QString> command = ExpandedProjectLists::singleCommand(card)) {
            row->items()->addSpacing(10);
            row->items()->addWidget(divider(row));
            row->items()->addSpacing(10);
            row->items()->addWidget(commandBlock(*command, row));
            if (m_lists.isInBatch(card)) {
                auto* note = new StyledLabel(u"Also in the batch above — this takes only "_s + card.name + u"."_s,
                                             GSFont::small, StyledLabel::fixed(StackColor::stackSlate), row);
                note->setWrapping(0);
                row->items()->addSpacing(6);
                row->items()->addWidget(note);
            }
        }
        // The latest version is dereferenced below with no check of its own, so canBrief() must be
        // false for a card without one.
        if (ExpandedProjectLists::canBrief(card)) {
            row->items()->addSpacing(10);
            row->items()->addWidget(divider(row));
            row->items()->addSpacing(10);
            row->items()->addWidget(new BriefingView(m_environment, m_context, m_openLink,
                                                     BriefingView::Jump{card.name, card.registry, card.from,
                                                                        *card.latestVersion},
                                                     row));
        }
    }
    return row;
}

// Returns null when there is nothing to explain, and the caller then adds no spacing either. Only
// the two blocked states and the unknown one are explained. A blocked card with no blockers, no
// reason and a plan of one step gives null; with two steps it gets the plan. One blocker is enough
// to show a plan of a single step as well.
QWidget* ExpandedProject::packageDetails(const CardPackage& card, QWidget* parent) const
{
    const bool judged = card.state == UpgradeState::blockedWithPath || card.state == UpgradeState::blockedNoPath ||
                        card.state == UpgradeState::unknown;
    // An empty reason counts as none, as it would otherwise become a line holding just a full
    // stop.
    const bool reason = card.unknownReason && !card.unknownReason->isEmpty();
    if (!judged || (card.blockers.isEmpty() && card.plan.size() <= 1 && !card.unknownReason))
        return nullptr;
    auto* details = new QWidget(parent);
    auto* column = new QVBoxLayout(details);
    // The indent lines the details up with the package name: the chevron's width of 10 and the
    // header's spacing of 12 make 22.
    column->setContentsMargins(22, 0, 0, 0);
    column->setSpacing(8);
    // The reason is given only when no blockers are listed.
    if (card.blockers.isEmpty() && reason) {
        auto* line = new StyledLabel(*card.unknownReason + u"."_s, GSFont::small, StyledLabel::role(&Palette::ink2),
                                     details);
        line->setWrapping(0);
        column->addWidget(line);
    }
    if (!card.blockers.isEmpty())
        column->addWidget(new BlockerLines(card.blockers, card.name, details));
    if (!card.plan.isEmpty())
        column->addWidget(new UpgradePlanView(card.plan, card.registry, UpgradePlanView::Commands::shown, details));
    return details;
}

QWidget* ExpandedProject::servicesSection(QWidget* parent)
{
    auto* block = new QWidget(parent);
    block->setObjectName(u"expandedProjectServices"_s);
    QVBoxLayout* column = blockColumn(block);
    column->addWidget(sectionHeader(u"Services"_s, std::nullopt, block));
    addControls(Table::services, column, block);
    if (m_lists.services.isEmpty()) {
        auto* empty = new StyledLabel(u"No platform attached. The Services tab is where these are watched."_s,
                                      GSFont::small, StyledLabel::role(&Palette::dim), block);
        empty->setWrapping(0);
        column->addWidget(empty);
    }
    for (const ServiceSnapshot& service : m_lists.services)
        column->addWidget(serviceRow(service, block));
    return block;
}

// Two ids are at work: service.id marks the entry for the object names and the removal, while
// service.serviceID looks up the platform's name.
QWidget* ExpandedProject::serviceRow(const ServiceSnapshot& service, QWidget* parent)
{
    auto* row = new StackBox(StackBox::Direction::horizontal, QMargins(12, 8, 12, 8), 8, parent);
    row->setObjectName(u"serviceRow:"_s + idText(service.id));
    row->setFill(StyledLabel::role(&Palette::sunk));
    row->setEdge(StackColor::faded(StackColor::stackSlate, 0.25));
    row->items()->setSpacing(10);
    row->items()->addWidget(new StyledLabel(ServiceDef::forID(service.serviceID).name, GSFont::body,
                                            StyledLabel::role(&Palette::ink), row),
                            1);
    // Only the service waiting for its second press reads "sure?"; the others keep "remove".
    auto* remove = new QuietButton(m_addingService.confirming == service.id ? u"sure?"_s : u"remove"_s, GSFont::small,
                                   Palette::darkTavrin().danger, row);
    remove->setObjectName(u"serviceRemove:"_s + idText(service.id));
    remove->setAccessibleName(u"Remove "_s + ServiceDef::forID(service.serviceID).name);
    connect(remove, &KitButton::clicked, this, [this, id = service.id] { removeTapped(Table::services, id); });
    row->items()->addWidget(remove);
    return row;
}

// Opening one package closes the one before, as m_opened holds a single id, and a second click on
// the same row empties it.
void ExpandedProject::togglePackage(const QUuid& id)
{
    m_opened = m_opened == id ? std::nullopt : std::optional(id);
    // Without this, a package pressed once, opened and closed again would come back still asking
    // "sure?", and the next press would take it off.
    m_addingPackage.confirming.reset();
    rebuild();
}

// Opening selects the first entry by name, so "Add" can be pressed at once. With A and B to add,
// choosing B, cancelling and opening again gives A.
void ExpandedProject::toggleAdding(Table table)
{
    Adding& state = adding(table);
    state.open = !state.open;
    // Either way the choice goes back to the first that can be added.
    const QList<ExpandedProjectLists::Choice> choices = ExpandedProjectLists::byName(addable(table));
    // The empty check has to come before first(), which must not be called on an empty list.
    state.chosen = choices.isEmpty() ? std::nullopt : std::optional(choices.first().id);
    rebuild();
}

// The choice lives in the block's state and not in the picker, so it outlasts a rebuild set off by
// something else, such as a change in the context.
void ExpandedProject::choose(Table table, const QUuid& id)
{
    adding(table).chosen = id;
    rebuild();
}

// Does nothing without a choice, which also covers a direct call that bypasses the disabled
// button.
void ExpandedProject::addChosen(Table table)
{
    const std::optional<QUuid> chosen = adding(table).chosen;
    if (!chosen)
        return;
    // The row closes only when the request runs this callback. Until then it stays open with its
    // choice, so a failed change can be tried again.
    m_writes.request({table, *chosen, m_opening.projectName, ProjectListWrites::Change::attach, [this, table] {
                          adding(table).open = false;
                          rebuild();
                      }});
}

// The first press only marks the id, and a press on the same id then asks for the removal.
// Pressing A, then B, moves the question to B and takes nothing off; pressing B again detaches B.
// Packages and services each keep their own pending id, so a press in one block does not answer
// the question in the other.
void ExpandedProject::removeTapped(Table table, const QUuid& id)
{
    Adding& state = adding(table);
    if (state.confirming != id) {
        state.confirming = id;
        rebuild();
        return;
    }
    m_writes.request({table, id, m_opening.projectName, ProjectListWrites::Change::detach, [this, table, id] {
                          // The user may have pressed another remove while the request was
                          // running. If A's removal ends when B is waiting for its second press,
                          // B's question must stay, so only a matching id is cleared.
                          if (adding(table).confirming == id)
                              adding(table).confirming.reset();
                          rebuild();
                      }});
}
