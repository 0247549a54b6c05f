#pragma once

class ProjectTask;

// Where a moved or planned task lands within its ordered list: after the last
// entry (what a caller that names no place gets), before the first, or directly
// above one task.
class TaskPlacement {
public:
    enum class Kind { end, top, before };

    TaskPlacement() = default;
    static TaskPlacement end() { return {}; }
    static TaskPlacement top() { return TaskPlacement(Kind::top, nullptr); }
    static TaskPlacement before(ProjectTask& task) { return TaskPlacement(Kind::before, &task); }

    Kind kind() const { return m_kind; }
    // The task to land above; set only for `before`.
    ProjectTask* anchor() const { return m_anchor; }
    // Whether this places a task above itself (compared by id), which moves nothing.
    bool isAbove(const ProjectTask& task) const;

private:
    TaskPlacement(Kind kind, ProjectTask* anchor) : m_kind(kind), m_anchor(anchor) {}

    Kind m_kind = Kind::end;
    ProjectTask* m_anchor = nullptr;
};
