#pragma once

#include "gate/dependency_change.h"
#include "gate/gate_file.h"
#include "model/briefing_item.h"
#include "stack/card_package.h"

#include <QList>
#include <QString>

#include <optional>

class ModelContext;

// What the bench's cached dependency data knows about each bump of a change:
// the package's verdict in this repository and the breaking changes and
// deprecations of the releases the bump jumps over. Read afresh every time;
// nothing is fetched.
struct DependencyBriefFacts {
    struct Note {
        enum class Kind { breaking, deprecated };
        Kind kind = Kind::breaking;
        // The release it comes from.
        QString version;
        BriefingItem item;
        friend bool operator==(const Note&, const Note&) = default;
    };

    struct Row {
        DependencyChange bump;
        // The package as the scanned project's card shows it; none when the
        // repository is not scanned or the project does not track it.
        std::optional<CardPackage> card;
        // Release briefings cached for the versions the bump jumps over.
        qsizetype jumpBriefings = 0;
        // Breaking notes in release order, then deprecations likewise.
        QList<Note> notes;
        friend bool operator==(const Row&, const Row&) = default;
    };

    // The project whose scan covers the repository; none when none does.
    std::optional<QString> scannedProject;
    QList<Row> rows;

    // Nothing at all when the change moves no dependency.
    static DependencyBriefFacts read(const QList<GateFile>& files, const QString& title, const QString& repoKey,
                                     const ModelContext& caches);

    friend bool operator==(const DependencyBriefFacts&, const DependencyBriefFacts&) = default;
};
