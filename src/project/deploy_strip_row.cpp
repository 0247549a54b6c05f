/*
 * Shows one watched commit as a line with a state dot, texts and buttons, and its pipeline in a
 * popover. The line is derived from m_watch: showWatch() stores a new value and rebuild() remakes
 * the widgets from it, so a new element belongs in rebuild(). The static dotState() and siteURL()
 * work from a watch alone and touch no widgets. Leaving the strip is up to the owner, reached
 * through the dismiss function.
 */
#include "project/deploy_strip_row.h"

#include "screenkit/ci_dot.h"
#include "screenkit/pipeline_list.h"
#include "ui/kit_button.h"
#include "ui/kit_painting.h"
#include "ui/palette_ground.h"
#include "ui/quiet_button.h"
#include "ui/status_colors.h"
#include "ui/styled_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

using Rel = GSFont::TextStyle;
const GSFont stripRefStyle = GSFontStyles::monoStyle(11, Rel::caption);
const GSFont stripTitleStyle = GSFontStyles::semiStyle(12, Rel::caption);
const GSFont stripCommitStyle = GSFontStyles::monoStyle(9.5, Rel::caption2);
const GSFont stripSummaryStyle = GSFontStyles::sansStyle(11, Rel::caption);
constexpr int popoverWidth = 360;
constexpr int popoverPadding = 16;

// The small close button of a panel header: "✕" in a 22-pixel square, ink
// under the pointer and dim otherwise.
class PanelCloseButton : public KitButton {
public:
    explicit PanelCloseButton(QWidget* parent) : KitButton(parent)
    {
        setObjectName(QStringLiteral("stripClose"));
        setFixedSize(22, 22);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont font;
        font.setPixelSize(10);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(isHovering() ? look().palette.ink : look().palette.dim);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("✕"));
    }
};

} // namespace

