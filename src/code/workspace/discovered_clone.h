#pragma once

#include <QString>

// A clone on this computer of a repository the bench knows, not linked yet.
struct DiscoveredClone {
    // The clone's working-tree folder, absolute, without "." or "..".
    QString folder;
    // The repository path of its "origin" remote.
    QString remotePath;

    friend bool operator==(const DiscoveredClone&, const DiscoveredClone&) = default;
};
