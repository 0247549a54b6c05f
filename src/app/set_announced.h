#pragma once

#include <QObject>

#include <utility>

// Stores `value` in `field` and, only when it differs from what was there,
// emits `changed` on `owner`: the one rule every field of a window's state
// follows.
template <class Owner, class T> void setAnnounced(Owner& owner, T& field, T value, void (Owner::*changed)())
{
    if (field == value)
        return;
    field = std::move(value);
    Q_EMIT(owner.*changed)();
}
