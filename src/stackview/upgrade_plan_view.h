#pragma once

#include "model/upgrade_step.h"
#include "ui/kit_widget.h"

#include <QList>
#include <QString>

// The steps of a package's upgrade plan, numbered in the order they are to be
// taken, each with its version jump and, for an install, the command line of
// the package's registry. A plan of fewer than two steps is nothing to show:
// the view then stays hidden and takes no room.
class UpgradePlanView : public KitWidget {
    Q_OBJECT
public:
    enum class Commands { shown, hidden };

    UpgradePlanView(const QList<UpgradeStep>& plan, const QString& registry, Commands commands,
                    QWidget* parent = nullptr);

    // The note under a step that changes the runtime rather than installing.
    static const QString runtimeNote;
    // "1.2.0 → 2.0.0", with "—" for a step from nothing.
    static QString jumpText(const UpgradeStep& step);
};
