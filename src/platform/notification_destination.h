#pragma once

#include <QString>
#include <QUuid>

// Where a click on one of the bench's notifications leads: a project's page,
// a checkout in the code section, a change under review in its project, or
// the services tab of the stack.
struct NotificationDestination {
    enum class Kind { project, checkout, change, services };

    Kind kind = Kind::services;
    // The project of `project` and `change`.
    QUuid project;
    // The checkout folder's absolute path of `checkout`.
    QString path;
    // The node id of the pull or merge request of `change`.
    QString nodeID;

    static NotificationDestination toProject(const QUuid& project) { return {Kind::project, project, {}, {}}; }
    static NotificationDestination toCheckout(const QString& path) { return {Kind::checkout, {}, path, {}}; }
    static NotificationDestination toChange(const QUuid& project, const QString& nodeID)
    {
        return {Kind::change, project, {}, nodeID};
    }
    static NotificationDestination toServices() { return {Kind::services, {}, {}, {}}; }

    friend bool operator==(const NotificationDestination&, const NotificationDestination&) = default;
};
