#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

// What one tab of a bench window's stack section asks of another: the
// projects tab opens a project's card, with a package in focus or not.
class DashboardRequests : public QObject {
    Q_OBJECT

public:
    // A request from the packages tab: open this project's card with this
    // package in focus.
    struct ProjectFocus {
        QString projectName;
        QUuid packageID;
        friend bool operator==(const ProjectFocus&, const ProjectFocus&) = default;
    };

    using QObject::QObject;

    std::optional<ProjectFocus> projectFocus() const { return m_projectFocus; }
    void setProjectFocus(std::optional<ProjectFocus> focus);
    std::optional<QString> projectCardRequest() const { return m_projectCardRequest; }
    void setProjectCardRequest(std::optional<QString> name);

Q_SIGNALS:
    void projectFocusChanged();
    void projectCardRequestChanged();

private:
    std::optional<ProjectFocus> m_projectFocus;
    std::optional<QString> m_projectCardRequest;
};
