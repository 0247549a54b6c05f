#pragma once

#include "platform/keychain_error.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <expected>
#include <functional>
#include <optional>

class Defaults;
class SignedGrants;

// The repositories in which the user lets Claude Code run its tools without
// asking: a grant, kept under "claude.commandsAllowedIn" as the repositories'
// keys, sorted, one a line. The key of a repository is its folder with the
// identity of its git folder and origin, so a different repository cloned
// later at the same path does not inherit the grant.
//
// Agents can write the settings file, so the list is signed like the language
// tools' answers: a list that is not signed by the key in the keychain, or read
// while the keychain cannot be reached or has not answered yet, grants nothing;
// grants made meanwhile are stored once it answers. Use on the interface
// thread.
class CommandsAllowed {
public:
    enum class Commands { ask, runWithoutAsking };

    static constexpr QStringView key = u"claude.commandsAllowedIn";
    // The list's signature, Base64 text.
    static constexpr QStringView signatureKey = u"claude.commandsAllowedInSignature";

    CommandsAllowed(Defaults& defaults, SignedGrants& grants) : m_defaults(&defaults), m_grants(&grants) {}

    // The key of the repository of `checkout` (any of its worktrees); nothing
    // outside a repository, where nothing can be granted.
    static std::optional<QString> repositoryKey(const QString& checkout);

    // The granted repositories' keys, sorted; what the user can revoke.
    QStringList repositories() const;
    Commands commands(const QString& checkout) const;

    // Grants or takes back the repository of `checkout`. Outside a
    // repository nothing changes. When the keychain cannot sign, every grant
    // is removed and the keychain's error returned; while it has not
    // answered, the grant is stored once it does.
    std::expected<void, KeychainError> set(Commands commands, const QString& checkout) const;
    // Takes back one granted repository by its key.
    std::expected<void, KeychainError> revoke(const QString& repositoryKey) const;

private:
    // Stores what `change` makes of the trusted list.
    std::expected<void, KeychainError> store(const std::function<void(QStringList&)>& change) const;

    Defaults* m_defaults;
    SignedGrants* m_grants;
};
