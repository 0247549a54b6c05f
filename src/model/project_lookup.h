#pragma once

#include <QUuid>

#include <optional>

class Category;
class ModelContext;
class Project;

// The live project with this id; none when the id is absent, no live project
// has it, or the store cannot be read.
Project* fetchProject(const std::optional<QUuid>& id, const ModelContext& context);

// The live category with this id, by the same rules: what a project that is put
// back refers to, none when its category has gone since.
Category* fetchCategory(const std::optional<QUuid>& id, const ModelContext& context);
