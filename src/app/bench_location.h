#pragma once

#include "app/bench_section.h"
#include "app/bench_view.h"
#include "app/tavrin_tab.h"
#include "forge/closed_change.h"

#include <QString>
#include <QUuid>

#include <optional>

// One point of navigation in a bench window, as Back returns to it.
struct BenchLocation {
    BenchSection section = BenchSection::planning;
    BenchView view = BenchView::board;
    TavrinTab tab = TavrinTab::packages;
    std::optional<QUuid> project;
    std::optional<QUuid> changes;
    std::optional<QUuid> gateProject;
    std::optional<QString> gatePullRequest;
    std::optional<ClosedChange> gateClosed;

    // What a Back button names as its destination: "change", "changes",
    // "project", or the view, "code" or "stack" by section.
    QString title() const;

    friend bool operator==(const BenchLocation&, const BenchLocation&) = default;
};
