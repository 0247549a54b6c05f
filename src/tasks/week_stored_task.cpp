/*
 * Builds one SELECT over the stored project tasks and hands its rows, one at a time, to the
 * caller's callback, adding the text columns only when asked.
 */
#include "tasks/week_stored_task.h"

#include "model/project_task.h"
#include "platform/store/model_context.h"
#include "platform/store/sqlite_database.h"

using namespace Qt::StringLiterals;

std::expected<void, StoreError> WeekStoredTask::read(const ModelContext& context, Texts texts, const QString& condition,
                                                     const QVariantList& values,
                                                     const std::function<void(const WeekStoredTask&)>& each)
{
    const bool withTexts = texts == Texts::with;
    // IS NOT also keeps rows whose column is null, which <> would drop. The brackets keep an OR
    // inside the condition from undoing the filters before it.
    const QString sql = u"SELECT rowid, \"column\", \"due\", \"project\""_s +
                        (withTexts ? u", \"title\", \"note\""_s : QString()) +
                        u" FROM \"ProjectTask\" WHERE \"project\" IS NOT NULL AND \"column\" IS NOT ?1"_s +
                        (condition.isEmpty() ? QString() : u" AND ("_s + condition + u')');
    // One task is refilled for each row, so a callback that keeps it must copy it.
    WeekStoredTask task;
    // The done column binds as ?1, so the first of the caller's values is ?2.
    return context.readStored(ProjectTask::entityDescription().name(), sql,
                              QVariantList{rawText(TaskColumn::done)} + values, [&](const SqliteStatement& row) {
                                  task.row = row.columnInt64(0);
                                  task.column = row.columnText(1);
                                  task.due = row.columnIsNull(2) ? std::nullopt : std::optional(row.columnInt64(2));
                                  task.project = row.columnInt64(3);
                                  if (withTexts) {
                                      task.title = row.columnText(4);
                                      task.note = row.columnText(5);
                                  }
                                  each(task);
                              });
}
