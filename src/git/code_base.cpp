/*
 * Hashes which alternative is held, then, for an explicit commit, the bytes of its id.
 */
#include "git/code_base.h"

#include <QHashFunctions>

size_t qHash(const CodeBase& base, size_t seed) noexcept
{
    seed = qHashMulti(seed, base.value.index());
    if (const auto* id = std::get_if<ObjectID>(&base.value))
        seed = qHashMulti(seed, id->size, qHashBits(id->bytes().data(), id->size));
    return seed;
}
