/*
 * Paints a one-line button for a clone: a colour bar, the name, the folder and the "Add" text at
 * the right edge. The constructor settles the name and bar colour once, so later changes to the
 * project don't reach the row. sizeHint and paintEvent lay out the same pieces from the same
 * constants and fonts, so a change to one has to be made in the other. When width runs short, the
 * folder gives way first, then the name.
 */
#include "codeview/discovered_row.h"

#include "model/category.h"
#include "model/project.h"
#include "platform/home_shortened.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr double rowHorizontalPadding = 10;
constexpr double rowVerticalPadding = 7;
constexpr double rowSpacing = 10;
constexpr double rowBarWidth = 4;
constexpr double rowBarHeight = 18;
constexpr double rowLeastGap = 8;

const QString rowAddText = QStringLiteral("Add");

} // namespace

// The name is read from m_clone, as the parameter has been moved from by then. This relies on
// m_clone being declared before m_name.
DiscoveredRow::DiscoveredRow(DiscoveredClone clone, const Project* project, QWidget* parent)
    : KitButton(parent), m_clone(std::move(clone)),
      m_name(project ? project->name() : QFileInfo(m_clone.folder).fileName())
{
    // Without a project or a category m_bar stays empty, and the colour is then picked from the
    // palette at each paint, so it follows a change of look.
    if (const Category* category = project ? project->category() : nullptr)
        m_bar = category->hue().border;
    setObjectName(QStringLiteral("discoveredRow"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(name());
    setToolTip(m_clone.folder);
}

QSize DiscoveredRow::sizeHint() const
{
    const double nameHeight = QFontMetricsF(styled(GSFont::strong).font()).height();
    const double content = std::max(rowBarHeight, nameHeight);
    const double nameWidth = QFontMetricsF(styled(GSFont::strong).font()).horizontalAdvance(name());
    const double add = QFontMetricsF(styled(GSFont::buttonSmall).font()).horizontalAdvance(rowAddText);
    // The fixed parts add up to 52, so a name of 100 and an "Add" of 24 ask for 176. The folder
    // isn't counted: at exactly this width the name fits whole and no room is left for the folder.
    return {int(std::ceil(2 * rowHorizontalPadding + rowBarWidth + rowSpacing + nameWidth + rowSpacing + rowLeastGap + add)),
            int(std::ceil(content + 2 * rowVerticalPadding))};
}

QSize DiscoveredRow::minimumSizeHint() const
{
    // A least width of 0 lets a layout squeeze the row below its hint; painting then shortens the
    // name.
    return {0, sizeHint().height()};
}

void DiscoveredRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette& palette = look().palette;
    if (isHovering() || hasFocus()) {
        QColor tint = palette.cardh;
        tint.setAlphaF(0.5);
        QPainterPath ground;
        ground.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(ground, tint);
    }
    const QRectF inner = QRectF(rect()).adjusted(rowHorizontalPadding, rowVerticalPadding, -rowHorizontalPadding, -rowVerticalPadding);
    const double middle = inner.center().y();
    QPainterPath bar;
    bar.addRoundedRect(QRectF(inner.left(), middle - rowBarHeight / 2, rowBarWidth, rowBarHeight), 2, 2);
    painter.fillPath(bar, m_bar.value_or(palette.rule));

    const QFont addFont = styled(GSFont::buttonSmall).font();
    const double addWidth = QFontMetricsF(addFont).horizontalAdvance(rowAddText);
    painter.setFont(addFont);
    painter.setPen(isHovering() ? palette.accent : palette.ink3);
    painter.drawText(QRectF(inner.right() - addWidth, inner.top(), addWidth + 1, inner.height()),
                     Qt::AlignRight | Qt::AlignVCenter, rowAddText);

    double x = inner.left() + rowBarWidth + rowSpacing;
    // The text on the left ends rowLeastGap before "Add". In a row 300 wide with an "Add" of 24
    // this is 290 - 24 - 8 = 258.
    const double textRight = inner.right() - addWidth - rowLeastGap;
    const QFont nameFont = styled(GSFont::strong).font();
    // In a very narrow row textRight lies left of x, so the width is held at 0 or more.
    const QString shownName =
        QFontMetricsF(nameFont).elidedText(name(), Qt::ElideRight, std::max(0.0, textRight - x));
    // Measured after shortening, so the folder starts right behind what is really drawn.
    const double nameWidth = QFontMetricsF(nameFont).horizontalAdvance(shownName);
    painter.setFont(nameFont);
    painter.setPen(palette.ink);
    painter.drawText(QRectF(x, inner.top(), nameWidth + 1, inner.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     shownName);
    x += nameWidth + rowSpacing;
    const QFont folderFont = styled(GSFont::monoTiny).font();
    // With textRight at 258 and a name of 100, x is 24 + 100 + 10 = 134 and the folder gets 124.
    const double room = textRight - x;
    if (room <= 0)
        return;
    // Both ends of a long path say the most: where it is and what it is.
    const QString folder = QFontMetricsF(folderFont).elidedText(homeShortened(m_clone.folder), Qt::ElideMiddle, room);
    painter.setFont(folderFont);
    painter.setPen(palette.dim);
    painter.drawText(QRectF(x, inner.top(), room, inner.height()), Qt::AlignLeft | Qt::AlignVCenter, folder);
}

#include "moc_discovered_row.cpp"
