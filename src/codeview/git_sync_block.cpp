/*
 * Shows a git state as a line of labels over a row of buttons, and passes clicks on as signals
 * without running git itself. The constructor builds the widgets once; showState then derives
 * their texts, visibility and enabled state from its arguments, keeping no copy of them, so the
 * owner calls it again when the state, the default branch or the running command changes. Colours
 * travel separately: restyle reads them from the current look, once at construction and again on a
 * look change event.
 */
#include "codeview/git_sync_block.h"

#include "codeview/git_panel_texts.h"
#include "ui/flow_row.h"
#include "ui/font_faces.h"
#include "ui/look_scope.h"
#include "ui/quiet_button.h"
#include "ui/status_colors.h"
#include "ui/styled_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

GitSyncBlock::GitSyncBlock(QWidget* parent)
    : KitWidget(parent),
      m_glyph(new StyledLabel(QString(QChar(0xF126)), GSFont{QString::fromLatin1(FontFaces::iconSolid), 10},
                              StyledLabel::role(&Palette::dim))),
      m_branch(new StyledLabel(QString(), GSFont::mono, StyledLabel::role(&Palette::ink))),
      m_distance(new StyledLabel(QString(), GSFont::monoTiny, StyledLabel::role(&Palette::ink2))),
      m_busy(new StyledLabel(QString(), GSFont::small, StyledLabel::role(&Palette::dim))), m_buttons(new QWidget),
      m_pull(new QuietButton(QStringLiteral("Pull"), GSFont::small)),
      m_push(new QuietButton(QStringLiteral("Push"), GSFont::small)),
      m_publish(new QuietButton(QStringLiteral("Publish Branch"), GSFont::small)),
      m_update(new QuietButton(QString(), GSFont::small)),
      m_fetch(new QuietButton(QStringLiteral("Fetch"), GSFont::small)),
      m_stop(new QuietButton(QStringLiteral("Stop"), GSFont::small))
{
    setObjectName(QStringLiteral("gitSyncBlock"));
    // A long branch name must not widen the panel. The Ignored policy and zero minimum let the
    // label shrink below its text, the stretch of 1 below hands it the width left on the line, and
    // what doesn't fit is cut in the middle.
    m_branch->setElide(Qt::ElideMiddle);
    m_branch->setMinimumWidth(0);
    m_branch->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_fetch->setToolTip(QStringLiteral("Ask origin what's new, without changing anything here"));

    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(m_glyph);
    line->addWidget(m_branch, 1);
    line->addWidget(m_distance);
    line->addSpacing(4);
    line->addWidget(m_busy);
    // Stop sits on the label line and not in m_buttons, so it stays clickable while showState
    // disables that row for a running command.
    line->addWidget(m_stop);
    m_stop->setToolTip(QStringLiteral("Stop git; what it hasn't finished is left as it was"));

    auto* flow = new FlowRow(14, m_buttons);
    for (QuietButton* button : {m_pull, m_push, m_publish, m_update, m_fetch})
        flow->addWidget(button);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // Adding the line to a layout installed on this widget gives the labels and Stop their parent,
    // and with it their owner.
    column->addLayout(line);
    column->addWidget(m_buttons);

    connect(m_pull, &QuietButton::clicked, this, &GitSyncBlock::pullClicked);
    connect(m_push, &QuietButton::clicked, this, &GitSyncBlock::pushClicked);
    connect(m_publish, &QuietButton::clicked, this, &GitSyncBlock::publishClicked);
    connect(m_update, &QuietButton::clicked, this, &GitSyncBlock::updateClicked);
    connect(m_fetch, &QuietButton::clicked, this, &GitSyncBlock::fetchClicked);
    connect(m_stop, &QuietButton::clicked, this, &GitSyncBlock::stopClicked);
    restyle();
}

// Recomputes the whole block from its arguments. With branch "topic", upstream "origin/topic", 3
// behind and 2 ahead, it shows "Pull ↓3" and "Push ↑2" and hides Publish.
void GitSyncBlock::showState(const GitState& state, const std::optional<QString>& defaultBranch,
                             const std::optional<QString>& busy, Stoppable stoppable)
{
    m_branch->setText(state.branch.value_or(QStringLiteral("detached HEAD")));
    m_branch->setToolTip(m_branch->text());
    const QString distance = GitPanelTexts::distance(state);
    m_distance->setText(distance);
    m_distance->setVisible(!distance.isEmpty());
    const QString upstream = state.upstream.value_or(QString());
    // The upstream name goes in last, so a percent sign in it can't be taken for a later
    // placeholder.
    m_distance->setToolTip(
        QStringLiteral("%1 behind and %2 ahead of %3").arg(state.behind).arg(state.ahead).arg(upstream));
    // Whether busy holds a value decides, not its text: an empty string still shows the label and
    // disables the buttons.
    m_busy->setText(busy.value_or(QString()));
    m_busy->setVisible(busy.has_value());
    m_stop->setVisible(busy && stoppable == Stoppable::yes);

    const bool onBranch = state.branch.has_value();
    // Pull and Push need a branch with an upstream, Publish a branch without one. On a detached
    // HEAD none of the three shows, which leaves Fetch.
    const bool tracks = onBranch && state.upstream.has_value();
    m_pull->setVisible(tracks);
    m_push->setVisible(tracks);
    m_pull->setTitle(state.behind > 0 ? QStringLiteral("Pull ↓%1").arg(state.behind) : QStringLiteral("Pull"));
    m_push->setTitle(state.ahead > 0 ? QStringLiteral("Push ↑%1").arg(state.ahead) : QStringLiteral("Push"));
    m_pull->setToolTip(QStringLiteral("Bring in what's new on ") + upstream);
    m_push->setToolTip(QStringLiteral("Send this branch's commits to ") + upstream);
    m_publish->setVisible(onBranch && !tracks);
    const QString branch = state.branch.value_or(QString());
    m_publish->setToolTip(QStringLiteral("Push %1 to origin and track it").arg(branch));
    // Updating needs a current branch, a known default branch different from it, and no operation
    // such as a merge under way. On "main" with default "main" the button hides.
    const bool updates = onBranch && defaultBranch && *defaultBranch != branch && !state.operation;
    m_update->setVisible(updates);
    // The title and tooltip dereference defaultBranch, which is known to hold a value when updates
    // is true. While the button is hidden it keeps its old texts.
    if (updates) {
        m_update->setTitle(QStringLiteral("Update from ") + *defaultBranch);
        m_update->setToolTip(QStringLiteral("Merge origin/%1 into %2. Any conflicts are listed here to resolve.")
                                 .arg(*defaultBranch, branch));
    }
    m_buttons->setEnabled(!busy);
}

// Sets the hover colours that depend on the look: the accent for four buttons and the theme's red
// for Stop. Fetch is left with the hover colour it was built with.
void GitSyncBlock::restyle()
{
    const Look shown = look();
    for (QuietButton* button : {m_pull, m_push, m_publish, m_update})
        button->setHoverColor(shown.palette.accent);
    m_stop->setHoverColor(themeRed(shown.theme));
}

// The base class handles the event first and its answer is returned unchanged; restyling on a look
// change is an addition and doesn't consume the event.
bool GitSyncBlock::event(QEvent* event)
{
    const bool handled = KitWidget::event(event);
    if (event->type() == LookScope::changeEventType())
        restyle();
    return handled;
}

#include "moc_git_sync_block.cpp"
