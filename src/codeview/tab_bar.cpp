/*
 * Mirrors the workspace's open tabs as a row of buttons inside a scroll area whose bars are
 * hidden. A change to the list runs rebuild(), which drops, adds and reorders buttons and then
 * calls selectionChanged(); a moved selection calls that directly. It marks the active button and
 * scrolls it into view with a short animation. The buttons sit in a hash keyed by the tab's
 * pointer, which keeps no order, so code that needs the strip's order goes through buttons().
 */
#include "codeview/tab_bar.h"

#include "code/workspace/code_workspace.h"
#include "codeview/tab_button.h"
#include "codeview/tab_close_button.h"
#include "ui/command_keys.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QWheelEvent>

namespace {

constexpr int tabBarHeight = 34;

} // namespace

TabBar::TabBar(CodeWorkspace& workspace, QWidget* parent)
    : KitWidget(parent), m_workspace(workspace), m_strip(new QScrollArea(this)), m_row(new QWidget),
      m_rowLayout(new QHBoxLayout(m_row)), m_scroll(new QPropertyAnimation(this))
{
    setObjectName(QStringLiteral("tabBar"));
    // The tabs' row, then the rule along the bottom.
    setFixedHeight(tabBarHeight + 1);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(0);
    // The scroll area is told not to resize the row, so the row takes its size from this layout.
    // Tabs keep their full width and the strip scrolls, where it would otherwise squeeze them.
    m_rowLayout->setSizeConstraint(QLayout::SetFixedSize);
    m_strip->setFrameShape(QFrame::NoFrame);
    // Tab goes to the tabs themselves, not to the strip that holds them.
    m_strip->setFocusPolicy(Qt::NoFocus);
    m_strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setWidgetResizable(false);
    m_strip->setWidget(m_row);
    m_strip->setAutoFillBackground(false);
    m_strip->viewport()->setAutoFillBackground(false);
    m_row->setAutoFillBackground(false);
    auto* frame = new QHBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 1);
    frame->addWidget(m_strip);
    // Wheel events that the buttons leave alone climb to the viewport, so the filter sits there.
    m_strip->viewport()->installEventFilter(this);
    // The bar is hidden but still holds the strip's position and range, so animating its value
    // moves the row.
    m_scroll->setTargetObject(m_strip->horizontalScrollBar());
    m_scroll->setPropertyName("value");
    m_scroll->setDuration(150);
    m_scroll->setEasingCurve(QEasingCurve::InOutQuad);

    using CommandKeys::Command;
    for (const auto& [command, step] : {std::pair{Command::nextTab, 1}, std::pair{Command::previousTab, -1}}) {
        auto* shortcut = new QShortcut(CommandKeys::keys(command), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, step] { m_workspace.openTabs().step(step); });
    }
    connect(&m_workspace.openTabs(), &OpenTabs::changed, this, &TabBar::rebuild);
    connect(&m_workspace.openTabs(), &OpenTabs::selectedPathChanged, this, &TabBar::selectionChanged);
    // A scan can change what a tab has not been seen in, and so its mark.
    connect(&m_workspace.checkoutScan(), &CheckoutScan::scanChanged, this, [this] {
        // Reading through as_const keeps the loop from detaching the shared hash.
        for (TabButton* each : std::as_const(m_buttons))
            each->refresh();
    });
    connect(&m_workspace, &CodeWorkspace::seenChanged, this, [this] {
        for (TabButton* each : std::as_const(m_buttons))
            each->refresh();
    });
    rebuild();
}

// Walks the workspace's tabs and looks each one up, leaving out a tab that has no button yet. The
// result can therefore be shorter than the tab list.
QList<TabButton*> TabBar::buttons() const
{
    QList<TabButton*> ordered;
    for (OpenFile* tab : m_workspace.openTabs().tabs())
        if (TabButton* each = m_buttons.value(tab))
            ordered.append(each);
    return ordered;
}

TabButton* TabBar::button(const QString& path) const
{
    return m_buttons.value(m_workspace.openTabs().tab(path));
}

