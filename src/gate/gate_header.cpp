/*
 * Shows the change's title, state and actions at the top of the gate, and replaces that content as
 * a whole when its snapshot changes. The state's signal runs rebuild, which takes a snapshot with
 * shown, stops if it equals the last one, and otherwise builds a new title block and trailing
 * block. Button handlers look up the state's actions at the moment of the click. The popover with
 * the bases is a child of the header and not of the replaced content, so a rebuild does not
 * destroy it.
 */
#include "gate/gate_header.h"

#include "gate/base_picker.h"
#include "gate/gate_header_row.h"
#include "gate/gate_view_state.h"
#include "gate/preview_link.h"
#include "gate/retarget_button.h"
#include "gate/retire_widget.h"
#include "screenkit/ci_dot.h"
#include "screenkit/ci_state_text.h"
#include "ui/gs_font.h"
#include "ui/palette_ground.h"
#include "ui/quiet_button.h"
#include "ui/status_colors.h"
#include "ui/styled_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const GSFont headerRefStyle = GSFontStyles::monoStyle(15, GSFont::TextStyle::body);
const GSFont headerOidStyle = GSFontStyles::monoStyle(12, GSFont::TextStyle::caption);
constexpr double checksDotSize = 7;
} // namespace

GateHeader::GateHeader(GateViewState& state, AddressOpener opener, QWidget* parent)
    : KitWidget(parent), m_state(state), m_opener(std::move(opener))
{
    setObjectName(u"gateHeader"_s);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    connect(&m_state, &GateViewState::changed, this, &GateHeader::rebuild);
    rebuild();
}

// The values that decide whether the header is rebuilt. Callbacks enter only as flags for whether
// they are set, so swapping one for another causes no rebuild; the handlers still reach the new
// one. Retargeting needs both callbacks, one to list the branches and one to apply the choice.
GateHeader::Shown GateHeader::shown() const
{
    return Shown{
        .subject = m_state.subject(),
        .projectName = m_state.projectName(),
        .backTo = m_state.backTo(),
        .pipeline = m_state.pipeline(),
        .fileCount = m_state.files().size(),
        .canRetarget = m_state.actions().onLoadBases && m_state.actions().onRetarget,
        .opensInCode = bool(m_state.actions().onOpenInCode),
    };
}

void GateHeader::rebuild()
{
    const Shown now = shown();
    if (m_shown == now)
        return;
    // Stored before the blocks are built, because both read m_shown to decide on their optional
    // buttons.
    m_shown = now;
    retireWidget(m_content);
    m_content = new QWidget(this);
    auto* layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    QHBoxLayout* row = gateHeaderRow(m_content, m_state.backTo(), [this] {
        if (m_state.actions().onBack)
            m_state.actions().onBack();
    });
    layout->addLayout(row);
    // The title takes all the spare width, while the trailing block keeps its own and stays at the
    // right edge.
    row->addWidget(titleBlock(m_content), 1, Qt::AlignTop);
    row->addSpacing(20);
    row->addWidget(trailingBlock(m_content), 0, Qt::AlignTop);
    m_row->addWidget(m_content);
    m_content->show();
}

QWidget* GateHeader::titleBlock(QWidget* parent)
{
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    const GateSubject& subject = m_state.subject();
    // A missing or empty name adds no label, so no blank line is left above the title.
    if (const auto& name = m_state.projectName(); name && !name->isEmpty()) {
        auto* project = new StyledLabel(*name, GSFont::labelLarge, StyledLabel::role(&Palette::dim), block);
        project->setObjectName(u"gateProject"_s);
        project->setElide(Qt::ElideRight);
        column->addWidget(project);
    }
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(10);
    auto* ref = new StyledLabel(changeNumberText(subject.provider, subject.number), headerRefStyle,
                                StyledLabel::role(&Palette::accent), block);
    ref->setObjectName(u"gateRef"_s);
    titleLine->addWidget(ref, 0, Qt::AlignBottom);
    auto* title = new StyledLabel(subject.title, GSFont::title, StyledLabel::role(&Palette::ink), block);
    title->setObjectName(u"gateTitle"_s);
    title->setElide(Qt::ElideRight);
    // With no minimum width the title gives way and is elided when space runs short, while the
    // change number beside it keeps its size.
    title->setMinimumWidth(0);
    titleLine->addWidget(title, 1, Qt::AlignBottom);
    column->addLayout(titleLine);

    auto* metaLine = new QHBoxLayout;
    metaLine->setSpacing(7);
    auto* meta = new StyledLabel(m_state.metaLine(), GSFont::smallPlus, StyledLabel::role(&Palette::ink2), block);
    meta->setObjectName(u"gateMeta"_s);
    meta->setElide(Qt::ElideRight);
    metaLine->addWidget(meta);
    if (m_shown->canRetarget) {
        auto* pen = new RetargetButton(block);
        connect(pen, &KitButton::clicked, this, &GateHeader::showBases);
        metaLine->addWidget(pen);
    }
    // Takes up the rest of the line, so the pen stays right behind the meta text instead of
    // drifting to the edge.
    metaLine->addStretch(1);
    column->addLayout(metaLine);
    return block;
}

