#pragma once

#include "timescreens/time_panel.h"
#include "ui/theme.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QSystemTrayIcon;
class TimeKeeper;

// The clock in the desktop's tray: a stopwatch icon whose tooltip carries the
// running project and its time (a tray item shows no text of its own), the
// clock panel as a popup near it on a click, and a menu of the clock's items
// for trays that offer only a menu.
class MenuBarClock : public QObject {
    Q_OBJECT
public:
    // `dress` gives the popup window the app's look; the stopwatch is drawn
    // to read on the panel of a desktop in `desktopTheme`.
    MenuBarClock(TimeKeeper& clock, TimePanel::Actions actions, std::function<void(QWidget&)> dress,
                 Theme desktopTheme, QObject* parent = nullptr);
    ~MenuBarClock() override;

    // The running project's title, cut to 15 characters and "…" past 16, two
    // spaces and its time as h:mm; none while nothing runs.
    static std::optional<QString> title(TimeKeeper& clock);

    QSystemTrayIcon& trayIcon() const { return *m_tray; }
    // Draws the stopwatch to read on the panel of a desktop in `theme`.
    void setDesktopTheme(Theme theme);
    QMenu& menu() const { return *m_menu; }

    // A linked repository the menu lists: its name, and its folder.
    struct Repository {
        QString name;
        QString path;
    };
    // The repositories the menu lists, in order, and what opens one's folder;
    // set by the app. Without them the menu lists none.
    std::function<QList<Repository>()> repositories;
    std::function<void(const QString& path)> openRepository;
    // Opens the panel, or closes it when open.
    void togglePanel();
    QWidget* panelWindow() const { return m_panel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void placePanel(QWidget& window) const;
    void fillMenu();

    TimeKeeper& m_clock;
    TimePanel::Actions m_actions;
    std::function<void(QWidget&)> m_dress;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    QPointer<QWidget> m_panel;
    // The tray item the open panel came from, on the screen.
    QRect m_panelItem;
};
