#pragma once

#include <QUuid>

class ModelContext;

namespace CloudStore {

struct Pulled;

// On a bench's first pull from `account`, before its rows are applied: the
// untouched default categories, and every category that still carries an id
// the version before gave that default in every account, take the id the
// default has in this account, as do this bench's deletions of such ids. That
// is the old shared id where the account holds it (a row or a deletion of
// it: the account was made by that version), else the id the default takes
// in this account alone. Every computer of the account then holds one set of
// defaults, whose rows and deletions no other account holds, and a deletion
// of a default made on another computer meets them in the apply. Saves nothing.
void adoptAccountDefaultIDs(ModelContext& context, const QUuid& account, const Pulled& pulled);

} // namespace CloudStore
