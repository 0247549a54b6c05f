#pragma once

#include <utility>

// The contents of `shared` (a QString or a QList) in storage of their own,
// with `shared` let go of. Pool work on the editor's text starts with it: the
// editor types into the text meanwhile, and a copy still shared when a key
// comes would make that key copy the whole text on the interface thread.
template <class Shared> Shared privateCopy(Shared& shared)
{
    Shared own = std::exchange(shared, Shared());
    own.detach();
    return own;
}
