#include "model/tavrin_lockfile.h"

TavrinLockfile::TavrinLockfile(QString repo, QString registry)
    : repo_(std::move(repo)), registry_(std::move(registry)), fetchedAt_(QDateTime::currentDateTimeUtc())
{}

const EntityDescription& TavrinLockfile::entityDescription()
{
    static const EntityDescription description(
        QStringLiteral("TavrinLockfile"), [] { return ModelObject::make<TavrinLockfile>(LoadingTag{}); },
        {attribute("repo", &TavrinLockfile::repo_), attribute("registry", &TavrinLockfile::registry_),
         attribute("lockfile", &TavrinLockfile::lockfile_), attribute("runtime", &TavrinLockfile::runtime_),
         attribute("fetchedAt", &TavrinLockfile::fetchedAt_)});
    return description;
}
