#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// A branch as the forge lists it.
struct BranchSummary {
    QString name;
    bool isDefault = false;
    QString headOid;
    // The headline of the branch's last commit.
    QString subject;
    std::optional<QDateTime> committedAt;

    // The title for a change from this branch: its subject, else the last
    // non-empty part of its name with dashes and underscores as spaces and the
    // first letter in capitals ("feature/fix-login_page" gives "Fix login page").
    QString suggestedTitle() const;

    friend bool operator==(const BranchSummary&, const BranchSummary&) = default;
};
