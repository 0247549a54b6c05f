#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

class CodeWorkspace;
class Project;

// The work the code section keeps up while it shows: the repository to show,
// the workspace's poll for changes on disk, a read of the checkout's git
// status every 15 seconds while some window of the app is on screen (and at
// once when the checkout or its scan changes), and the agent's briefing about
// the project and task of the checkout's branch.
class CodeUpkeep : public QObject {
    Q_OBJECT

public:
    struct Options {
        std::chrono::milliseconds statusPace{15'000};
        // Whether some window of the app shows part of itself; by default,
        // any top-level window that is exposed.
        std::function<bool()> isOnScreen;
        // Reads the git status of a checkout; by default the workspace's
        // source control reads it.
        std::function<void(const std::optional<QString>& checkout)> readStatus;
    };

    CodeUpkeep(CodeWorkspace& workspace, Options options, QObject* parent = nullptr);

    // The section came on screen: the repository to show is chosen, the
    // poll starts, the git status is read and then kept up.
    void appeared();
    // The section left the screen: the poll and the status reads stop.
    void disappeared();
    bool isShown() const { return m_shown; }

    // The bench's projects, for the briefing.
    void setProjects(const QList<Project*>& projects);

    // The briefing for the checkout's agent: about the project whose
    // repository is open and the live task on the checkout's branch; none
    // without such a project.
    static std::optional<QString> briefingText(CodeWorkspace& workspace, const QList<Project*>& projects);

    // Whether any top-level window of the app is exposed.
    static bool anyWindowOnScreen();

private:
    void readStatus();
    void scanChanged();
    void storeBriefing();

    CodeWorkspace& m_workspace;
    Options m_options;
    QTimer m_status;
    QList<Project*> m_projects;
    std::optional<QString> m_readCheckout;
    bool m_shown = false;
};
