/*
 * Paints the search's rows itself, files and their matches, and turns mouse and keys into calls on
 * toggleFolded, openMatch and replaceMatch. setRows() brings new rows, measure() turns them into
 * m_tops, and painting, hit testing and scrolling read their positions from there. m_hovered
 * follows the pointer and m_current the keys; from the two, placeReplace() decides which match the
 * single replace button stands on. The callbacks may be left unset, and a row index holds only
 * until the next setRows().
 */
#include "editor/search/search_results_list.h"

#include "code/search/search_row_keys.h"
#include "editor/search/search_toggle.h"
#include "ui/font_faces.h"
#include "ui/gs_font.h"
#include "ui/kit_painting.h"
#include "ui/look_scope.h"
#include "ui/status_colors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>

namespace {

constexpr double resultsInset = 6;

} // namespace

SearchResultsList::SearchResultsList(QWidget* parent)
    : KitWidget(parent),
      m_replaceOne(new SearchToggle(SearchToggle::Kind::card, QString(QChar(0xF362)),
                                    GSFont{QString::fromLatin1(FontFaces::iconSolid), 10}, {22, 18}, this))
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_replaceOne->setHelp(QStringLiteral("Replace this one"));
    m_replaceOne->hide();
    m_replaceOne->clicked = [this] {
        // The row is checked again at the click, since m_replaceRow is a plain index into rows
        // that can be replaced.
        if (m_replaceRow >= 0 && m_replaceRow < m_rows.size() && replaceMatch)
            replaceMatch(m_rows[m_replaceRow]);
    };
}

void SearchResultsList::setRows(QList<SearchRow> rows, QSet<QString> folded)
{
    // The current row is remembered by its id before the old rows go, as its index may mean
    // another row afterwards. The hover is simply dropped, and measure() runs before
    // placeReplace(), which needs the new positions.
    const std::optional<SearchRow::ID> marked =
        m_current >= 0 && m_current < m_rows.size() ? std::optional(m_rows[m_current].id()) : std::nullopt;
    m_rows = std::move(rows);
    m_folded = std::move(folded);
    m_hovered = -1;
    m_current = SearchRowKeys::kept(m_rows, marked, m_current);
    measure();
    placeReplace();
}

void SearchResultsList::setOffersReplace(bool offers)
{
    m_offersReplace = offers;
    placeReplace();
    update();
}

void SearchResultsList::setCurrent(qsizetype row)
{
    m_current = row;
    // A row of -1 means none is current and scrolls nothing. Otherwise the nearest scroll area
    // above is asked to show the row's centre with a full row height on either side: centre 100
    // and height 20 bring 80 to 120 into view.
    if (row >= 0)
        for (QWidget* above = parentWidget(); above; above = above->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(above)) {
                const QRectF frame = rowRect(row);
                area->ensureVisible(0, int(frame.center().y()), 0, int(frame.height()));
                break;
            }
    placeReplace();
    update();
}

void SearchResultsList::placeReplace()
{
    // The pointer's row wins over the keys' row. The button's own focus counts as the list's, or
    // tabbing from the list onto the button would hide it.
    const qsizetype row = m_hovered >= 0 ? m_hovered : (hasFocus() || m_replaceOne->hasFocus() ? m_current : -1);
    const bool shows = m_offersReplace && row >= 0 && row < m_rows.size() && m_rows[row].kind == SearchRow::Kind::match;
    m_replaceRow = shows ? row : -1;
    if (shows)
        m_replaceOne->setGeometry(replaceRect(row).toRect());
    m_replaceOne->setVisible(shows);
}

