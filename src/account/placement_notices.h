#pragma once

#include <QString>

// What placing or removing a project tells the stack's screens: the account's
// packages changed and are read again, or a note to show over them. The
// app-wide state answers it, so the account needs nothing of the app.
class PlacementNotices {
public:
    virtual void packagesChanged() = 0;
    virtual void notePackages(const QString& note) = 0;

protected:
    ~PlacementNotices() = default;
};
