#pragma once

#include "platform/keychain_error.h"
#include "text/repository_trust.h"

#include <QString>
#include <QStringView>

#include <expected>
#include <functional>

class QObject;

class Defaults;
class SignedGrants;

// Whether the user lets language tools run for a repository: they fetch
// programs and can run the project's own code. The answers live in the settings
// under "codeLanguageTools" as a JSON object from repository key to true
// (allowed) or false (refused); a repository without an entry is undecided.
//
// Agents can write the settings file, so the answers are signed through
// SignedGrants: answers that are not signed by the key in the keychain, or
// read while the keychain cannot be reached, are all undecided, and the user is
// asked again. Until the keychain has answered at all, every answer is
// `waiting`, and `whenAnswered` calls back once the stored answers count.
//
// Keys are chosen by the owners (a repository's path, or a folder's) and are
// compared exactly, so two paths that differ only in letter case are two
// repositories. Use on the interface thread.
class LanguageTrust {
public:
    // `waiting` only comes from the store, never from the user.
    enum class Answer { undecided, allowed, refused, waiting };

    static constexpr QStringView key = u"codeLanguageTools";
    // The answers' signature, Base64 text.
    static constexpr QStringView signatureKey = u"codeLanguageToolsSignature";

    LanguageTrust(Defaults& defaults, SignedGrants& grants) : m_defaults(&defaults), m_grants(&grants) {}

    Defaults& defaults() const { return *m_defaults; }

    // Calls `then` on `context` each time the keychain answers for the key
    // that signs the answers.
    void whenAnswered(const QObject* context, std::function<void()> then) const;

    // Undecided as well when the stored value is not an object of booleans or
    // not signed.
    Answer answer(const QString& repository) const;
    // The answer as the repository's trust: only allowed trusts it.
    RepositoryTrust trust(const QString& repository) const;

    // Stores the answer (undecided removes the entry, a stored value of another
    // shape or without its signature is replaced by a fresh object) and then
    // tells every window through LanguageTrustChanges, whether or not the value
    // changed. When the keychain cannot sign, every answer is removed and the
    // keychain's error is returned; while it has not answered, the answer is
    // kept and stored once it does.
    std::expected<void, KeychainError> set(Answer answer, const QString& repository) const;

private:
    Defaults* m_defaults;
    SignedGrants* m_grants;
};
