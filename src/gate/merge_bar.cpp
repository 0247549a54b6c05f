/*
 * Turns the gate's state into the foot of the side column. Each refresh works out a MergeBarState,
 * keeps it in m_shown and copies it to the widgets, so the choice of what to offer is not made
 * here. The three buttons and the closed plate are all built at the start and stay in the column,
 * with at most one of them visible. A press goes out through m_actions or m_state and does not
 * alter the widgets itself.
 */
#include "gate/merge_bar.h"

#include "gate/closed_merge_plate.h"
#include "gate/gate_side_actions.h"
#include "gate/gate_view_state.h"
#include "ui/accent_button.h"
#include "ui/outline_button.h"
#include "ui/status_colors.h"
#include "ui/styled_label.h"

#include <QBoxLayout>

namespace {

const GSFont mergeStatusFont = GSFontStyles::sansStyle(12, GSFont::TextStyle::caption, 1.5);
constexpr double mergeButtonHorizontalPadding = 16;
constexpr double mergeButtonVerticalPadding = 11;
constexpr double mergeButtonRadius = 6;

// Without a default case a compiler that checks enum switches can point out a tone added later.
// Waiting leaves the switch and takes the quiet ink below.
StyledLabel::Colour toneColour(MergeBarState::Tone tone)
{
    switch (tone) {
    case MergeBarState::Tone::problem:
        // The dark theme's red whatever the theme, as the header's conflict line.
        return StyledLabel::fixed(themeRed(Theme::dark));
    case MergeBarState::Tone::open:
        return StyledLabel::role(&Palette::accent);
    case MergeBarState::Tone::waiting:
        break;
    }
    return StyledLabel::role(&Palette::ink2);
}

// Hands back the pointer with its own type, so a button can be made, widened and stored in one
// step of the initialiser list.
template <class Button> Button* fullWidth(Button* button)
{
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

} // namespace

MergeBar::MergeBar(GateViewState& state, GateSideActions& actions, QWidget* parent)
    : GateSideSection(state, actions, parent),
      m_status(new StyledLabel(QString(), mergeStatusFont, StyledLabel::role(&Palette::ink2), this)),
      m_markReady(fullWidth(new OutlineButton(QString(), GSFont::button, mergeButtonHorizontalPadding,
                                              mergeButtonVerticalPadding, mergeButtonRadius, std::nullopt, this))),
      m_push(fullWidth(new AccentButton(QString(), GSFont::button, mergeButtonHorizontalPadding,
                                        mergeButtonVerticalPadding, mergeButtonRadius, this))),
      m_merge(fullWidth(new AccentButton(QString(), GSFont::button, mergeButtonHorizontalPadding,
                                         mergeButtonVerticalPadding, mergeButtonRadius, this))),
      m_closed(new ClosedMergePlate(this))
{
    m_status->setWrapping(0);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(11);
    // A box layout gives hidden widgets neither room nor spacing, so whichever control is visible
    // sits directly under the status.
    column->addWidget(m_status);
    column->addWidget(m_markReady);
    column->addWidget(m_push);
    column->addWidget(m_merge);
    column->addWidget(m_closed);
    connect(m_markReady, &KitButton::clicked, this, [this] { m_actions.startMarkReady(); });
    connect(m_push, &KitButton::clicked, this, [this] { m_actions.startPush(); });
    // The rules are asked again at the press: the bar may show an older state.
    connect(m_merge, &KitButton::clicked, this, [this] {
        // Called without a time, rules() judges by the moment of the press; if the merge is shut
        // by then, the press does nothing.
        if (m_state.rules().canMerge())
            m_state.startMerge();
    });
    // Comes last because it writes to every widget made above. Called from the constructor, it
    // runs this class's own refresh, not that of a derived class.
    refresh();
}

// Defined here because the header only declares ClosedMergePlate, and turning it into a QWidget
// needs the full type.
QWidget* MergeBar::closedPlate() const
{
    return m_closed;
}

void MergeBar::refresh()
{
    const GateViewState::Actions& actions = m_state.actions();
    // An empty std::function converts to false, so an action that was not given counts as not
    // available.
    m_shown = MergeBarState::of({.rules = m_state.rules(),
                                 .hasMarkReady = bool(actions.onMarkReady),
                                 .hasPush = bool(actions.onPush),
                                 .isMerging = m_state.isMerging(),
                                 .isPushing = m_state.isPushing(),
                                 .problem = m_state.problem()},
                                m_calendar);
    m_status->setText(m_shown.status);
    m_status->setColour(toneColour(m_shown.tone));
    using Action = MergeBarState::Action;
    // The actions none and closed have no entry, so either of them hides all three buttons.
    const std::pair<TitledButton*, Action> buttons[] = {
        {m_markReady, Action::markReady}, {m_push, Action::push}, {m_merge, Action::merge}};
    for (const auto& [button, action] : buttons) {
        button->setVisible(m_shown.action == action);
        // A hidden button keeps its old title and enabled state; both are written again whenever
        // its action is chosen.
        if (m_shown.action == action) {
            button->setTitle(m_shown.title);
            button->setEnabled(!m_shown.busy);
        }
    }
    m_closed->setVisible(m_shown.action == Action::closed);
}

#include "moc_merge_bar.cpp"
