#pragma once

#include "git_fixture.h"

#include <QByteArray>
#include <QList>

#include <utility>

// The operations under test run git with this process's own environment, so
// for as long as it lives the fixture's fixed settings are put into it (no
// user or system config, fixed names and dates) and taken out again after.
class ScopedGitEnvironment {
public:
    ScopedGitEnvironment()
    {
        for (const auto& [name, value] : GitFixture::environment().asKeyValueRange()) {
            if (name == u"PATH" || name == u"HOME")
                continue;
            const QByteArray key = name.toLocal8Bit();
            m_saved.append({key, qEnvironmentVariableIsSet(key.constData()) ? std::optional(qgetenv(key.constData()))
                                                                            : std::nullopt});
            qputenv(key.constData(), value.toLocal8Bit());
        }
    }
    ~ScopedGitEnvironment()
    {
        for (const auto& [key, value] : m_saved) {
            if (value)
                qputenv(key.constData(), *value);
            else
                qunsetenv(key.constData());
        }
    }
    ScopedGitEnvironment(const ScopedGitEnvironment&) = delete;
    ScopedGitEnvironment& operator=(const ScopedGitEnvironment&) = delete;

private:
    QList<std::pair<QByteArray, std::optional<QByteArray>>> m_saved;
};
