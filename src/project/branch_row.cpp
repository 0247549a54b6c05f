#include "project/branch_row.h"

#include "ui/kit_painting.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
const GSFont branchNameStyle = GSFontStyles::monoStyle(11, GSFont::TextStyle::caption);
const GSFont branchLineStyle = GSFontStyles::sansStyle(11, GSFont::TextStyle::caption);
constexpr double branchPadX = 12;
constexpr double branchPadY = 9;
constexpr double branchLineGap = 3;
} // namespace

BranchRow::BranchRow(BranchSummary branch, Choice choice, QWidget* parent)
    : KitButton(parent), m_branch(std::move(branch)), m_isSelected(choice == Choice::chosen)
{
    setObjectName(QStringLiteral("branchRow"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString BranchRow::secondLine() const
{
    return m_branch.subject.isEmpty() ? m_branch.headOid.left(7) : m_branch.subject;
}

QSize BranchRow::sizeHint() const
{
    const double name = QFontMetricsF(styled(branchNameStyle).font()).height();
    const double line = QFontMetricsF(styled(branchLineStyle).font()).height();
    return {400, int(std::ceil(2 * branchPadY + name + branchLineGap + line))};
}

void BranchRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette palette = look().palette;
    painter.fillRect(rect(), m_isSelected ? palette.cardh : (isHovering() ? palette.card : palette.col));
    const QFont nameFont = styled(branchNameStyle).font();
    const QFont lineFont = styled(branchLineStyle).font();
    const double room = width() - 2 * branchPadX;
    const double nameHeight = QFontMetricsF(nameFont).height();
    KitPainting::drawText(painter, QRectF(branchPadX, branchPadY, room, nameHeight),
                          QFontMetricsF(nameFont).elidedText(m_branch.name, Qt::ElideRight, room), nameFont,
                          m_isSelected ? palette.accent : palette.ink);
    const double lineTop = branchPadY + nameHeight + branchLineGap;
    KitPainting::drawText(painter, QRectF(branchPadX, lineTop, room, QFontMetricsF(lineFont).height()),
                          QFontMetricsF(lineFont).elidedText(secondLine(), Qt::ElideRight, room), lineFont,
                          palette.dim);
}

#include "moc_branch_row.cpp"
