/*
 * Lets the user pick one of a few keys, from a popup menu or with the arrow keys. Both ways end in
 * choose(), the one place that changes m_current, repaints and emits chosen. Keys and titles are
 * matched by position, so the two lists must have the same length and order.
 */
#include "stackview/sunk_choice.h"

#include "ui/gs_font.h"
#include "ui/kit_painting.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace {

// The sunk field's margins and corner, so the two stand level side by side.
constexpr double choiceSide = 10;
constexpr double choiceAboveBelow = 7;
constexpr double choiceRadius = 6;
constexpr double choiceChevron = 8;
constexpr double choiceGap = 8;

} // namespace

SunkChoice::SunkChoice(QStringList keys, QStringList titles, QWidget* parent)
    : KitButton(parent), m_keys(std::move(keys)), m_titles(std::move(titles))
{
    // As wide as its longest title; as tall as the row, so beside a field it
    // stands exactly as high.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    connect(this, &KitButton::clicked, this, &SunkChoice::openMenu);
}

// Measures every title, not just the current one, so the width stays put when the choice changes.
// A widest title of 80 gives 20 + 80 + 8 + 8 = 116.
QSize SunkChoice::sizeHint() const
{
    const QFont font = styled(GSFont::body).font();
    double widest = 0;
    for (const QString& title : m_titles)
        widest = std::max(widest, KitPainting::textSize(title, font).width());
    // A line edit's line: the font's height and its own frame-less margin.
    const double line = QFontMetricsF(font).height() + 2;
    return QSize(int(std::ceil(2 * choiceSide + widest + choiceGap + choiceChevron)),
                 int(std::ceil(2 * choiceAboveBelow + line)));
}

void SunkChoice::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette& palette = look().palette;
    KitPainting::fillRounded(painter, rect(), choiceRadius, palette.sunk);
    // The reverse of the sum in sizeHint: a width of 116 leaves 80 for the title. The floor of 0
    // keeps a very narrow control from getting a negative width.
    const double room = std::max(0.0, width() - 2 * choiceSide - choiceGap - choiceChevron);
    KitPainting::drawText(painter, QRectF(choiceSide, 0, room, height()), currentTitle(), styled(GSFont::body).font(),
                          isEnabled() ? palette.ink : palette.dim);
    const double middle = height() / 2.0;
    KitPainting::drawChevron(
        painter, QRectF(width() - choiceSide - choiceChevron, middle - choiceChevron / 2, choiceChevron, choiceChevron),
        KitPainting::ChevronPoint::down, palette.dim);
}

// The step is clamped to the list, so Down on the last of three keys gives index 2 again, which
// choose() ignores. Arrows held with a modifier go to KitButton.
void SunkChoice::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() == Qt::NoModifier && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        choose(std::clamp<qsizetype>(m_current + (event->key() == Qt::Key_Down ? 1 : -1), 0, m_keys.size() - 1));
        return;
    }
    KitButton::keyPressEvent(event);
}

// Picking the current entry again emits nothing, so listeners hear of real changes only.
void SunkChoice::choose(qsizetype index)
{
    if (index == m_current)
        return;
    m_current = index;
    update();
    Q_EMIT chosen(currentKey());
}

// The menu deletes itself on closing, and the destroyed handler then resets m_menu. That lets the
// next click build a fresh menu with the tick on the current entry.
void SunkChoice::openMenu()
{
    if (m_menu)
        return;
    m_menu = new QMenu(this);
    m_menu->setAttribute(Qt::WA_DeleteOnClose);
    m_menu->setFont(styled(GSFont::body).font());
    for (qsizetype i = 0; i < m_titles.size(); ++i) {
        QAction* action = m_menu->addAction(m_titles[i], this, [this, i] { choose(i); });
        action->setCheckable(true);
        action->setChecked(i == m_current);
    }
    connect(m_menu, &QObject::destroyed, this, [this] { m_menu = nullptr; });
    m_menu->setActiveAction(m_menu->actions().value(m_current));
    // popup() returns at once; the pick arrives later through the action. Passing the current
    // action places that entry, rather than the menu's top, at the control's lower left corner.
    m_menu->popup(mapToGlobal(QPoint(0, height())), m_menu->actions().value(m_current));
}

#include "moc_sunk_choice.cpp"
