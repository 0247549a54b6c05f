#pragma once

#include "agents/stub_program.h"
#include "support/scoped_home.h"

#include <QFile>

// A throwaway home whose login shell finds the stub programs first, for a
// stub `claude` that records each start, its arguments and its folder in the
// stubs' folder, with its environment, before it does what the test asks.
class StubAgentHome {
public:
    StubAgentHome()
    {
        m_home.set("STUB_DIR", m_stubs.root());
        QFile profile(m_home.path(QStringLiteral(".bash_profile")));
        EXPECT_TRUE(profile.open(QIODevice::WriteOnly));
        profile.write("PATH=\"" + m_stubs.bin().toUtf8() + ":$PATH\"\n");
    }

    void claude(const QByteArray& behaviour) const
    {
        m_stubs.write(QStringLiteral("claude"),
                      "d=\"$STUB_DIR\"\n"
                      "echo started >> \"$d/starts\"\n"
                      "for word in \"$@\"; do printf '%s\\0' \"$word\"; done > \"$d/arguments\"\n"
                      "pwd > \"$d/folder\"\n"
                      "env > \"$d/environment\"\n" +
                          behaviour);
    }

    // What the stub wrote into `name`, trimmed.
    QString recorded(const QString& name) const
    {
        QFile file(m_stubs.root() + u'/' + name);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    }
    QStringList arguments() const { return StubPrograms::recordedArguments(m_stubs.root() + QStringLiteral("/arguments")); }
    QString path(const QString& relative) const { return m_home.path(relative); }

private:
    ScopedHome m_home;
    StubPrograms m_stubs;
};
