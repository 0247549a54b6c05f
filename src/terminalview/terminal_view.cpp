#include "terminalview/terminal_view.h"

#include "terminal/terminal.h"
#include "terminal/terminal_keys.h"
#include "terminal/terminal_modes.h"
#include "terminalview/terminal_find_bar.h"
#include "ui/font_faces.h"
#include "ui/gs_font.h"
#include "ui/icon_font.h"
#include "ui/kit_painting.h"
#include "ui/look_scope.h"
#include "ui/terminal_colours.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// The icon face's arrow pointing down.
constexpr char16_t viewArrowDown = 0xF063;

QString moreBelowText()
{
    return QStringLiteral("More below");
}

// A wheel notch (120 eighths of a degree) moves the scrollback this many lines.
constexpr int viewLinesPerNotch = 3;
constexpr std::chrono::milliseconds viewFrame{16};
// While output floods in, more than a screenful of lines within a frame, the
// screen is painted this seldom: what scrolls by that fast cannot be read,
// and painting it at every frame took a sixth of the terminal's time.
constexpr std::chrono::milliseconds viewFloodFrame{50};
// A change this soon after a key or a paste is taken for its echo, and
// painted at once, whatever the frame.
constexpr std::chrono::milliseconds viewEchoTime{30};
// How long the bell's wash shows.
constexpr std::chrono::milliseconds viewBellTime{120};

// Which of a cell's two colours: its text's or its ground's.
enum class ViewLayer { foreground, background };

QColor viewCellColour(const TerminalStyle& style, ViewLayer layer, const TerminalView::Style& viewStyle)
{
    const bool foreground = layer == ViewLayer::foreground;
    const auto flag = foreground ? TerminalStyle::defaultForeground : TerminalStyle::defaultBackground;
    if (style.has(flag))
        return foreground ? viewStyle.foreground : viewStyle.background;
    // The first sixteen follow the look, so they read on its ground.
    const std::int16_t index = foreground ? style.foregroundIndex : style.backgroundIndex;
    if (index >= 0 && index < std::int16_t(viewStyle.numbered.size()))
        return viewStyle.numbered[std::size_t(index)];
    return QColor::fromRgb(foreground ? style.foreground : style.background);
}

bool viewIsModifier(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

// Where the cursor is drawn in its cell, as the program shaped it.
QRectF viewCursorBox(QRectF cell, TerminalModes::CursorShape shape)
{
    const double thickness = std::max(2.0, std::round(cell.height() / 8));
    switch (shape) {
    case TerminalModes::CursorShape::block:
        return cell;
    case TerminalModes::CursorShape::underline:
        return cell.adjusted(0, cell.height() - thickness, 0, 0);
    case TerminalModes::CursorShape::bar:
        return QRectF(cell.topLeft(), QSizeF(thickness, cell.height()));
    }
    return cell;
}

int viewButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::MiddleButton:
        return 2;
    case Qt::RightButton:
        return 3;
    default:
        return 0;
    }
}

} // namespace

TerminalView::Style TerminalView::Style::of(const Look& look)
{
    QColor selection = look.palette.accent;
    selection.setAlphaF(look.theme == Theme::dark ? 0.35f : 0.25f);
    // Half away from zero, as the panel's font size is rounded.
    const double points = std::round(12 * look.textScale);
    return {GSFont::platformFont(QString::fromLatin1(FontFaces::terminal), points), look.palette.panel,
            look.palette.ink, look.palette.accent, selection, TerminalColours::of(look.theme)};
}

