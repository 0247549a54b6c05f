#pragma once

#include "screenkit/address_opener.h"
#include "stackview/add_package_state.h"
#include "stack/package_group.h"
#include "stackview/dashboard_state.h"
#include "ui/kit_widget.h"

#include <QPointer>
#include <QTimer>

class AppState;
class ModelContext;
class PackageGroupList;
class QStackedLayout;
class QVBoxLayout;
class StyledLabel;
class ToolButton;

// The stack section of a bench window: the tab strip over the projects, the
// watched packages grouped by project, and the watched platforms. The
// packages tab has the header with the count, the stack's note and the tool
// buttons, the groups or the empty state, and over them at most one of the
// scan dialog, the package detail and the sheet that watches a package. It
// shows the stack caches as they change and writes only to the account.
class DashboardView : public KitWidget {
    Q_OBJECT
public:
    struct Services {
        AccountEnvironment account;
        AddPackageState::Search search;
        AddressOpener::Launch openLink;
        // Opens the settings window, where the account signs in.
        std::function<void()> openSettings = [] {};
    };

    DashboardView(AppState& state, ModelContext& context, Services services, QWidget* parent = nullptr);

    DashboardState& state() { return m_dashboard; }
    // None unless the packages tab shows its groups.
    PackageGroupList* groupList() const { return m_groups; }
    // The overlay that shows, if any.
    QWidget* overlay() const { return m_overlay; }
    ToolButton* toolButton(const QString& name) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showTab();
    QWidget* makeHeader();
    QWidget* makePackagesBody();
    QWidget* makeEmptyState(qsizetype watched);
    QWidget* makeServicesTab();
    // What the projects tab holds: the way to sign in, a read under way or
    // nothing yet with the next step, or the cards.
    enum class ProjectsBody { signedOut, reading, empty, cards };
    ProjectsBody projectsBody() const;
    QWidget* makeProjectsBody(ProjectsBody body);
    // Why the tab is empty while the account is signed out, with the way to
    // the settings.
    QWidget* signedOut();
    bool signedIn() const;
    void refreshHeader();
    void refreshBody();
    void showOverlay();
    void fold(const QString& groupID);

    AppState& m_state;
    ModelContext& m_context;
    Services m_services;
    DashboardState m_dashboard;
    QVBoxLayout* m_tabArea = nullptr;
    QWidget* m_tab = nullptr;
    QVBoxLayout* m_packagesColumn = nullptr;
    QWidget* m_body = nullptr;
    PackageGroupList* m_groups = nullptr;
    StyledLabel* m_count = nullptr;
    StyledLabel* m_note = nullptr;
    QList<ToolButton*> m_tools;
    DashboardState::Overlay m_shownOverlay = DashboardState::Overlay::none;
    std::optional<ProjectsBody> m_shownProjectsBody;
    QPointer<QWidget> m_overlay;
    // What the caches hold, read again only when the bench or the caches
    // change: every group with all its packages, which the filter narrows,
    // and the count line.
    struct Stack {
        QList<PackageGroup> groups;
        qsizetype watched = 0;
        QString countLine;
    };
    const Stack& readStack();
    std::optional<Stack> m_stack;
    // The caches change in bursts while the stack is read; the groups are
    // made again once the burst is over.
    QTimer m_rebuild;
};
