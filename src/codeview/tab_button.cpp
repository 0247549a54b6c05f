/*
 * Shows one open file as a tab and turns clicks, keys and menu picks into calls on the workspace.
 * Its looks are read from the file again in refresh(), which updates the mark, texts and close
 * button, then asks for a new size, places the children and repaints. Changes of hover and of the
 * active state go through it too. The file is held by a guarded pointer that turns null when the
 * file is deleted, which a button can outlive for a moment, so methods check it before use.
 */
#include "codeview/tab_button.h"

#include "codeview/code_body_choice.h"

#include "code/workspace/code_workspace.h"
#include "codeview/tab_close_button.h"
#include "codeview/tab_mark.h"
#include "ui/colour_dot.h"
#include "ui/gs_font.h"
#include "ui/kit_painting.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <functional>

namespace {

// Equals the tab bar's height without its bottom rule, so a tab fills the row.
constexpr int buttonHeight = 34;
constexpr int tabLeading = 14;
constexpr int tabTrailing = 8;
constexpr int tabSpacing = 7;
constexpr int tabMarkSize = 6;
// A preview's name leans: x moves by -0.18 × y, and 2 to the right.
const QTransform previewSlant(1, 0, -0.18, 1, 2, 0);

} // namespace

TabButton::TabButton(CodeWorkspace& workspace, OpenFile& tab, QWidget* parent)
    : KitWidget(parent), m_workspace(workspace), m_tab(&tab), m_mark(new ColourDot(tabMarkSize, {}, this)),
      m_close(new TabCloseButton(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_close, &TabCloseButton::clicked, this, [this] {
        if (m_tab)
            m_workspace.askToSave(m_tab);
    });
    // Needs both children, which the initialiser list has made by now.
    refresh();
}

QString TabButton::name() const
{
    if (!m_tab)
        return {};
    const QString& path = m_tab->path();
    // "src/app/main.cpp" gives "main.cpp". Without a slash lastIndexOf() returns -1, so the slice
    // starts at 0 and keeps the whole path.
    return path.sliced(path.lastIndexOf(u'/') + 1);
}

bool TabButton::isSlanted() const
{
    return m_tab && m_tab->isPreview();
}

QFont TabButton::nameFont() const
{
    return styled(GSFont::mono).font();
}

void TabButton::refresh()
{
    if (!m_tab)
        return;
    const std::optional<TabMark> mark =
        TabMark::of(m_workspace, *m_tab, m_isActive ? TabMark::Place::front : TabMark::Place::behind);
    // Set before updateGeometry() below, because sizeHint() adds room for the mark only while it
    // shows.
    m_mark->setVisible(mark.has_value());
    if (mark) {
        // The dot gets a function of the look instead of a fixed colour. The function holds its
        // own copy of the mark, as the local one ends with this call.
        m_mark->setColour([kind = *mark](const Look& look) { return kind.colour(look); });
        m_mark->setToolTip(mark->toolTip);
    }
    setToolTip(m_tab->path() + (m_tab->isPreview()
                                    ? QStringLiteral(" \u2014 preview; double-click or edit to keep it open")
                                    : QString()));
    setAccessibleName(name());
    m_close->setAccessibleName(QStringLiteral("Close ") + name());
    m_close->setState({.isDirty = m_tab->document().isDirty, .shown = m_isActive || isHovering()});
    updateGeometry();
    // A resize event comes only when the size really changes, so the children are placed here as
    // well.
    place();
    update();
}

void TabButton::setActive(bool isActive)
{
    if (isActive == m_isActive)
        return;
    m_isActive = isActive;
    refresh();
}

QSize TabButton::sizeHint() const
{
    const double nameWidth = KitPainting::textSize(name(), nameFont()).width();
    // isVisibleTo() tells whether the mark would show once the tab does, so the width is right
    // even before the tab is on screen; isVisible() would be false then.
    const int mark = m_mark->isVisibleTo(this) ? tabMarkSize + tabSpacing : 0;
    // With a mark, a name 50.3 wide and a close button 18 wide, this is 14 + 13 + 51 + 2 + 7 + 18
    // + 8 = 113. The 2 is added for upright names too, so keeping a preview open doesn't change
    // the width.
    return {tabLeading + mark + int(std::ceil(nameWidth)) + 2 + tabSpacing + m_close->width() + tabTrailing,
            buttonHeight};
}

