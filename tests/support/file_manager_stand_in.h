#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

// A file manager on the session bus, speaking org.freedesktop.FileManager1 as
// desktop file managers do: it keeps the items it was asked to show. It holds
// the service name on a connection of its own, so the app's call crosses the
// bus as it does to a real one.
class FileManagerStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    FileManagerStandIn();
    ~FileManagerStandIn() override;

    // False when the bus or the name could not be had.
    bool isRunning() const { return m_running; }
    // The addresses of the items asked for, in order.
    const QStringList& shown() const { return m_shown; }

public Q_SLOTS:
    void ShowItems(const QStringList& uris, const QString& startupID);
    void ShowFolders(const QStringList& uris, const QString& startupID);
    void ShowItemProperties(const QStringList& uris, const QString& startupID);

private:
    QDBusConnection m_bus;
    bool m_running = false;
    QStringList m_shown;
};
