/*
 * Shows a strip about a change made to the open file from outside, with the buttons that suit its
 * stage. A new state arrives through setOutside, which remakes the buttons only when the stage
 * differs but refreshes the dot and the message each time. The buttons change nothing here: they
 * call the workspace, and the strip shows another stage only once setOutside brings it. While the
 * stage is waiting and the strip is visible, a one-second timer calls refresh to keep the count of
 * seconds current.
 */
#include "codeview/outside_change_banner.h"

#include "code/workspace/code_workspace.h"
#include "ui/accent_button.h"
#include "ui/colour_dot.h"
#include "ui/gs_font.h"
#include "ui/outline_button.h"
#include "ui/quiet_button.h"
#include "ui/status_colors.h"
#include "ui/styled_label.h"

#include <QHBoxLayout>

#include <algorithm>

using Kind = OutsideChange::Stage::Kind;

// Depends on its arguments alone. The seconds are used only for the waiting stage, so callers may
// pass 0 for the others.
QString OutsideChangeBanner::text(const OutsideChange::Stage& stage, OutsideChange::Source source, qint64 seconds)
{
    // A change made while no agent works on the checkout names no agent.
    const bool byAgent = source == OutsideChange::Source::agent;
    switch (stage.kind) {
    case Kind::merged:
        if (stage.conflicts == 0)
            return byAgent ? QStringLiteral(
                                 "Your changes are merged into the agent's version. Nothing is saved until you save.")
                           : QStringLiteral(
                                 "Your changes are merged into the version on disk. Nothing is saved until you save.");
        // Noun and verb both follow the count: 1 gives "1 place" with "is marked", 3 gives "3
        // places" with "are marked". A count of 0 has already returned above.
        return QStringLiteral("Merged \u2014 ") +
               (stage.conflicts == 1 ? QStringLiteral("1 place") : QString::number(stage.conflicts) + " places") +
               QStringLiteral(" where you both changed the same lines ") +
               (stage.conflicts == 1 ? QStringLiteral("is") : QStringLiteral("are")) +
               QStringLiteral(" marked <<<<<<< in the file. Keep what you want, then save.");
    case Kind::asking:
        return byAgent ? QStringLiteral("The agent changed this file while you were editing it.")
                       : QStringLiteral("This file changed on disk while you were editing it.");
    case Kind::waiting:
        return (byAgent ? QStringLiteral("Waiting for the agent to finish with this file")
                        : QStringLiteral("Waiting for this file to stop changing")) +
               QStringLiteral(" \u2014 last changed ") + QString::number(seconds) +
               QStringLiteral("s ago. Your changes merge in after 5s of quiet.");
    case Kind::deleted:
        return (byAgent ? QStringLiteral("The agent deleted this file.")
                        : QStringLiteral("This file was deleted on disk.")) +
               QStringLiteral(" Your version is still here, unsaved \u2014 save to put it back.");
    }
    return {};
}

// A change 2900 ms old counts as 2; one stamped 5000 ms ahead comes to -5 and is raised to 0.
qint64 OutsideChangeBanner::secondsSince(const QDateTime& changedAt, const QDateTime& now)
{
    // Whole seconds, cut toward zero; a change stamped ahead of the clock
    // counts from 0.
    return std::max<qint64>(0, changedAt.msecsTo(now) / 1000);
}

OutsideChangeBanner::OutsideChangeBanner(CodeWorkspace& workspace, const OutsideChange& outside, QWidget* parent)
    : StripFrame(Rule::below, 14, parent), m_workspace(workspace), m_outside(outside),
      m_dot(new ColourDot(7, {}, this)),
      m_message(new StyledLabel(QString(), GSFont::body, StyledLabel::role(&Palette::ink), this))
{
    setObjectName(QStringLiteral("outsideChangeBanner"));
    m_message->setWrapping(0);
    row().addWidget(m_dot, 0, Qt::AlignVCenter);
    row().addWidget(m_message, 1, Qt::AlignVCenter);
    m_count.setInterval(1000);
    connect(&m_count, &QTimer::timeout, this, &OutsideChangeBanner::refresh);
    // The dot and the message are in the row by now, so the buttons are appended after them.
    makeButtons();
    refresh();
}