void TabButton::place()
{
    // At a height of 34 the middle is 17, which puts the mark's top at 14 and that of an 18-high
    // close button at 8.
    const int middle = height() / 2;
    m_mark->move(tabLeading, middle - tabMarkSize / 2);
    m_close->move(width() - tabTrailing - m_close->width(), middle - m_close->height() / 2);
}

void TabButton::resizeEvent(QResizeEvent* event)
{
    KitWidget::resizeEvent(event);
    place();
}

bool TabButton::event(QEvent* event)
{
    m_reach.follow(*event);
    const bool handled = KitWidget::event(event);
    // Comes after the base class has handled the event, since refresh() asks isHovering() whether
    // the close button should show its cross.
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave)
        refresh();
    return handled;
}

void TabButton::paintEvent(QPaintEvent*)
{
    const Look look = this->look();
    const Palette& palette = look.palette;
    QPainter painter(this);
    if (m_isActive) {
        painter.fillRect(rect(), palette.panel);
        painter.fillRect(QRect(0, 0, width(), 2), palette.accent);
    } else if (isHovering()) {
        QColor hover = palette.cardh;
        hover.setAlphaF(0.4f);
        painter.fillRect(rect(), hover);
    }
    // Drawn after the backgrounds, which would otherwise cover it.
    painter.fillRect(QRect(width() - 1, 0, 1, height()), palette.rule);

    const int left = tabLeading + (m_mark->isVisibleTo(this) ? tabMarkSize + tabSpacing : 0);
    // The name ends one spacing short of the close button, so this relies on place() having put
    // that button where it belongs.
    const QRectF place(left, 0, m_close->x() - tabSpacing - left, height());
    const QFont font = nameFont();
    const QColor ink = m_isActive ? palette.ink : palette.ink3;
    painter.setRenderHint(QPainter::Antialiasing);
    if (isSlanted()) {
        // Leans about the name's own top left, as the tab's other content
        // stays upright.
        painter.translate(place.topLeft());
        // Passing true adds the slant to the translation above; without it the slant would replace
        // the translation and the name would land in the tab's corner. The name's top moves 2 to
        // the right, while a point 20 down moves by -3.6 + 2 = -1.6.
        painter.setTransform(previewSlant, true);
        KitPainting::drawText(painter, QRectF(QPointF(0, 0), place.size()), name(), font, ink);
        return;
    }
    KitPainting::drawText(painter, place, name(), font, ink);
}

void TabButton::select()
{
    if (!m_tab)
        return;
    // Selects first, so that the call for focus finds this tab already in front.
    m_workspace.openTabs().select(m_tab);
    CodeBodyChoice::focusEditor(m_workspace);
}

void TabButton::keepOpen()
{
    if (m_tab)
        m_workspace.openTabs().keep(m_tab);
}

void TabButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        select();
        event->accept();
        return;
    }
    KitWidget::mousePressEvent(event);
}

void TabButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // The first click of the two has selected it already.
        select();
        keepOpen();
        event->accept();
        return;
    }
    KitWidget::mouseDoubleClickEvent(event);
}

void TabButton::keyPressEvent(QKeyEvent* event)
{
    // A key that m_reach doesn't take goes on to the base class.
    if (!m_reach.pressed(*event, [this] { select(); }))
        KitWidget::keyPressEvent(event);
}

void TabButton::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = makeMenu(this);
    // popup() returns while the menu is still open, so the menu has to delete itself on closing.
    // makeMenu() leaves that to its caller.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

QMenu* TabButton::makeMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    // Each entry finds the tab again: one answered before may have closed it.
    auto act = [this](void (CodeWorkspace::*operation)(OpenFile*)) {
        // Turns a workspace method that takes a tab into a slot without arguments, which does
        // nothing once the tab is gone.
        return [this, operation = std::mem_fn(operation)] {
            if (m_tab)
                operation(m_workspace, m_tab);
        };
    };
    menu->addAction(QStringLiteral("Close"), this, act(&CodeWorkspace::askToSave));
    menu->addAction(QStringLiteral("Close Others"), this, act(&CodeWorkspace::closeOtherTabs));
    menu->addAction(QStringLiteral("Close All"), this, [this] { m_workspace.closeAllTabs(); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Open in New Window"), this, act(&CodeWorkspace::openInNewWindow));
    // Decided when the menu is made, so only a tab that is a preview at that moment gets the
    // entry.
    if (isSlanted()) {
        menu->addSeparator();
        menu->addAction(QStringLiteral("Keep Open"), this, [this] { keepOpen(); });
    }
    return menu;
}

#include "moc_tab_button.cpp"