void SearchResultsList::keyPressEvent(QKeyEvent* event)
{
    using SearchRowKeys::Key;
    // Arrows and Enter on the keypad carry KeypadModifier, which would otherwise fail the test for
    // no modifiers below.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const std::pair<int, Key> keys[] = {{Qt::Key_Up, Key::up},     {Qt::Key_Down, Key::down},
                                        {Qt::Key_Left, Key::left}, {Qt::Key_Right, Key::right},
                                        {Qt::Key_Return, Key::enter}, {Qt::Key_Enter, Key::enter}};
    const auto key = std::ranges::find(keys, event->key(), &std::pair<int, Key>::first);
    if (modifiers != Qt::NoModifier || key == std::end(keys)) {
        KitWidget::keyPressEvent(event);
        return;
    }
    const SearchRowKeys::Step step = SearchRowKeys::step(m_rows, m_folded, m_current, key->second);
    switch (step.act) {
    case SearchRowKeys::Step::Act::none:
        break;
    case SearchRowKeys::Step::Act::move:
        setCurrent(step.row);
        break;
    case SearchRowKeys::Step::Act::open:
        if (openMatch)
            openMatch(m_rows[step.row]);
        break;
    case SearchRowKeys::Step::Act::toggleFolded:
        if (toggleFolded)
            toggleFolded(m_rows[step.row].result.path);
        break;
    }
    event->accept();
}

void SearchResultsList::focusInEvent(QFocusEvent* event)
{
    KitWidget::focusInEvent(event);
    // The first row becomes current when there was none, so the arrows have a start. For an
    // unchanged row setCurrent() still scrolls it into view and places the button.
    setCurrent(m_current < 0 && !m_rows.isEmpty() ? 0 : m_current);
}

void SearchResultsList::focusOutEvent(QFocusEvent* event)
{
    KitWidget::focusOutEvent(event);
    placeReplace();
    update();
}

bool SearchResultsList::event(QEvent* event)
{
    const bool handled = KitWidget::event(event);
    // A new look can change the fonts, and the row heights follow them.
    if (event->type() == LookScope::changeEventType())
        measure();
    return handled;
}

void SearchResultsList::measure()
{
    const double fileHeight = std::ceil(QFontMetricsF(styled(GSFont::mono).font()).height()) + 10;
    const double matchHeight = std::ceil(QFontMetricsF(styled(GSFont::monoTiny).font()).height()) + 6;
    // m_tops holds one entry more than there are rows: the top of each, then the end of the last,
    // which rowRect() relies on. A file row of 26 and a match row of 20 give 6, 32, 52, and
    // sizeHint() then asks for a height of 58.
    m_tops = {resultsInset};
    for (const SearchRow& row : std::as_const(m_rows))
        m_tops.append(m_tops.last() + (row.kind == SearchRow::Kind::file ? fileHeight : matchHeight));
    setMinimumHeight(sizeHint().height());
    updateGeometry();
    update();
}

QSize SearchResultsList::sizeHint() const
{
    return {200, int(std::ceil(m_tops.last() + resultsInset))};
}

QRectF SearchResultsList::rowRect(qsizetype row) const
{
    return {0, m_tops[row], double(width()), m_tops[row + 1] - m_tops[row]};
}

QRectF SearchResultsList::replaceRect(qsizetype row) const
{
    const QRectF frame = rowRect(row);
    // The button's own size, 22 by 18, set 10 in from the right and centred on the row: in a list
    // 300 wide it spans 268 to 290.
    return {frame.right() - 10 - 22, frame.center().y() - 9, 22, 18};
}

qsizetype SearchResultsList::rowAt(double y) const
{
    // The last top at or above y belongs to the row under it. With tops 6, 32, 52, a y of 40 finds
    // row 1, while 3 lies in the inset above and 52 or more is past the end; both of those give
    // -1.
    const auto after = std::upper_bound(m_tops.cbegin(), m_tops.cend(), y);
    const qsizetype row = after - m_tops.cbegin() - 1;
    return row >= 0 && row < m_rows.size() ? row : -1;
}

