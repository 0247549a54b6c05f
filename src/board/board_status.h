#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class AppWide;
class Category;
class Project;
class RemoteSource;

// The board's footer line: what the board shows, or why the forges could not
// be read. The first rule that applies gives the text: a read under way, the
// read's own status, the repositories whose last read failed, the chosen
// category's share of the active projects, the number of active projects.
struct BoardStatus {
    QString text;
    // Drawn stronger (ink2) while a read status or a failed repository is told.
    bool isStrong = false;

    // `failing`: the repositories of any project, finished or not, whose last
    // read failed, in board order.
    static BoardStatus of(const QList<Project*>& live, const Category* type, const QList<RemoteSource*>& failing,
                          const AppWide& wide, const QDateTime& now);

private:
    static QString lineFor(const QList<Project*>& live, const Category* type, const QList<RemoteSource*>& failing,
                           const AppWide& wide, const QDateTime& now);
};