// Works in three passes: remove the buttons of departed tabs, add and order the rest, then set the
// keyboard order. Existing buttons are reused, so each is connected to its tab's signal just once.
// The first pass compares the keys as pointers without following them, as a departed tab may
// already be deleted.
void TabBar::rebuild()
{
    const QList<OpenFile*>& tabs = m_workspace.openTabs().tabs();
    // A button whose tab left goes after the event that closed it: its own
    // menu or close button may be what asked.
    for (auto it = m_buttons.begin(); it != m_buttons.end();) {
        if (tabs.contains(it.key())) {
            ++it;
            continue;
        }
        // Leaves the layout and the screen at once, though the widget itself lives on until the
        // event loop deletes it.
        m_rowLayout->removeWidget(it.value());
        it.value()->hide();
        it.value()->deleteLater();
        // erase() returns the next entry, so this path must not step the iterator as well.
        it = m_buttons.erase(it);
    }
    for (qsizetype index = 0; index < tabs.size(); ++index) {
        OpenFile* tab = tabs.at(index);
        TabButton* each = m_buttons.value(tab);
        if (!each) {
            each = new TabButton(m_workspace, *tab, m_row);
            m_buttons.insert(tab, each);
            connect(tab, &OpenFile::changed, each, &TabButton::refresh);
        }
        // Kept in the tabs' order, for the eye and for Tab alike.
        if (m_rowLayout->indexOf(each) != index) {
            // When A, B, C becomes C, A, B, only C is moved: once it is at 0, A and B already
            // stand at 1 and 2.
            m_rowLayout->removeWidget(each);
            m_rowLayout->insertWidget(int(index), each);
        }
        each->refresh();
        each->show();
    }
    // Chains each tab to its own close button and that to the next tab, so Tab visits them in
    // strip order.
    QWidget* previous = nullptr;
    for (TabButton* each : buttons()) {
        if (previous)
            setTabOrder(previous, each);
        setTabOrder(each, &each->closeButton());
        previous = &each->closeButton();
    }
    // The row needs its new size before the selection is scrolled to.
    m_row->adjustSize();
    selectionChanged();
}

void TabBar::selectionChanged()
{
    const std::optional<QString>& selected = m_workspace.openTabs().selectedPath();
    for (TabButton* each : std::as_const(m_buttons))
        each->setActive(selected && each->tab() && each->tab()->path() == *selected);
    if (selected)
        scrollToSelection();
}

// Reads the selected path without checking that there is one, so the caller must have done so, as
// selectionChanged() does.
void TabBar::scrollToSelection()
{
    TabButton* selected = button(*m_workspace.openTabs().selectedPath());
    if (!selected)
        return;
    m_row->adjustSize();
    QScrollBar* bar = m_strip->horizontalScrollBar();
    const int left = selected->x();
    const int right = left + selected->width();
    const int shown = m_strip->viewport()->width();
    // The least move that brings the whole tab into view.
    int target = bar->value();
    // With 300 pixels shown from 100, a tab from 350 to 470 ends past 400, so the target is 470 -
    // 300 = 170. A tab starting at 60 gives 60.
    if (left < target)
        target = left;
    else if (right > target + shown)
        target = right - shown;
    if (target == bar->value())
        return;
    // A selection made in the middle of a scroll starts again from where the bar stands now.
    m_scroll->stop();
    m_scroll->setStartValue(bar->value());
    m_scroll->setEndValue(target);
    m_scroll->start();
}

bool TabBar::eventFilter(QObject* watched, QEvent* event)
{
    // A plain wheel scrolls the strip sideways, as it has no other way to go.
    if (watched == m_strip->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // Pixel deltas are used as they come. A usual wheel notch of 120 angle units becomes 30
        // pixels.
        const QPoint delta = wheel->pixelDelta().isNull() ? wheel->angleDelta() / 4 : wheel->pixelDelta();
        QScrollBar* bar = m_strip->horizontalScrollBar();
        // A sideways delta wins over a vertical one, and the bar clamps the result to its range.
        bar->setValue(bar->value() - (delta.x() != 0 ? delta.x() : delta.y()));
        return true;
    }
    return KitWidget::eventFilter(watched, event);
}

void TabBar::paintEvent(QPaintEvent*)
{
    const Palette palette = look().palette;
    QPainter painter(this);
    painter.fillRect(rect(), palette.col);
    painter.fillRect(QRect(0, height() - 1, width(), 1), palette.rule);
}

#include "moc_tab_bar.cpp"
