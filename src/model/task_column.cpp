#include "model/task_column.h"

template <> QList<TaskColumn> allCases<TaskColumn>()
{
    return {TaskColumn::todo, TaskColumn::doing, TaskColumn::review, TaskColumn::done};
}

std::optional<TaskColumn> listedTaskColumn(QStringView text)
{
    const std::optional<TaskColumn> column = fromRawText<TaskColumn>(text);
    if (column && allCases<TaskColumn>().contains(*column))
        return column;
    return std::nullopt;
}
