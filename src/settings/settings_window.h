#pragma once

#include "settings/settings_environment.h"

#include <QList>
#include <QWidget>

class QStackedWidget;
class SettingsPage;
class SettingsTabs;

// The one settings window of the app, the settings view: eight pages behind a row of tabs, in
// the order appearance, categories, connections, review, files, account, AI
// access and time. The window holds no setting: each section reads and writes
// the stored values the rest of the app reads, at once. Its width and its
// pages' height follow the text scale.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    // The page width and height at text scale 1.
    static constexpr double pageWidth = 560;
    static constexpr double pageHeight = 430;
    // Where the hosted account signs in.
    static constexpr int accountPage = 5;
    // Where the forges are signed in to.
    static constexpr int connectionsPage = 2;

    explicit SettingsWindow(const SettingsEnvironment& environment, QWidget* parent = nullptr);

    SettingsTabs& tabs() const { return *m_tabs; }
    int pageCount() const { return int(m_pages.size()); }
    SettingsPage& page(int index) const { return *m_pages[index]; }
    int currentIndex() const;
    void showPage(int index);

protected:
    bool event(QEvent* event) override;

private:
    void followTextScale();

    SettingsEnvironment m_environment;
    SettingsTabs* m_tabs;
    QStackedWidget* m_stack;
    QList<SettingsPage*> m_pages;
    // Whether the keyboard was put on the page bar, as the window first
    // became active.
    bool m_keyboardPlaced = false;
};
