#pragma once

#include "app/bench_section.h"

#include <QString>
#include <QUuid>

#include <optional>

// The value of one bench window: its identifier and what a new window opens on.
struct BenchWindow {
    struct Seed {
        BenchSection section = BenchSection::planning;
        std::optional<QUuid> project;
        // A repository path, owner "/" name, for the code section to open.
        std::optional<QString> codeRemotePath;

        friend bool operator==(const Seed&, const Seed&) = default;
    };

    QUuid id;
    std::optional<Seed> seed;

    friend bool operator==(const BenchWindow&, const BenchWindow&) = default;
};
