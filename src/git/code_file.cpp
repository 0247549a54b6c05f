/*
 * Gives a scanned file its display name, its changed state and a hash over the fields that
 * equality compares.
 */
#include "git/code_file.h"

#include <QHashFunctions>
#include <QStringList>

namespace {

template <typename T> size_t hashOptional(const std::optional<T>& value, size_t seed)
{
    // Presence is hashed first, so an absent value still leaves its mark on the seed.
    seed = qHash(value.has_value(), seed);
    return value ? qHash(*value, seed) : seed;
}

} // namespace

QString CodeFile::name() const
{
    // "src//main.cpp/" gives "main.cpp", while "/" has no parts and comes back whole.
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    return parts.isEmpty() ? path : parts.last();
}

bool CodeFile::isChanged() const
{
    switch (status) {
    case FileStatus::modified:
    case FileStatus::added:
    case FileStatus::deleted:
    case FileStatus::renamed:
        return true;
    case FileStatus::unchanged:
    case FileStatus::ignored:
        return false;
    }
    // Reached only by a value outside the enumerators above.
    return false;
}

size_t qHash(const CodeFile& file, size_t seed)
{
    seed = qHash(file.path, seed);
    seed = qHash(file.status, seed);
    seed = hashOptional(file.baseID, seed);
    seed = hashOptional(file.workID, seed);
    return hashOptional(file.origin, seed);
}
