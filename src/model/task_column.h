#pragma once

#include "model/raw_text_enum.h"

#include <array>

// The column of a task on its project's task board. `backlog` is retired: stored
// tasks that carry it still read, but it is not among the listed columns.
enum class TaskColumn { backlog, todo, doing, review, done };

template <> struct RawTexts<TaskColumn> {
    static constexpr auto cases = std::to_array<RawTextCase<TaskColumn>>({
        {TaskColumn::backlog, "backlog"},
        {TaskColumn::todo, "todo"},
        {TaskColumn::doing, "doing"},
        {TaskColumn::review, "review"},
        {TaskColumn::done, "done"},
    });
};

// The four listed columns, in board order.
template <> QList<TaskColumn> allCases<TaskColumn>();

// The listed column with this raw text; "backlog" and every other text give none.
// What the agent API and pulled rows accept.
std::optional<TaskColumn> listedTaskColumn(QStringView text);