void OutsideChangeBanner::setOutside(const OutsideChange& outside)
{
    // Compared before m_outside is overwritten. While the stage stays the same the buttons are
    // kept, so a button being pressed is not replaced halfway through its click.
    const bool restage = outside.stage != m_outside.stage;
    m_outside = outside;
    if (restage)
        makeButtons();
    refresh();
}

QString OutsideChangeBanner::message() const
{
    return m_message->text();
}

void OutsideChangeBanner::makeButtons()
{
    // The button pressed may be the one that changed the stage: it goes once
    // its click is over.
    for (QWidget* button : std::as_const(m_buttons)) {
        row().removeWidget(button);
        // The old button lives on until the event loop deletes it, so it is hidden at once to keep
        // it from showing beside the new ones.
        button->hide();
        button->deleteLater();
    }
    m_buttons.clear();
    auto outline = [this](const QString& title) {
        return new OutlineButton(title, GSFont::buttonSmall, 10, 4, 5, std::nullopt, this);
    };
    // Makes a new button at each call, so the stages that do not offer it create none.
    auto discard = [this] {
        auto* button = new QuietButton(QStringLiteral("Discard my changes"), GSFont::small, std::nullopt, this);
        connect(button, &QuietButton::clicked, this, [this] { m_workspace.reloadFromDisk(); });
        return button;
    };
    switch (m_outside.stage.kind) {
    case Kind::asking: {
        auto* wait = new AccentButton(QStringLiteral("Wait and merge my changes"), GSFont::buttonSmall, 10, 4, 5, this);
        connect(wait, &AccentButton::clicked, this, [this] { m_workspace.waitForOutsideChange(); });
        m_buttons = {discard(), wait};
        break;
    }
    case Kind::waiting: {
        OutlineButton* now = outline(QStringLiteral("Merge now"));
        connect(now, &OutlineButton::clicked, this, [this] { m_workspace.mergeOutsideChange(); });
        m_buttons = {discard(), now};
        break;
    }
    // Neither stage has a choice left to make here, so one button that dismisses the strip is
    // enough.
    case Kind::merged:
    case Kind::deleted: {
        OutlineButton* ok = outline(QStringLiteral("OK"));
        connect(ok, &OutlineButton::clicked, this, [this] { m_workspace.dismissOutsideChange(); });
        m_buttons = {ok};
        break;
    }
    }
    for (QWidget* button : std::as_const(m_buttons)) {
        row().addWidget(button, 0, Qt::AlignVCenter);
        // A child made after its parent is on screen does not appear along with it, so each button
        // is shown explicitly.
        button->show();
    }
}

void OutsideChangeBanner::refresh()
{
    // Only a merge without conflicts takes the accent colour; a merge with 2 conflicts, like each
    // of the other stages, compares unequal and gets amber.
    const bool calm = m_outside.stage == OutsideChange::Stage::merged(0);
    m_dot->setColour(calm ? ColourDot::Colour([](const Look& look) { return look.palette.accent; })
                          : ColourDot::Colour([](const Look&) { return diskChangeAmber(); }));
    const bool waiting = m_outside.stage.kind == Kind::waiting;
    // The count is worked out afresh from the time of the change and the workspace's clock, not
    // added up tick by tick, so a late tick does not make it drift.
    m_message->setText(
        text(m_outside.stage, m_outside.source, waiting ? secondsSince(m_outside.changedAt, m_workspace.now()) : 0));
    // In the constructor the strip is not yet visible, so the timer stays off until showEvent
    // calls refresh again. Leaving the waiting stage stops it here too.
    if (waiting && isVisible())
        m_count.start();
    else
        m_count.stop();
}

void OutsideChangeBanner::showEvent(QShowEvent* event)
{
    StripFrame::showEvent(event);
    // The strip counts as visible by now, so this both brings a count that stood still while
    // hidden up to date and starts the timer if the stage is waiting.
    refresh();
}

void OutsideChangeBanner::hideEvent(QHideEvent* event)
{
    StripFrame::hideEvent(event);
    m_count.stop();
}

#include "moc_outside_change_banner.cpp"
