#include "model/tavrin_lockfile.h"

TavrinLockfile::TavrinLockfile(QString repo, QString registry)
    : m_repo(std::move(repo)), m_registry(std::move(registry)), m_fetchedAt(QDateTime::currentDateTimeUtc())
{}

const EntityDescription& TavrinLockfile::entityDescription()
{
    static const EntityDescription description(
        QStringLiteral("TavrinLockfile"), [] { return ModelObject::make<TavrinLockfile>(LoadingTag{}); },
        {attribute("repo", &TavrinLockfile::m_repo), attribute("registry", &TavrinLockfile::m_registry),
         attribute("lockfile", &TavrinLockfile::m_lockfile), attribute("runtime", &TavrinLockfile::m_runtime),
         attribute("fetchedAt", &TavrinLockfile::m_fetchedAt)});
    return description;
}
