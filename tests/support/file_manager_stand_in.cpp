/*
 * Answers three org.freedesktop.FileManager1 calls on the session bus, of which ShowItems alone
 * leaves a trace, adding its addresses to those already kept.
 */
#include "support/file_manager_stand_in.h"

using namespace Qt::StringLiterals;

namespace {

const QString fileManagerName = u"org.freedesktop.FileManager1"_s;
const QString fileManagerPath = u"/org/freedesktop/FileManager1"_s;

} // namespace

// The object's address is part of the connection name, so two objects alive together get separate
// connections.
FileManagerStandIn::FileManagerStandIn()
    : m_bus(
          QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"file-manager-stand-in-%1"_s.arg(quintptr(this))))
{
    // The name is claimed last, so whoever sees it finds the object already registered.
    m_running = m_bus.isConnected() && m_bus.registerObject(fileManagerPath, this, QDBusConnection::ExportAllSlots) &&
                m_bus.registerService(fileManagerName);
}

FileManagerStandIn::~FileManagerStandIn()
{
    m_bus.unregisterService(fileManagerName);
    m_bus.unregisterObject(fileManagerPath);
    QDBusConnection::disconnectFromBus(m_bus.name());
}

void FileManagerStandIn::ShowItems(const QStringList& uris, const QString&)
{
    m_shown.append(uris);
}

void FileManagerStandIn::ShowFolders(const QStringList&, const QString&) {}

void FileManagerStandIn::ShowItemProperties(const QStringList&, const QString&) {}

#include "moc_file_manager_stand_in.cpp"