void SearchResultsList::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Painting starts at the row under the top of the exposed area and stops below its bottom. A
    // top above the first row gives -1, which is taken as row 0.
    const qsizetype first = std::max<qsizetype>(rowAt(event->rect().top()), 0);
    for (qsizetype row = first; row < m_rows.size() && m_tops[row] < event->rect().bottom() + 1; ++row) {
        // The row the keys work on, while the list has them.
        if (row == m_current && hasFocus()) {
            const QRectF frame = rowRect(row).adjusted(2, 0.5, -2, -0.5);
            KitPainting::fillRounded(painter, frame, 4, look().palette.cardh);
            KitPainting::strokeRoundedInside(painter, frame, 4, look().palette.accent);
        }
        if (m_rows[row].kind == SearchRow::Kind::file)
            paintFile(painter, rowRect(row), m_rows[row]);
        else
            paintMatch(painter, rowRect(row), m_rows[row], row == m_hovered ? Pointer::over : Pointer::away);
    }
}

void SearchResultsList::paintFile(QPainter& painter, const QRectF& frame, const SearchRow& row) const
{
    const Palette& palette = look().palette;
    const QRectF inner = frame.adjusted(12, 0, -16, 0);
    const QRectF chevron(inner.left(), inner.top(), 10, inner.height());
    KitPainting::drawChevron(painter, chevron,
                             m_folded.contains(row.result.path) ? KitPainting::ChevronPoint::right
                                                                : KitPainting::ChevronPoint::down,
                             palette.dim);

    const QFont small = styled(GSFont::monoTiny).font();
    const QString count = QString::number(row.result.matches.size());
    const QSizeF countSize = KitPainting::textSize(count, small) + QSizeF(12, 2);
    const QRectF capsule(inner.right() - countSize.width(), inner.center().y() - countSize.height() / 2,
                         countSize.width(), countSize.height());
    KitPainting::fillRounded(painter, capsule, KitPainting::capsuleRadius(capsule), palette.sunk);
    painter.setFont(small);
    painter.setPen(palette.ink2);
    painter.drawText(capsule, Qt::AlignCenter, count);

    const QFont font = styled(GSFont::mono).font();
    const QFontMetricsF metrics(font);
    const QRectF text(chevron.right() + 6, inner.top(), capsule.left() - 4 - chevron.right() - 6, inner.height());
    // The path src/ui/a.cpp is shown as a.cpp and then src/ui. Without a slash the index is -1, so
    // mid(0) takes the whole path as the name and there is no folder to draw.
    const qsizetype slash = row.result.path.lastIndexOf(u'/');
    const QString name = metrics.elidedText(row.result.path.mid(slash + 1), Qt::ElideRight, text.width());
    KitPainting::drawText(painter, text, name, font, palette.ink);
    if (slash < 0)
        return;
    const double nameWidth = metrics.horizontalAdvance(name + QStringLiteral("  "));
    KitPainting::drawText(painter, text.adjusted(nameWidth, 0, 0, 0),
                          metrics.elidedText(row.result.path.left(slash), Qt::ElideRight, text.width() - nameWidth),
                          font, palette.dim);
}