DeployStripRow::DeployStripRow(const DeployWatch::Watch& watch, std::function<void()> dismiss,
                               const AddressOpener& opener, QWidget* parent)
    : KitWidget(parent), m_watch(watch), m_dismiss(std::move(dismiss)), m_opener(opener)
{
    setObjectName(QStringLiteral("deployStripRow"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(30, 7, 16, 7);
    layout->setSpacing(10);
    // Comes last because rebuild() casts and fills the layout installed above.
    rebuild();
}

// The phase decides first: a commit for which nothing ran is skipped and one given up on is
// waiting, whatever its pipeline holds. Otherwise the checks and the deployments are rolled up
// together, so passed checks with a running deployment give running.
CIState DeployStripRow::dotState(const DeployWatch::Watch& watch)
{
    switch (watch.phase) {
    case DeployWatch::Phase::nothingRan:
        return CIState::skipped;
    case DeployWatch::Phase::gaveUp:
        return CIState::waiting;
    case DeployWatch::Phase::watching:
    case DeployWatch::Phase::finished:
        break;
    }
    // A watch that has no pipeline yet shows as waiting.
    if (!watch.pipeline)
        return CIState::waiting;
    QList<CIState> states;
    // A side with no state is left out, so the other decides alone.
    for (const auto state : {watch.pipeline->checksState(), watch.pipeline->deploymentsState()})
        if (state)
            states.append(*state);
    // With neither side reporting, the rollup is empty and the dot falls back to waiting.
    return ciRollup(states).value_or(CIState::waiting);
}

std::optional<QUrl> DeployStripRow::siteURL(const DeployWatch::Watch& watch)
{
    if (!watch.pipeline || !watch.pipeline->deployments)
        return std::nullopt;
    // The first match in the list's order wins. A deployment that failed or is still running is
    // passed over even if it has an address, as is a passed one without.
    for (const CommitPipeline::Deployment& deployment : *watch.pipeline->deployments)
        if (deployment.state == CIState::passed && deployment.url)
            return deployment.url;
    return std::nullopt;
}

void DeployStripRow::showWatch(const DeployWatch::Watch& watch)
{
    // The strip calls this for each line it keeps whenever the watches change; an equal watch
    // leaves the widgets and an open popover untouched.
    if (watch == m_watch)
        return;
    const bool showing = m_popover && m_popover->isVisible();
    m_watch = watch;
    rebuild();
    if (showing && m_watch.pipeline)
        toggleDetails();
}

void DeployStripRow::rebuild()
{
    auto* layout = static_cast<QHBoxLayout*>(this->layout());
    // Empties the layout, deleting each widget along with its item. The popover is a child of the
    // row but not in the layout, so it is dealt with separately below.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (m_popover)
        m_popover->deleteLater();

    const CIState state = dotState(m_watch);
    layout->addWidget(new CIDot(state, 8, this));
    layout->addWidget(new StyledLabel(m_watch.ref, stripRefStyle, StyledLabel::role(&Palette::accent), this));
    auto* title = new StyledLabel(m_watch.title, stripTitleStyle, StyledLabel::role(&Palette::ink), this);
    title->setElide(Qt::ElideRight);
    layout->addWidget(title);
    // Gives, for example, "main · 1a2b3c4". The fixed policy keeps this text whole while the title
    // and the summary give way by eliding.
    auto* commit = new StyledLabel(m_watch.base + QStringLiteral(" · ") + m_watch.oid.left(7), stripCommitStyle,
                                   StyledLabel::role(&Palette::dim), this);
    commit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(commit);
    StyledLabel::Colour summaryColour = StyledLabel::role(&Palette::ink2);
    // With a failure in the pipeline the summary takes the colour of the dot's state, worked out
    // from the look so that it suits the theme.
    if (m_watch.pipeline && m_watch.pipeline->anyFailed())
        summaryColour = [state](const Look& look) { return color(state, look.theme, look.palette); };
    auto* summary = new StyledLabel(m_watch.summary(), stripSummaryStyle, summaryColour, this);
    summary->setObjectName(QStringLiteral("deploySummary"));
    summary->setElide(Qt::ElideRight);
    layout->addWidget(summary);
    layout->addStretch(1);

    // The button exists only while there is a site to open. The address is copied into the click,
    // since the local value ends with this block.
    if (const std::optional<QUrl> site = siteURL(m_watch)) {
        auto* open = new QuietButton(QStringLiteral("Open site"), stripSummaryStyle, std::nullopt, this);
        open->setObjectName(QStringLiteral("openSite"));
        open->setToolTip(site->toString());
        connect(open, &KitButton::clicked, this, [this, url = *site] { m_opener.open(url); });
        layout->addWidget(open);
    }
    // Without a pipeline there are no details to show, so the button is left out.
    if (m_watch.pipeline) {
        auto* details = new QuietButton(QStringLiteral("Details"), stripSummaryStyle, std::nullopt, this);
        details->setObjectName(QStringLiteral("showDetails"));
        connect(details, &KitButton::clicked, this, &DeployStripRow::toggleDetails);
        layout->addWidget(details);
    }
    auto* close = new PanelCloseButton(this);
    close->setToolTip(m_watch.isWatching() ? QStringLiteral("Stop watching ") + m_watch.ref
                                           : QStringLiteral("Dismiss"));
    // In the strip, dismissing removes the watch. The strip hides a line that has gone and deletes
    // it later, so this row outlives its own click.
    connect(close, &KitButton::clicked, this, [this] { m_dismiss(); });
    layout->addWidget(close);
}

// Closes the popover if it is showing; otherwise builds a new one from the present pipeline, so a
// popover closed earlier is not shown again with old contents.
void DeployStripRow::toggleDetails()
{
    if (m_popover && m_popover->isVisible()) {
        m_popover->close();
        return;
    }
    if (!m_watch.pipeline)
        return;
    // The earlier popover is a child of the row and would otherwise stay in memory until the row
    // itself is deleted.
    if (m_popover)
        m_popover->deleteLater();
    auto* popover = new PaletteGround(&Palette::col, 0, this);
    popover->setObjectName(QStringLiteral("deployDetails"));
    // The popup flag turns this child into a window of its own, so it can reach beyond the strip
    // and is placed in screen coordinates. The row still owns it.
    popover->setWindowFlags(Qt::Popup);
    auto* layout = new QVBoxLayout(popover);
    layout->setContentsMargins(popoverPadding, popoverPadding, popoverPadding, popoverPadding);
    // Addresses in the list go through openAddress() and not straight to the opener, so that the
    // popover is closed first.
    layout->addWidget(new PipelineList(
        *m_watch.pipeline, [this](const QUrl& url) { openAddress(url); }, popover));
    popover->setFixedWidth(popoverWidth);
    // The notices wrap, so the height follows from the width.
    popover->setFixedHeight(layout->hasHeightForWidth() ? layout->heightForWidth(popoverWidth)
                                                        : layout->sizeHint().height());
    m_popover = popover;
    // Found by the name that rebuild() gives the Details button; the two strings must stay the
    // same.
    const QWidget* anchor = findChild<QWidget*>(QStringLiteral("showDetails"));
    // Centres the popover under the button: for one 60 wide, 30 - 180 puts its left edge 150 to
    // the left of the button's. Without the button it starts at the row's lower left corner.
    const QPoint below = anchor ? anchor->mapToGlobal(QPoint(anchor->width() / 2 - popoverWidth / 2, anchor->height()))
                                : mapToGlobal(QPoint(0, height()));
    popover->move(below);
    popover->show();
}

void DeployStripRow::openAddress(const QUrl& url)
{
    // The popover closes before its address opens.
    if (m_popover)
        m_popover->close();
    m_opener.open(url);
}

void DeployStripRow::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), look().palette.col);
}

#include "moc_deploy_strip_row.cpp"
