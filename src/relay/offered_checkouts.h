#pragma once

#include "relay/reply_records.h"

class Defaults;

namespace MacLink {

// The checkouts the phone may work in: every worktree of every repository of
// the Code tab, read afresh from `defaults` at each call, each listed once
// under the first repository that reaches it. A repository that cannot be
// found or opened offers none.
QList<Checkout> offeredCheckouts(const Defaults& defaults);

} // namespace MacLink
