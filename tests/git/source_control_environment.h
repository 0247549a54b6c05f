#pragma once

#include "support/git_fixture.h"
#include "support/scoped_home.h"

// Code under test runs git with this process's environment. This gives it the
// fixture's fixed settings (no user or system config, fixed author and dates)
// with HOME and the Trash in a temporary folder, for the life of the object.
class SourceControlEnvironment {
public:
    SourceControlEnvironment()
    {
        const GitFixture::Environment environment = GitFixture::environment();
        for (auto entry = environment.cbegin(); entry != environment.cend(); ++entry) {
            if (entry.key() != QStringLiteral("PATH") && entry.key() != QStringLiteral("HOME"))
                m_home.set(entry.key().toUtf8().constData(), entry.value());
        }
    }

    // Sets one more variable for the test (see `ScopedHome::set`).
    void set(const char* name, const QString& value) { m_home.set(name, value); }

private:
    ScopedHome m_home;
};
