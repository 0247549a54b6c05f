/*
 * Draws the rows of a QuickOpen model that it points to but doesn't own, and reports a pressed row
 * through picked. The inset and rowHeight() fix where each row lies; size, painting and
 * hit-testing are all worked out from them, so they must change together. The selected row comes
 * from the model, while the hovered one is kept here.
 */
#include "editor/search/quick_open_list.h"

#include "ui/gs_font.h"
#include "ui/kit_painting.h"
#include "ui/status_colors.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double quickOpenListInset = 6;
const GSFont quickOpenNameFont = GSFontStyles::sansStyle(13, GSFont::TextStyle::callout);

} // namespace

QuickOpenList::QuickOpenList(QWidget* parent) : KitWidget(parent)
{
    // Without tracking, moves arrive only while a button is held, and hovering would light no row.
    setMouseTracking(true);
}

// Keeps a pointer, so the model must stay alive while the list may paint or take the mouse. Call
// it again when the number of rows changes, since the minimum height is set only here.
void QuickOpenList::show(const QuickOpen& model)
{
    m_model = &model;
    updateGeometry();
    setMinimumHeight(sizeHint().height());
    update();
}

double QuickOpenList::rowHeight() const
{
    // Rounding up to whole pixels lets neighbouring rows meet without overlap: a font 16.4 high
    // gives rows of 29, with tops at 6, 35 and 64.
    return std::ceil(QFontMetricsF(styled(quickOpenNameFont).font()).height()) + 12;
}

QRect QuickOpenList::rowRect(int row) const
{
    return QRectF(0, quickOpenListInset + row * rowHeight(), width(), rowHeight()).toAlignedRect();
}

QSize QuickOpenList::sizeHint() const
{
    // The "+N more" line takes a row of its own: three rows of 29 need 99 pixels, or 128 with that
    // line.
    const qsizetype rows = m_model ? m_model->rowCount() + (m_model->moreSymbols() > 0 ? 1 : 0) : 0;
    return {200, int(std::ceil(2 * quickOpenListInset + rows * rowHeight()))};
}

int QuickOpenList::rowAt(const QPointF& point) const
{
    const int row = int(std::floor((point.y() - quickOpenListInset) / rowHeight()));
    // The "+N more" line lies at rowCount() and so answers -1, as do the insets above and below
    // the rows; it can be neither hovered nor picked.
    return m_model && point.y() >= quickOpenListInset && row < m_model->rowCount() ? row : -1;
}

void QuickOpenList::paintEvent(QPaintEvent* event)
{
    if (!m_model)
        return;
    QPainter painter(this);
    const Look shown = look();
    const Palette& palette = shown.palette;
    const QFont name = styled(quickOpenNameFont).font();
    const QFont small = styled(GSFont::monoTiny).font();
    // Only the rows in view are painted: a server may list thousands.
    const int first = std::max(0, int(std::floor((event->rect().top() - quickOpenListInset) / rowHeight())));
    // With rows of 29 and a dirty area starting at 100, painting begins at row 3, whose top is 93,
    // and stops at the first row that starts below the area.
    for (int row = first; row < m_model->rowCount() && rowRect(row).top() <= event->rect().bottom(); ++row) {
        const QRectF frame = rowRect(row);
        if (row == m_model->selected())
            painter.fillRect(frame, palette.card);
        else if (row == m_hovered)
            painter.fillRect(frame, QColor(palette.cardh.red(), palette.cardh.green(), palette.cardh.blue(),
                                           palette.cardh.alpha() / 2));
        const QRectF text = frame.adjusted(16, 0, -16, 0);
        if (m_model->isSymbolMode()) {
            const SymbolOutline::Symbol& symbol = m_model->symbolRows()[row];
            const QString line = QString::number(symbol.line);
            // The line number is measured first and keeps its full width: of 168 pixels, a number
            // 21 wide leaves 139 for the name after a gap of 8, and a longer name is elided.
            const double lineWidth = KitPainting::textSize(line, small).width();
            KitPainting::drawText(
                painter, text.adjusted(0, 0, -lineWidth - 8, 0),
                QFontMetricsF(name).elidedText(symbol.name, Qt::ElideRight, text.width() - lineWidth - 8), name,
                color(symbol.kind, shown.theme));
            KitPainting::drawText(painter, text.adjusted(text.width() - lineWidth, 0, 0, 0), line, small, palette.dim);
            continue;
        }
        const QString& path = m_model->fileRows()[row];
        // For "src/ui/a.cpp" this is 6, giving the file "a.cpp" and the folder "src/ui". With no
        // slash it is -1, so the name is the whole path and no folder is drawn.
        const qsizetype slash = path.lastIndexOf(u'/');
        const QString file = path.mid(slash + 1);
        const QString fileShown = QFontMetricsF(name).elidedText(file, Qt::ElideRight, text.width());
        const double fileWidth = KitPainting::textSize(fileShown, name).width();
        KitPainting::drawText(painter, text, fileShown, name, palette.ink);
        if (slash < 0)
            continue;
        // The folder gets what the name leaves. It is elided at its left, so the directories
        // nearest the file stay readable.
        const QRectF folder = text.adjusted(fileWidth + 8, 0, 0, 0);
        KitPainting::drawText(painter, folder,
                              QFontMetricsF(small).elidedText(path.left(slash), Qt::ElideLeft, folder.width()), small,
                              palette.dim);
    }
    if (const qsizetype more = m_model->moreSymbols(); more > 0)
        KitPainting::drawText(painter, QRectF(rowRect(int(m_model->rowCount()))).adjusted(16, 0, -16, 0),
                              QStringLiteral("+%1 more").arg(more), small, palette.dim);
}

void QuickOpenList::mouseMoveEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position());
    // Repaints only when the pointer enters another row, not on every move.
    if (row != m_hovered) {
        m_hovered = row;
        update();
    }
}

void QuickOpenList::mousePressEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position());
    if (row >= 0 && picked)
        picked(row);
}

void QuickOpenList::leaveEvent(QEvent* event)
{
    KitWidget::leaveEvent(event);
    // No row is -1; otherwise the last one would stay lit after the pointer has left.
    m_hovered = -1;
    update();
}

#include "moc_quick_open_list.cpp"
