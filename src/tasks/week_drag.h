#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

class ProjectTask;

// The text a dragged task carries: its id as upper-case UUID text, and from the
// week view also "|" and the start of the day it leaves, in whole seconds since
// 2001-01-01 00:00:00 UTC. The task board and the week view read each other's.
namespace WeekDrag {

struct Parsed {
    QUuid taskID;
    std::optional<QDateTime> day;

    friend bool operator==(const Parsed&, const Parsed&) = default;
};

QString payload(const ProjectTask& task, const std::optional<QDateTime>& day = std::nullopt);

// None when the text names no task: no UUID before the first "|", or a part
// after it that is not wholly a number.
std::optional<Parsed> parse(const QString& text);

} // namespace WeekDrag