TerminalView::TerminalView(Terminal* terminal, QWidget* parent) : KitWidget(parent), m_terminal(terminal)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setCursor(Qt::IBeamCursor);
    if (m_terminal) {
        // A change after a quiet spell, or right after input (its echo), is
        // painted at once, so typing shows without delay however fast the
        // keys come; changes that stream in are painted once a frame, so a
        // flood is not held up by painting every slice of it, and once a
        // flood frame while more than a screenful scrolls by in each. A
        // frame without a change ends the frames.
        m_frame.setSingleShot(true);
        connect(&m_frame, &QTimer::timeout, this, [this] {
            if (!std::exchange(m_changedInFrame, false))
                return;
            refreshFound();
            update();
            const bool flood = m_linesAbove - m_linesAtFrame > std::uint64_t(m_terminal->screen().rows());
            m_linesAtFrame = m_linesAbove;
            m_frame.start(flood ? viewFloodFrame : viewFrame);
        });
        m_linesAbove = m_terminal->screen().droppedLines() + std::uint64_t(m_terminal->screen().scrollbackSize());
        connect(&m_terminal->screen(), &TerminalScreen::bell, this, &TerminalView::ring);
        m_find.emplace(m_terminal->screen());
        m_findBar = new TerminalFindBar(this);
        connect(m_findBar, &TerminalFindBar::textChanged, this, [this](const QString& text) {
            m_find->find(text);
            showFound();
        });
        // Output may have come since: the lines are looked through again.
        connect(m_findBar, &TerminalFindBar::stepped, this, [this](Toward toward) {
            m_find->find(m_find->text());
            m_find->step(toward);
            showFound();
        });
        connect(m_findBar, &TerminalFindBar::closed, this, [this] {
            setFocus(Qt::OtherFocusReason);
            update();
        });
        connect(&m_terminal->screen(), &TerminalScreen::changed, this, [this] {
            followScreen();
            const bool echo = std::chrono::steady_clock::now() - m_inputAt < viewEchoTime;
            if (m_frame.isActive() && !echo) {
                m_changedInFrame = true;
                return;
            }
            refreshFound();
            update();
            if (!m_frame.isActive()) {
                m_linesAtFrame = m_linesAbove;
                m_frame.start(viewFrame);
            }
        });
    }
}

void TerminalView::setStyle(const Style& style)
{
    if (m_style == style)
        return;
    m_style = style;
    fitGrid();
    update();
}

TerminalView::Style TerminalView::style() const
{
    return m_style.value_or(Style::of(look()));
}

QSizeF TerminalView::cellSize() const
{
    const QFontMetricsF metrics(style().font);
    return {metrics.horizontalAdvance(u'M'), std::ceil(metrics.height())};
}

bool TerminalView::keepsKey(const QObject* receiver, const QKeyEvent& event)
{
    const auto* view = qobject_cast<const TerminalView*>(receiver);
    return view && !view->m_passingOn && TerminalKeys::keeps(event.key(), event.modifiers());
}

bool TerminalView::passesKeyOn(const QObject* receiver)
{
    const auto* view = qobject_cast<const TerminalView*>(receiver);
    return view && view->m_passingOn;
}

