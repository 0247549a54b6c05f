// A forge that leaves an operation unimplemented does not compile, whether it
// reaches every repository itself or routes them to its logins: an operation
// it fell back on would call itself until the stack ran out.

#include "forge/forge_routing.h"

#include <type_traits>

namespace {

// The three operations that need no repository, and nothing more.
template <typename Base> class AccountOperationsOnly : public Base {
public:
    void login(const QObject*, Forge::Done<std::optional<QString>>) const override {}
    void repositories(const QObject*, Forge::Done<QList<RepositorySummary>>) const override {}
    void read(const QList<RepoSlug>&, const QObject*, Forge::Done<ForgeRead>) const override {}
};

static_assert(std::is_abstract_v<AccountOperationsOnly<Forge>>, "a forge must implement every operation");
static_assert(std::is_abstract_v<AccountOperationsOnly<ForgeRouting>>, "a routing forge must implement reaching");

} // namespace
