#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// A branch as the forge lists it.
struct BranchSummary {
    QString name;
    bool isDefault = false;
    QString headOid;
    // The headline of the branch's last commit; may be empty.
    QString subject;
    std::optional<QDateTime> committedAt;

    // The title for a change from this branch: its subject, else the last
    // non-empty part of its name with dashes and underscores as spaces and the
    // first character in capitals ("feature/fix-login_page" gives "Fix login
    // page"), else the name as it stands.
    QString suggestedTitle() const;

    friend bool operator==(const BranchSummary&, const BranchSummary&) = default;
};