void SearchResultsList::paintMatch(QPainter& painter, const QRectF& frame, const SearchRow& row, Pointer pointer) const
{
    const Look shown = look();
    const Palette& palette = shown.palette;
    if (pointer == Pointer::over) {
        QColor hover = palette.cardh;
        hover.setAlphaF(hover.alphaF() / 2);
        painter.fillRect(frame, hover);
    }
    const SearchMatch& match = *row.match;
    const QFont font = styled(GSFont::monoTiny).font();
    const QFontMetricsF metrics(font);
    const QRectF inner = frame.adjusted(28, 0, -16, 0);
    // Line numbers share a column of 26 so that previews line up; a number too wide for it widens
    // the column in its own row.
    const double numberWidth = std::max(26.0, metrics.horizontalAdvance(QString::number(match.line)));
    painter.setFont(font);
    painter.setPen(palette.dim);
    painter.drawText(QRectF(inner.left(), inner.top(), numberWidth, inner.height()), Qt::AlignRight | Qt::AlignVCenter,
                     QString::number(match.line));

    const QRectF text = inner.adjusted(numberWidth + 8, 0, 0, 0);
    // The range is tested against the elided text, since that is what gets drawn; a match that
    // ends past the shown text goes without its highlight.
    const QString shownText = metrics.elidedText(match.preview, Qt::ElideRight, text.width());
    const TextRange range = match.previewRange;
    // A range that no longer fits the preview, or splits a character, shows
    // the preview without its highlight.
    const bool fits = range.location >= 0 && range.end() <= shownText.size() &&
                      !(range.location > 0 && shownText[range.location].isLowSurrogate()) &&
                      !(range.end() < shownText.size() && shownText[range.end()].isLowSurrogate());
    // drawText() with a point takes the baseline. With ascent 12, descent 4 and centre 50 it is
    // 54, so the letters reach from 42 to 58.
    const double baseline = text.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    if (!fits) {
        painter.setPen(palette.ink2);
        painter.drawText(QPointF(text.left(), baseline), shownText);
    } else {
        // The line is drawn in three pieces, each starting where the one before it ends. For "int
        // foo();" with location 4 and length 3 they are "int ", "foo" and "();".
        const QString before = shownText.left(range.location);
        const QString matched = shownText.mid(range.location, range.length);
        const double start = text.left() + metrics.horizontalAdvance(before);
        const double matchedWidth = metrics.horizontalAdvance(matched);
        QColor green = themeGreen(shown.theme);
        green.setAlphaF(shown.theme == Theme::dark ? 0.32 : 0.28);
        painter.fillRect(QRectF(start, text.top() + 2, matchedWidth, text.height() - 4), green);
        painter.setPen(palette.ink2);
        painter.drawText(QPointF(text.left(), baseline), before);
        painter.setPen(palette.ink);
        painter.drawText(QPointF(start, baseline), matched);
        painter.setPen(palette.ink2);
        painter.drawText(QPointF(start + matchedWidth, baseline), shownText.mid(range.end()));
    }
}

void SearchResultsList::mouseMoveEvent(QMouseEvent* event)
{
    const qsizetype row = rowAt(event->position().y());
    // File rows don't count as hovered, as they take neither the replace button nor the hover
    // ground.
    const qsizetype hovered = row >= 0 && m_rows[row].kind == SearchRow::Kind::match ? row : -1;
    if (hovered != m_hovered) {
        m_hovered = hovered;
        setToolTip(hovered >= 0 ? QStringLiteral("Line %1").arg(m_rows[hovered].match->line) : QString());
        placeReplace();
        update();
    }
    // Stands outside the test above, because going from one file row to another leaves m_hovered
    // at -1.
    if (row >= 0 && m_rows[row].kind == SearchRow::Kind::file)
        setToolTip(m_rows[row].result.path);
}

void SearchResultsList::mouseReleaseEvent(QMouseEvent* event)
{
    const qsizetype row = rowAt(event->position().y());
    if (row < 0)
        return;
    // Set before the callback, so that a setRows() coming out of it looks for the clicked row as
    // the current one.
    m_current = row;
    const SearchRow& clicked = m_rows[row];
    if (clicked.kind == SearchRow::Kind::file) {
        if (toggleFolded)
            toggleFolded(clicked.result.path);
    } else if (openMatch) {
        openMatch(clicked);
    }
}

void SearchResultsList::leaveEvent(QEvent* event)
{
    KitWidget::leaveEvent(event);
    // Moving onto the replace button is not leaving the row it serves.
    if (m_replaceOne->underMouse())
        return;
    // The button can still show afterwards, on the current row, if the list has the keyboard.
    m_hovered = -1;
    placeReplace();
    update();
}

#include "moc_search_results_list.cpp"