bool TerminalView::event(QEvent* event)
{
    // The program's keys come here, not to the app's shortcuts.
    if (event->type() == QEvent::ShortcutOverride && keepsKey(this, *static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    const bool handled = KitWidget::event(event);
    // A new look may bring a new font, and with it another grid. A terminal
    // shown in two windows takes the size of the one in use: the one that
    // becomes active or shows it again.
    const QEvent::Type type = event->type();
    if (type == QEvent::Polish || type == LookScope::changeEventType() || type == QEvent::WindowActivate ||
        type == QEvent::Show)
        fitGrid();
    return handled;
}

void TerminalView::resizeEvent(QResizeEvent* event)
{
    KitWidget::resizeEvent(event);
    fitGrid();
}

void TerminalView::fitGrid()
{
    if (!m_terminal || width() < leastFitted.width() || height() < leastFitted.height())
        return;
    const QSizeF cell = cellSize();
    m_terminal->resize(int(height() / cell.height()), int(width() / cell.width()));
}

void TerminalView::followScreen()
{
    const TerminalScreen& screen = m_terminal->screen();
    const std::uint64_t above = screen.droppedLines() + std::uint64_t(screen.scrollbackSize());
    // Every line that goes up into the scrollback moves the text read there
    // up by one; the view follows it, as far as the scrollback reaches.
    if (m_scrolledBack > 0)
        m_scrolledBack = int(std::clamp<std::int64_t>(m_scrolledBack + std::int64_t(above) - std::int64_t(m_linesAbove),
                                                      0, screen.scrollbackSize()));
    m_linesAbove = above;
    // A selection holds what was selected; output written over it, or text
    // scrolled through it, leaves it reading something else.
    if (m_anchor && selectedText() != m_selection) {
        m_anchor.reset();
        m_head.reset();
        m_selection.clear();
    }
}

void TerminalView::setScrolledBack(int lines)
{
    lines = std::clamp(lines, 0, m_terminal->screen().scrollbackSize());
    if (lines == m_scrolledBack)
        return;
    m_scrolledBack = lines;
    update();
}

QRectF TerminalView::moreBelowMark() const
{
    if (!m_terminal || m_scrolledBack == 0)
        return {};
    const QFont font = styled(GSFont::small).font();
    const QSizeF text = KitPainting::textSize(moreBelowText(), font);
    const double height = std::ceil(text.height()) + 8;
    const double width = std::ceil(text.width()) + height + 14;
    const double margin = 10;
    return {this->width() - width - margin, this->height() - height - margin, width, height};
}

void TerminalView::paintMoreBelow(QPainter& painter) const
{
    const QRectF mark = moreBelowMark();
    if (mark.isEmpty())
        return;
    const Palette& palette = look().palette;
    const double radius = KitPainting::capsuleRadius(mark);
    KitPainting::fillRounded(painter, mark, radius, palette.card);
    KitPainting::strokeRoundedInside(painter, mark, radius, palette.rule);
    const QRectF arrow(mark.left() + 4, mark.top(), mark.height(), mark.height());
    const QString glyph{QChar(viewArrowDown)};
    painter.setFont(iconFont(glyph, 10 * look().textScale));
    painter.setPen(palette.accent);
    painter.drawText(arrow, Qt::AlignCenter, glyph);
    KitPainting::drawText(painter, mark.adjusted(arrow.width() + 4, 0, 0, 0), moreBelowText(),
                          styled(GSFont::small).font(), palette.ink2);
}

QPoint TerminalView::gridPoint(QPointF point) const
{
    const QSizeF cell = cellSize();
    const TerminalScreen& screen = m_terminal->screen();
    const int row = std::clamp(int(point.y() / cell.height()), 0, screen.rows() - 1);
    const double width = cell.width() * (screen.doubleWidth(row - m_scrolledBack) ? 2 : 1);
    return {std::clamp(int(point.x() / width), 0, screen.columns() - 1), row};
}

TerminalView::Place TerminalView::place(QPoint grid) const
{
    return {grid.x(), m_terminal->screen().countedLine(grid.y() - m_scrolledBack)};
}

int TerminalView::screenLine(const Place& place) const
{
    return m_terminal->screen().lineCounted(place.line);
}

bool TerminalView::isSelected(int line, int column) const
{
    if (!m_anchor || !m_head || *m_anchor == *m_head)
        return false;
    const auto [from, to] = std::minmax(*m_anchor, *m_head, [](const Place& a, const Place& b) {
        return std::pair(a.line, a.column) < std::pair(b.line, b.column);
    });
    const Place here{column, m_terminal->screen().countedLine(line)};
    return std::pair(here.line, here.column) >= std::pair(from.line, from.column) &&
           std::pair(here.line, here.column) <= std::pair(to.line, to.column);
}

QString TerminalView::selectedText() const
{
    if (!m_terminal || !m_anchor || !m_head || *m_anchor == *m_head)
        return {};
    return m_terminal->screen().text({m_anchor->column, screenLine(*m_anchor)}, {m_head->column, screenLine(*m_head)});
}

void TerminalView::copySelection() const
{
    if (const QString text = selectedText(); !text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void TerminalView::paintLine(QPainter& painter, const Style& style, int row, int line) const
{
    const TerminalScreen& screen = m_terminal->screen();
    const QSizeF cell = cellSize();
    const double top = row * cell.height();
    const QFontMetricsF metrics(style.font);
    // Cells of one look in a row are drawn as one text, which is most of a
    // screen. Wide and combined characters, and characters the face lacks
    // (whose fallback face advances by its own widths), are placed one by one
    // on the grid, in the columns the screen gives them.
    QString run;
    int runStart = 0;
    TerminalStyle runStyle;
    const auto flush = [&] {
        if (run.isEmpty())
            return;
        QFont font = style.font;
        font.setBold(runStyle.has(TerminalStyle::bold));
        font.setItalic(runStyle.has(TerminalStyle::italic));
        font.setUnderline(runStyle.has(TerminalStyle::underline));
        font.setStrikeOut(runStyle.has(TerminalStyle::strike));
        painter.setFont(font);
        painter.setPen(viewCellColour(
            runStyle, runStyle.has(TerminalStyle::reverse) ? ViewLayer::background : ViewLayer::foreground, style));
        painter.drawText(QPointF(runStart * cell.width(), top + metrics.ascent()), run);
        run.clear();
    };
    for (int column = 0; column < screen.columns(); ++column) {
        const TerminalCell item = screen.cell(line, column);
        if (item.width == 0)
            continue;
        const bool reverse = item.style.has(TerminalStyle::reverse);
        const QColor background =
            viewCellColour(item.style, reverse ? ViewLayer::foreground : ViewLayer::background, style);
        const QRectF box(column * cell.width(), top, cell.width() * std::max(item.width, 1), cell.height());
        if (background != style.background)
            painter.fillRect(box, background);
        const bool plain = item.width == 1 && item.text.size() <= 1 &&
                           (item.text.isEmpty() || item.text[0].unicode() < 0x80 || metrics.inFont(item.text[0]));
        if (!plain || !(item.style == runStyle) || column != runStart + run.size()) {
            flush();
            runStart = column;
            runStyle = item.style;
        }
        if (plain) {
            run += item.text.isEmpty() ? QStringLiteral(" ") : item.text;
            continue;
        }
        run = item.text;
        flush();
    }
    flush();
}

void TerminalView::openFind()
{
    if (!m_findBar)
        return;
    m_findBar->open();
    m_find->find(m_findBar->field().text());
    showFound();
}

void TerminalView::showFound()
{
    m_findBar->setCount(m_find->count());
    if (const std::optional<TerminalFind::Match> shown = m_find->shown()) {
        // The match goes to the middle of the view when it is out of sight.
        const int line = m_terminal->screen().lineCounted(shown->line);
        const int rows = m_terminal->screen().rows();
        if (line + m_scrolledBack < 0 || line + m_scrolledBack >= rows)
            m_scrolledBack = std::clamp(rows / 2 - line, 0, m_terminal->screen().scrollbackSize());
    }
    update();
}

void TerminalView::refreshFound()
{
    if (!m_findBar || m_findBar->isHidden())
        return;
    m_find->find(m_find->text());
    m_findBar->setCount(m_find->count());
}

void TerminalView::paintFound(QPainter& painter, const Style& style, int row, int line) const
{
    if (!m_findBar || m_findBar->isHidden())
        return;
    const std::vector<TerminalFind::Match>& matches = m_find->matches();
    const std::int64_t counted = m_terminal->screen().countedLine(line);
    // Matches do not overlap, so their ends come in the order of their
    // starts; one the margin wrapped covers every line it runs through.
    const auto first = std::ranges::lower_bound(matches, counted, {}, &TerminalFind::Match::endLine);
    const std::optional<TerminalFind::Match> shown = m_find->shown();
    const QSizeF cell = cellSize();
    for (auto match = first; match != matches.end() && match->line <= counted; ++match) {
        QColor wash = style.caret;
        wash.setAlphaF(shown == *match ? 0.55f : 0.22f);
        const int from = match->line == counted ? match->column : 0;
        const int to = match->endLine == counted ? match->endColumn : m_terminal->screen().columns();
        painter.fillRect(QRectF(from * cell.width(), row * cell.height(), (to - from) * cell.width(), cell.height()),
                         wash);
    }
}

void TerminalView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Style style = this->style();
    painter.fillRect(rect(), style.background);
    if (!m_terminal)
        return;
    const TerminalScreen& screen = m_terminal->screen();
    const QSizeF cell = cellSize();
    for (int row = 0; row < screen.rows(); ++row) {
        const int line = row - m_scrolledBack;
        // A line of double width is drawn stretched across the whole row;
        // one of double height as well, and twice as tall, its top or its
        // bottom half shown in the row.
        painter.save();
        if (const ScrolledLine::Height height = screen.height(line); height != ScrolledLine::Height::single) {
            const double top = row * cell.height();
            painter.setClipRect(QRectF(0, top, width(), cell.height()));
            painter.translate(0, -top - (height == ScrolledLine::Height::bottom ? cell.height() : 0));
            painter.scale(2, 2);
        } else if (screen.doubleWidth(line)) {
            painter.scale(2, 1);
        }
        paintLine(painter, style, row, line);
        paintFound(painter, style, row, line);
        for (int column = 0; column < screen.columns(); ++column)
            if (isSelected(line, column))
                painter.fillRect(QRectF(column * cell.width(), row * cell.height(), cell.width(), cell.height()),
                                 style.selection);
        painter.restore();
    }
    const QPoint cursor = screen.cursor();
    if (screen.modes().cursorVisible && m_scrolledBack + cursor.y() < screen.rows()) {
        const double width = cell.width() * (screen.doubleWidth(cursor.y()) ? 2 : 1);
        const QRectF box = viewCursorBox(
            QRectF(cursor.x() * width, (cursor.y() + m_scrolledBack) * cell.height(), width, cell.height()),
            screen.modes().cursorShape);
        if (hasFocus()) {
            QColor caret = style.caret;
            caret.setAlphaF(0.7f);
            painter.fillRect(box, caret);
        } else {
            painter.setPen(style.caret);
            painter.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }
    paintMoreBelow(painter);
    // The bell shows as a brief wash over the screen.
    if (std::chrono::steady_clock::now() < m_bellUntil) {
        QColor wash = style.caret;
        wash.setAlphaF(0.15f);
        painter.fillRect(rect(), wash);
    }
}

void TerminalView::ring()
{
    QApplication::alert(this);
    m_bellUntil = std::chrono::steady_clock::now() + viewBellTime;
    update();
    QTimer::singleShot(viewBellTime, this, [this] { update(); });
}

void TerminalView::keyPressEvent(QKeyEvent* event)
{
    if (!m_terminal)
        return;
    if (m_passingOn) {
        m_cameBack = true;
        return;
    }
    // Sent, not typed, the key without Shift meets the app's shortcuts and
    // key filters; one that no key of the app takes comes back to the program.
    if (TerminalKeys::passesOn(event->key(), event->modifiers())) {
        QKeyEvent appKey(QEvent::KeyPress, event->key(), event->modifiers() & ~Qt::ShiftModifier);
        m_passingOn = true;
        m_cameBack = false;
        QCoreApplication::sendEvent(this, &appKey);
        m_passingOn = false;
        if (!m_cameBack)
            return;
    }
    const auto modifiers = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier) && event->key() == Qt::Key_C) {
        copySelection();
        return;
    }
    if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier) && event->key() == Qt::Key_V) {
        paste(QClipboard::Clipboard);
        return;
    }
    if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier) && event->key() == Qt::Key_F) {
        openFind();
        return;
    }
    if (modifiers == Qt::ShiftModifier && event->key() == Qt::Key_Insert) {
        paste(QClipboard::Selection);
        return;
    }
    if (modifiers == Qt::ShiftModifier && (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) {
        const int page = m_terminal->screen().rows() - 1;
        setScrolledBack(m_scrolledBack + (event->key() == Qt::Key_PageUp ? page : -page));
        return;
    }
    if (modifiers == Qt::ShiftModifier && event->key() == Qt::Key_End && m_scrolledBack > 0) {
        setScrolledBack(0);
        return;
    }
    // A modifier pressed on its own types nothing, and may begin Shift+PageUp.
    if (viewIsModifier(event->key()))
        return;
    setScrolledBack(0);
    m_inputAt = std::chrono::steady_clock::now();
    m_terminal->screen().sendKey(event->key(), event->modifiers(), event->text());
}

