#pragma once

#include "platform/store/store_error.h"

#include <QSet>

#include <expected>

class ModelContext;

// Row numbers of the projects whose saved rows no longer tell what they hold:
// those an unsaved time entry, session or task belongs to, now or as saved.
// What is read of other projects from their rows alone is as memory has it.
std::expected<QSet<qint64>, StoreError> unsettledProjects(const ModelContext& context);
