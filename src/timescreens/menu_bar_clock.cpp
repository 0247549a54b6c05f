/*
 * Shows the running clock in the system tray and offers it through a menu and a popup panel. Each
 * change of the clock's time or revision leads to refresh(), which rewrites the tooltip from
 * title(); the menu is instead refilled whenever it is about to show. A click on the icon runs
 * togglePanel(), which builds a window, remembers the tray item's rectangle and places the window
 * by it. From then on eventFilter() keeps the window fitted to its content, using that same
 * rectangle.
 */
#include "timescreens/menu_bar_clock.h"

#include "timescreens/tray_glyph.h"
#include "timescreens/tray_panel_placement.h"

#include "model/project.h"
#include "model/time_entry.h"
#include "model/time_session.h"
#include "platform/store/model_context.h"
#include "time/time_keeper.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace {

// A title of 16 characters is shown whole. One of 17 becomes its first 15 and an ellipsis, which
// is 16 again.
constexpr qsizetype longestTitle = 16;

// The first `count` characters as a person counts them.
QString firstGraphemes(const QString& text, qsizetype count, qsizetype* total)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    // The cut starts at the full length, so a text with fewer than `count` characters comes back
    // unchanged. The scan goes on past the cut because the caller needs the total as well.
    qsizetype cut = text.size();
    while (finder.toNextBoundary() != -1) {
        ++seen;
        if (seen == count)
            cut = finder.position();
    }
    *total = seen;
    return text.left(cut);
}

} // namespace

// The tray icon does not own its context menu. Since m_menu is declared before m_tray, the icon is
// destroyed first and does not outlive the menu it points to.
MenuBarClock::MenuBarClock(TimeKeeper& clock, TimePanel::Actions actions, std::function<void(QWidget&)> dress,
                           Theme desktopTheme, QObject* parent)
    : QObject(parent), m_clock(clock), m_actions(std::move(actions)), m_dress(std::move(dress)),
      m_menu(std::make_unique<QMenu>()), m_tray(std::make_unique<QSystemTrayIcon>())
{
    setDesktopTheme(desktopTheme);
    m_tray->setContextMenu(m_menu.get());
    // Only a plain click toggles the panel; other activation reasons, such as a request for the
    // context menu, are passed over.
    connect(m_tray.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            togglePanel();
    });
    connect(&clock, &TimeKeeper::nowChanged, this, &MenuBarClock::refresh);
    connect(&clock, &TimeKeeper::revisionChanged, this, &MenuBarClock::refresh);
    // The menu reads every project and entry: it is made when it is about to
    // show, not while the app starts.
    connect(m_menu.get(), &QMenu::aboutToShow, this, &MenuBarClock::fillMenu);
    refresh();
    m_tray->show();
}

void MenuBarClock::setDesktopTheme(Theme theme)
{
    m_tray->setIcon(TrayGlyph::icon(TrayGlyph::panel(theme, qEnvironmentVariable("XDG_CURRENT_DESKTOP"))));
}

MenuBarClock::~MenuBarClock()
{
    // The panel window has no parent to delete it. If it was already destroyed, the QPointer is
    // null and the delete does nothing.
    delete m_panel;
}

std::optional<QString> MenuBarClock::title(TimeKeeper& clock)
{
    const TimeSession* running = clock.runningSession();
    if (!running || !running->entry())
        return std::nullopt;
    const TimeEntry& entry = *running->entry();
    const QString project = entry.projectTitle();
    qsizetype characters = 0;
    const QString start = firstGraphemes(project, longestTitle - 1, &characters);
    const QString shown = characters > longestTitle ? start + QStringLiteral("\u2026") : project;
    return shown + QStringLiteral("  ") + TimeKeeper::formatHoursMinutes(entry.seconds(clock.now()));
}

void MenuBarClock::refresh()
{
    m_tray->setToolTip(title(m_clock).value_or(QStringLiteral("Tavrin")));
}