void TerminalView::inputMethodEvent(QInputMethodEvent* event)
{
    if (m_terminal && !event->commitString().isEmpty()) {
        m_inputAt = std::chrono::steady_clock::now();
        m_terminal->screen().sendKey(0, Qt::NoModifier, event->commitString());
    }
    event->accept();
}

bool TerminalView::focusNextPrevChild(bool)
{
    // Tab belongs to the program.
    return false;
}

void TerminalView::focusInEvent(QFocusEvent* event)
{
    KitWidget::focusInEvent(event);
    if (m_terminal)
        m_terminal->screen().focusChanged(TerminalScreen::Focus::in);
}

void TerminalView::focusOutEvent(QFocusEvent* event)
{
    KitWidget::focusOutEvent(event);
    if (m_terminal)
        m_terminal->screen().focusChanged(TerminalScreen::Focus::out);
}

void TerminalView::wheelEvent(QWheelEvent* event)
{
    if (!m_terminal)
        return;
    TerminalScreen& screen = m_terminal->screen();
    const TerminalModes modes = screen.modes();
    const double lineHeight = std::max(1.0, style().font.pointSizeF() * 1.25);
    const double amount = !event->pixelDelta().isNull() ? event->pixelDelta().y() / lineHeight
                                                         : event->angleDelta().y() / 120.0;
    if (amount == 0) {
        event->ignore();
        return;
    }
    if (modes.mouse == TerminalModes::Mouse::off && !modes.alternateScreen) {
        setScrolledBack(m_scrolledBack + m_wheel.take(amount * viewLinesPerNotch));
        return;
    }
    const int lines = m_wheel.take(amount);
    for (int step = 0; step < std::abs(lines); ++step) {
        if (modes.mouse != TerminalModes::Mouse::off) {
            const QPoint grid = gridPoint(event->position());
            screen.mouseMove(grid.y(), grid.x(), event->modifiers());
            screen.mouseButton(lines > 0 ? 4 : 5, TerminalScreen::Press::down, event->modifiers());
        } else {
            screen.sendKey(lines > 0 ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier, {});
        }
    }
}

