/*
 * Lays out and paints a popup list of agent work, one clickable row per item. A row computes its
 * geometry in layoutFor, which both heightForWidth and paintEvent call, so the height a row asks
 * for matches what it draws. The list builds its rows once, in its constructor, and a click on one
 * closes the list before opening the work. However the list gets hidden, hideEvent reports it
 * through dismissed.
 */
#include "tasks/agent_work_list.h"

#include "screenkit/board_text.h"
#include "ui/look_scope.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {

const GSFont rowTitleStyle = GSFontStyles::sansStyle(12.5, GSFont::TextStyle::callout);
const GSFont rowStateStyle = GSFontStyles::semiStyle(11, GSFont::TextStyle::caption);
const GSFont rowDetailStyle = GSFont::monoSmall;

constexpr double insetSides = 10, insetVertical = 7, lineSpacing = 3, stateGap = 6;
constexpr int listWidth = 380;

} // namespace

// The places of a row's three texts for one width. titleText already holds its line break and any
// ellipsis, so painting does not wrap it again.
struct AgentWorkRow::Layout {
    QRectF title;
    QString titleText;
    QRectF state;
    QRectF detail;
    double height = 0;
};

AgentWorkRow::AgentWorkRow(AgentWork::Item item, QWidget* parent) : KitButton(parent), m_item(std::move(item))
{
    // The title takes one or two lines depending on the width, so the parent layout has to ask for
    // the height at the width it gives.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setCursor(Qt::PointingHandCursor);
    setToolTip(AgentWork::tip(m_item));
}

QColor AgentWorkRow::stateColour() const
{
    const Palette palette = look().palette;
    switch (m_item.state) {
    case AgentWork::State::back:
    case AgentWork::State::asking:
        return palette.accent;
    case AgentWork::State::read:
    case AgentWork::State::working:
        return palette.ink2;
    case AgentWork::State::idle:
        return palette.dim;
    }
    // Reached for a value outside the listed states; each case above returns by itself.
    return palette.dim;
}

// Places the state at the right edge first, then gives the title what is left. At width 356 with a
// state 50 wide, the state runs from 296 to 346 and the title gets 296 - 6 - 10 = 280.
AgentWorkRow::Layout AgentWorkRow::layoutFor(int width) const
{
    Layout layout;
    const QFont titleFont = styled(rowTitleStyle).font(), stateFont = styled(rowStateStyle).font(),
                detailFont = styled(rowDetailStyle).font();
    const QFontMetricsF stateMetrics(stateFont), titleMetrics(titleFont), detailMetrics(detailFont);
    const QString state = AgentWork::stateLabel(m_item.state);
    const double stateWidth = stateMetrics.horizontalAdvance(state);
    const double right = width - insetSides;
    layout.state = QRectF(right - stateWidth, insetVertical, stateWidth, stateMetrics.height());
    // The floor of 20 keeps the line width positive when the row is narrower than its state text
    // and insets.
    const double titleWidth = std::max(20.0, layout.state.left() - stateGap - insetSides);
    // At most two lines; the second is cut at its end.
    QTextLayout text(AgentWork::title(m_item), titleFont);
    text.beginLayout();
    QStringList lines;
    for (int i = 0; i < 2; ++i) {
        QTextLine line = text.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(titleWidth);
        lines.append(text.text().mid(line.textStart(), line.textLength()));
        // When text remains after the second line, that line is rebuilt from its start to the end
        // of the title and elided. Eliding just the wrapped piece would add no ellipsis, because
        // that piece already fits.
        if (i == 1 && line.textStart() + line.textLength() < text.text().size())
            lines.back() = titleMetrics.elidedText(text.text().mid(line.textStart()), Qt::ElideRight, titleWidth);
    }
    text.endLayout();
    layout.titleText = lines.join(QLatin1Char('\n'));
    // Counting at least one line keeps the detail below the title's place even if the title yields
    // no lines.
    layout.title = QRectF(insetSides, insetVertical, titleWidth,
                          std::max<qsizetype>(1, lines.size()) * titleMetrics.lineSpacing());
    layout.detail = QRectF(insetSides, layout.title.bottom() + lineSpacing, right - insetSides, detailMetrics.height());
    // Rounded up because heightForWidth cuts the value to an int, which would otherwise lose a
    // fraction of the bottom inset.
    layout.height = std::ceil(layout.detail.bottom() + insetVertical);
    return layout;
}

QSize AgentWorkRow::sizeHint() const
{
    // The list's width less its left and right margins of 12 each: 380 - 24 = 356.
    return {listWidth - 24, heightForWidth(listWidth - 24)};
}

int AgentWorkRow::heightForWidth(int width) const
{
    return int(layoutFor(width).height);
}

void AgentWorkRow::paintEvent(QPaintEvent*)
{
    const Palette palette = look().palette;
    const Layout layout = layoutFor(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isHovering()) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(shape, palette.cardh);
    }
    painter.setFont(styled(rowTitleStyle).font());
    painter.setPen(palette.ink);
    painter.drawText(layout.title, Qt::AlignLeft | Qt::AlignTop, layout.titleText);
    painter.setFont(styled(rowStateStyle).font());
    painter.setPen(stateColour());
    painter.drawText(layout.state, Qt::AlignLeft | Qt::AlignVCenter, AgentWork::stateLabel(m_item.state));
    const QFont detailFont = styled(rowDetailStyle).font();
    painter.setFont(detailFont);
    painter.setPen(palette.dim);
    // Cut in the middle, so both the start and the end of the detail stay readable.
    painter.drawText(
        layout.detail, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(detailFont).elidedText(AgentWork::detail(m_item), Qt::ElideMiddle, layout.detail.width()));
}

// `state` is kept by reference in the row handlers and must outlive the list. The items are
// copied, so the caller's list may go once this returns.
AgentWorkList::AgentWorkList(AppState& state, const QList<AgentWork::Item>& items, std::function<void()> close,
                             QWidget* parent)
    : QFrame(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("agentWork"));
    setFixedWidth(listWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(2);
    auto* headingRow = new QVBoxLayout;
    headingRow->setContentsMargins(10, 0, 10, 6);
    headingRow->addWidget(new BoardText(QStringLiteral("IN AGENTS' HANDS"), GSFont::columnHeadSmall, &Palette::dim));
    layout->addLayout(headingRow);
    for (const AgentWork::Item& item : items) {
        auto* row = new AgentWorkRow(item, this);
        // The order matters: the popup is closed first, so it is not left over whatever the click
        // opens.
        connect(row, &KitButton::clicked, this, [&state, close, item] {
            close();
            AgentWork::open(item, state);
        });
        layout->addWidget(row);
        m_rows.append(row);
    }
}

void AgentWorkList::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), LookScope::of(this).palette.col);
}

// Tied to hiding and not to a click, so a close from code is reported too, and a list shown again
// reports its next hiding as well.
void AgentWorkList::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    Q_EMIT dismissed();
}

#include "moc_agent_work_list.cpp"