QWidget* GateHeader::trailingBlock(QWidget* parent)
{
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const GateSubject& subject = m_state.subject();
    const auto add = [column](QWidget* widget) { column->addWidget(widget, 0, Qt::AlignRight); };

    // An id shorter than seven characters is shown whole, and an empty one gives an empty label.
    auto* oid =
        new StyledLabel(subject.headRefOid.left(7), headerOidStyle, StyledLabel::role(&Palette::dim), block);
    oid->setObjectName(u"gateHead"_s);
    add(oid);

    // Dim is the starting point and stays for any value other than the two tested below.
    StyledLabel::Colour mergeColour = StyledLabel::role(&Palette::dim);
    if (subject.mergeable == MergeableState::mergeable)
        mergeColour = StyledLabel::role(&Palette::accent);
    else if (subject.mergeable == MergeableState::conflicting)
        // The conflict reads in the dark theme's red whatever the theme.
        mergeColour = StyledLabel::fixed(themeRed(Theme::dark));
    auto* mergeState = new StyledLabel(m_state.mergeStateLine(), GSFont::small, mergeColour, block);
    mergeState->setObjectName(u"gateMergeState"_s);
    add(mergeState);

    // Once the gate is finished the checks are left out even if their state is known.
    if (const std::optional<CIState> checks = m_state.checksState(); checks && !m_state.isFinished()) {
        auto* line = new QWidget(block);
        line->setObjectName(u"gateChecks"_s);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(new CIDot(*checks, checksDotSize, line));
        // A copy for the colour function below, which the label keeps after this scope and its
        // optional are gone.
        const CIState state = *checks;
        // The colour is a function of the look, not a fixed value, so it can follow the theme.
        // Skipped checks are dim here instead of taking the colour that color gives.
        auto* text = new StyledLabel(checksText(state), GSFont::small,
                                     [state](const Look& look) {
                                         return state == CIState::skipped
                                                    ? look.palette.dim
                                                    : color(state, look.theme, look.palette);
                                     },
                                     line);
        text->setObjectName(u"gateChecksText"_s);
        row->addWidget(text);
        add(line);
    }

    if (const auto preview = m_state.previewDeployment()) {
        auto* link = new PreviewLink(*preview, block);
        connect(link, &PreviewLink::openRequested, this, [this](const QUrl& url) { m_opener.open(url); });
        add(link);
    }

    if (m_shown->opensInCode) {
        auto* open = new QuietButton(u"Open in Code"_s, GSFont::small, std::nullopt, block);
        open->setObjectName(u"gateOpenInCode"_s);
        open->setToolTip(subject.headRefName + u" in the Code tab, if it's checked out on this computer"_s);
        open->setContentsMargins(0, 2, 0, 0);
        connect(open, &KitButton::clicked, this, [this] {
            // The button was built while the callback was set, but it is looked up anew on a click
            // and may have been cleared since.
            if (m_state.actions().onOpenInCode)
                m_state.actions().onOpenInCode();
        });
        add(open);
    }
    return block;
}

void GateHeader::showBases()
{
    if (!m_state.actions().onLoadBases)
        return;
    // Each opening starts afresh and lists the branches again.
    if (m_basesPopover)
        m_basesPopover->deleteLater();
    // A popup closes on a click outside it, which only hides it; the widget stays until the next
    // opening or a choice deletes it.
    auto* popover = new QWidget(this, Qt::Popup);
    popover->setObjectName(u"basesPopover"_s);
    auto* layout = new QVBoxLayout(popover);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new BasePicker(
        m_state.actions().onLoadBases,
        [this](const QString& base) {
            // The popover goes away before the state is told, so it is already hidden when the
            // change reaches the header.
            hideBases();
            m_state.retarget(base);
        },
        popover));
    m_basesPopover = popover;
    // Looked up on each opening, since a rebuild replaces the pen button.
    const QWidget* anchor = findChild<RetargetButton*>();
    // The popover's final width is needed to centre it, so it is sized before the position is
    // worked out. For a button 20 wide and a popover 300 wide the offset is 10 - 150 = -140, which
    // puts both centres on one line, with a gap of 4 below the button. Without a button it opens
    // at the header's lower left corner.
    popover->adjustSize();
    const QPoint below = anchor ? anchor->mapToGlobal(QPoint(anchor->width() / 2 - popover->width() / 2,
                                                             anchor->height() + 4))
                                : mapToGlobal(QPoint(0, height()));
    popover->move(below);
    popover->show();
}

void GateHeader::hideBases()
{
    if (m_basesPopover) {
        m_basesPopover->hide();
        // Deletion waits for the event loop because this runs inside the picker's own callback;
        // deleting at once would destroy the picker while its code is still running.
        m_basesPopover->deleteLater();
    }
}

#include "moc_gate_header.cpp"
