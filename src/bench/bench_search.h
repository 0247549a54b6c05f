#pragma once

#include <QList>
#include <QString>

#include <optional>

class Project;

// The bench search's count: how many projects the window's query finds, by the
// same test the board and the list use to dim the others.
namespace BenchSearch {

// Projects not marked deleted that match the query; 0 while the query is
// absent or empty as typed.
qsizetype matchCount(const QList<Project*>& projects, const std::optional<QString>& query);

// "1 project" or "<n> projects".
QString countText(qsizetype count);

} // namespace BenchSearch
