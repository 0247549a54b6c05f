#pragma once

#include "text/repository_trust.h"

#include <QString>
#include <QStringView>

class Defaults;

// Whether the user lets language tools run for a repository: they fetch
// programs and can run the project's own code. The answers live in the settings
// under "codeLanguageTools" as a JSON object from repository key to true
// (allowed) or false (refused); a repository without an entry is undecided.
//
// Keys are chosen by the owners (a repository's path, or a folder's) and are
// compared exactly, so two paths that differ only in letter case are two
// repositories. Use on the interface thread.
class LanguageTrust {
public:
    enum class Answer { undecided, allowed, refused };

    static constexpr QStringView key = u"codeLanguageTools";

    explicit LanguageTrust(Defaults& defaults) : m_defaults(&defaults) {}

    Defaults& defaults() const { return *m_defaults; }

    // Undecided as well when the stored value is not an object of booleans.
    Answer answer(const QString& repository) const;
    // The answer as the repository's trust: only allowed trusts it.
    RepositoryTrust trust(const QString& repository) const;

    // Stores the answer (undecided removes the entry, a stored value of another
    // shape is replaced by a fresh object) and then tells every window through
    // LanguageTrustChanges, whether or not the value changed.
    void set(Answer answer, const QString& repository) const;

private:
    Defaults* m_defaults;
};
