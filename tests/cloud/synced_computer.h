#pragma once

#include "model/bench_fixture.h"

#include "cloud/marks.h"
#include "model/project_task.h"
#include "model/stored_sync_marks.h"
#include "platform/store/model_context.h"

#include <QUuid>

#include <memory>

// One computer's bench with its marks, synced through the stand-in account.
struct Computer {
    std::unique_ptr<ModelContext> bench = openBench();
    CloudStore::Marks marks;
    QUuid device = QUuid::createUuid();

    QList<ProjectTask*> tasks() const { return bench->fetch<ProjectTask>().value_or(QList<ProjectTask*>{}); }
    // Marks as a round would have left them: in the settings and in the store.
    void keepMarks(CloudStore::Marks kept)
    {
        marks = std::move(kept);
        StoredSyncMarks::keep(*bench, marks.encoded());
        EXPECT_TRUE(bench->save());
    }
};