bool TerminalView::reportsMouse(const QMouseEvent* event) const
{
    // Shift keeps the mouse for selecting, as in other terminals.
    return m_terminal && m_terminal->screen().modes().mouse != TerminalModes::Mouse::off &&
           !(event->modifiers() & Qt::ShiftModifier);
}

void TerminalView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (!m_terminal)
        return;
    if (event->button() == Qt::LeftButton && moreBelowMark().contains(event->position())) {
        setScrolledBack(0);
        return;
    }
    const QPoint grid = gridPoint(event->position());
    if (reportsMouse(event)) {
        m_pressedButton = viewButton(event->button());
        m_terminal->screen().mouseMove(grid.y(), grid.x(), event->modifiers());
        if (m_pressedButton)
            m_terminal->screen().mouseButton(m_pressedButton, TerminalScreen::Press::down, event->modifiers());
        return;
    }
    if (event->button() == Qt::LeftButton) {
        m_anchor = m_head = place(grid);
        m_selection.clear();
        update();
    } else if (event->button() == Qt::MiddleButton) {
        paste(QClipboard::Selection);
    }
}

void TerminalView::paste(QClipboard::Mode mode)
{
    m_inputAt = std::chrono::steady_clock::now();
    m_terminal->type(QGuiApplication::clipboard()->text(mode), Terminal::Lines::asReturns);
}

void TerminalView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_terminal)
        return;
    const QPoint grid = gridPoint(event->position());
    if (reportsMouse(event)) {
        m_terminal->screen().mouseMove(grid.y(), grid.x(), event->modifiers());
        return;
    }
    setCursor(moreBelowMark().contains(event->position()) ? Qt::PointingHandCursor : Qt::IBeamCursor);
    if ((event->buttons() & Qt::LeftButton) && m_anchor) {
        m_head = place(grid);
        m_selection = selectedText();
        update();
    }
}

void TerminalView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_terminal)
        return;
    if (reportsMouse(event) && m_pressedButton) {
        m_terminal->screen().mouseButton(std::exchange(m_pressedButton, 0), TerminalScreen::Press::up,
                                         event->modifiers());
        return;
    }
    // Selecting copies to the selection clipboard, as X11 terminals do.
    if (const QString text = selectedText(); !text.isEmpty() && QGuiApplication::clipboard()->supportsSelection())
        QGuiApplication::clipboard()->setText(text, QClipboard::Selection);
}

#include "moc_terminal_view.cpp"
