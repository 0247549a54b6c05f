#pragma once

class Project;
class ProjectTask;
class PullRequestCache;
class ServiceWatch;

// A bench window's state as the agent API acts on it: the routes that hand a
// task over, show something or read the watched platforms reach the window
// through this, and the app lends its windows' states behind it.
class AgentWindow {
public:
    // The views an agent may ask a window to show.
    enum class View { board, list, week, stack, projects, packages, services, code };

    virtual ~AgentWindow() = default;

    // The app-wide watch of the outside platforms.
    virtual const ServiceWatch& serviceWatch() const = 0;

    // Starts handing the task to a coding agent in the window's code section:
    // a task in to-do or review moves to the end of doing at once; a task
    // without a branch gets one named first, after the reply has gone.
    virtual void handOver(Project& project, ProjectTask& task) = 0;

    // The task's modal over the planning section.
    virtual void showTask(const ProjectTask& task) = 0;
    // The review gate on one of the project's open changes.
    virtual void showChange(const Project& project, const PullRequestCache& change) = 0;
    // The project's page, with every modal closed.
    virtual void showProject(const Project& project) = 0;
    virtual void showView(View view) = 0;
};
