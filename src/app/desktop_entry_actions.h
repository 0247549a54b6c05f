#pragma once

#include "app/tavrin_app_delegate.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class RepoLinks;

// The linked repositories as the actions of the app's desktop entry, so the
// desktop's menu of the app's launcher opens one, as the tray menu does. Only
// an entry that is there is rewritten, and only when its actions change:
// installing it is the set-up's job.
class DesktopEntryActions : public QObject {
    Q_OBJECT

public:
    // Follows `links` from now on, writing the entry at `entryPath` with
    // actions that start `program` on a repository's folder.
    DesktopEntryActions(RepoLinks& links, QString entryPath, QString program, QObject* parent = nullptr);

    // The app's entry in the user's data home, where the set-up installs it.
    static QString installedPath();
    // `entry` with its actions replaced by one per repository, in order, and
    // its other lines kept as they are.
    static QByteArray withActions(const QByteArray& entry, const QList<TavrinAppDelegate::DockEntry>& repositories,
                                  const QString& program);

private:
    void update();

    RepoLinks& m_links;
    QString m_entryPath;
    QString m_program;
};
