#pragma once

#include "bench/section_choice.h"
#include "screenkit/project_links_menu.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>

#include <functional>
#include <memory>

class AppState;
class BenchCodeSection;
class ModelContext;
class ProjectFiguresCache;
class StackRollups;
class QVBoxLayout;
class TimeKeeper;
class WeekPoolCache;

// The part of a bench window below the header: the section, or the project
// page, changes view or review gate that takes its place. What it shows is
// made afresh whenever the choice changes, so a screen that closes and opens
// again starts with its own state new; only the code section stays, hidden,
// as its open files and panes are the window's.
class SectionArea : public QWidget {
    Q_OBJECT

public:
    // While the stack section shows, the account's stack is read this often.
    static constexpr std::chrono::milliseconds stackRefreshInterval = std::chrono::seconds(300);

    // `openWindow` opens a new bench window from a project's menu; empty where
    // none can be opened.
    SectionArea(AppState& state, ModelContext& context, TimeKeeper& clock, ProjectLinksMenu::OpenWindow openWindow,
                QWidget* parent = nullptr);

    ~SectionArea() override;

    void show(const SectionChoice& choice);
    // The window's code section, whose view stays while other sections show.
    BenchCodeSection& code() const { return *m_code; }
    // The package counts the stack icons show, kept current.
    StackRollups& rollups() const { return *m_rollups; }
    const SectionChoice& choice() const { return m_choice; }
    QWidget* content() const { return m_content; }
    // Opens the settings window where the account signs in, for the stack
    // section and the board's key; until it is set, their way there does
    // nothing.
    void setOpenSettings(std::function<void()> openSettings) { m_openSettings = std::move(openSettings); }
    // Opens the settings window where the forges are signed in to, for the
    // gate that cannot read a change without a sign-in.
    // Where the review gate and the code section's notices lead to sign in.
    void setOpenConnections(std::function<void()> openConnections);
    // Runs only while the stack section shows; each time it fires, a signed-in
    // account's stack is read again.
    QTimer& stackRefresh() { return m_stackRefresh; }

private:
    QWidget* build(const SectionChoice& choice) const;
    void hideCode();
    void openSettings() const;

    AppState& m_state;
    ModelContext& m_context;
    TimeKeeper& m_clock;
    ProjectLinksMenu::OpenWindow m_openWindow;
    std::function<void()> m_openSettings;
    std::function<void()> m_openConnections;
    // The projects' figures and leading tasks, kept from one showing of the
    // board or the list to the next.
    ProjectFiguresCache* m_figures;
    // What the week plan's pool reads of the stored tasks and plans, kept
    // from one showing of the week to the next.
    WeekPoolCache* m_weekPool;
    // The package counts that the board, the list and the project page show.
    StackRollups* m_rollups;
    QTimer m_stackRefresh;
    std::unique_ptr<BenchCodeSection> m_code;
    SectionChoice m_choice;
    bool m_shown = false;
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
    // What had the keyboard in the code view when another section took its place.
    QPointer<QWidget> m_codeFocus;
    // The stack section's ways out: to the account, and to the package
    // registries it searches. They outlive one showing of the section, so a
    // write started there still ends.
};