void MenuBarClock::fillMenu()
{
    refresh();
    // Clearing also deletes the actions the menu owns, and their captured project pointers go with
    // them.
    m_menu->clear();
    m_menu->addAction(QStringLiteral("Open Clock"), this, &MenuBarClock::togglePanel);
    m_menu->addSeparator();
    const TimeSession* running = m_clock.runningSession();
    const TimeEntry* runningEntry = running ? running->entry() : nullptr;
    const QList<Project*> projects =
        m_clock.clockProjects(m_clock.context().fetch<Project>().value_or(QList<Project*>{}));
    for (Project* project : projects) {
        // Projects are compared by ID. An entry without a project matches none, so every item then
        // reads "Start".
        const bool runs = runningEntry && runningEntry->project() && runningEntry->project()->id() == project->id();
        m_menu->addAction(runs ? QStringLiteral("Stop the Clock on ") + project->name()
                               : QStringLiteral("Start the Clock on ") + project->name(),
                          this, [this, project] { m_clock.toggle(*project); });
    }
    if (!projects.isEmpty())
        m_menu->addSeparator();
    // Both callbacks must be set, as the list is of no use without something to open a folder.
    // Otherwise the list is empty and its separator is left out too.
    const QList<Repository> linked = repositories && openRepository ? repositories() : QList<Repository>{};
    for (const Repository& repository : linked)
        m_menu->addAction(repository.name, this, [this, path = repository.path] { openRepository(path); });
    if (!linked.isEmpty())
        m_menu->addSeparator();
    // Pause and Resume exclude each other. With nothing running, Resume appears only if the
    // current entry still has a project to continue.
    if (runningEntry) {
        m_menu->addAction(QStringLiteral("Pause"), this, [this] { m_clock.stopAndSave(); });
    } else if (TimeEntry* current = m_clock.currentEntry(); current && current->project()) {
        Project* project = current->project();
        m_menu->addAction(QStringLiteral("Resume"), this, [this, project] { m_clock.continueLatest(*project); });
    }
    if (m_actions.openLog)
        m_menu->addAction(QStringLiteral("Time Log"), this, m_actions.openLog);
    if (m_actions.showBench)
        m_menu->addAction(QStringLiteral("Bench"), this, m_actions.showBench);
    if (m_actions.quit)
        m_menu->addAction(QStringLiteral("Quit"), this, m_actions.quit);
}

void MenuBarClock::togglePanel()
{
    if (m_panel) {
        // Closing also schedules the window's deletion through WA_DeleteOnClose, and m_panel turns
        // null once that has happened.
        m_panel->close();
        return;
    }
    auto* window = new QWidget(nullptr, Qt::Popup);
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // Log, Bench and Quit close the panel before they act.
    const auto closing = [window](std::function<void()> action) {
        // The window and the action are captured by value, since these locals end with
        // togglePanel(). An unset action just closes the panel; calling an empty std::function
        // would throw.
        return [window, action] {
            window->close();
            if (action)
                action();
        };
    };
    layout->addWidget(new TimePanel(m_clock,
                                    {.openLog = closing(m_actions.openLog),
                                     .showBench = closing(m_actions.showBench),
                                     .quit = closing(m_actions.quit)},
                                    window));
    if (m_dress)
        m_dress(*window);
    // Beside the tray item where the tray tells where it is, else at the pointer.
    const QRect icon = m_tray->geometry();
    m_panelItem = icon.isValid() ? icon : TrayPanelPlacement::itemAtPointer(QCursor::pos());
    // The size must be settled first, because placePanel() works from the window's current size.
    window->adjustSize();
    placePanel(*window);
    // The panel grows when the clock starts and shrinks when it stops: it
    // follows its content and is placed again each time.
    window->installEventFilter(this);
    window->show();
    // Set after show(), so eventFilter() does not act on events delivered during the first
    // showing, when the window is already sized and placed.
    m_panel = window;
}

void MenuBarClock::placePanel(QWidget& window) const
{
    // No screen is found when the item's centre lies outside all of them; the window's own screen
    // then sets the bounds.
    const QScreen* screen = QGuiApplication::screenAt(m_panelItem.center());
    if (!screen)
        screen = window.screen();
    window.move(TrayPanelPlacement::place(m_panelItem, window.size(), screen->availableGeometry()));
}

bool MenuBarClock::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_panel) {
        // A layout request resizes the window, and the resize then places it anew. Placing only
        // moves it, so the two steps do not feed each other. The event is still passed on
        // afterwards.
        if (event->type() == QEvent::LayoutRequest)
            m_panel->adjustSize();
        if (event->type() == QEvent::Resize)
            placePanel(*m_panel);
    }
    return QObject::eventFilter(watched, event);
}

#include "moc_menu_bar_clock.cpp"
