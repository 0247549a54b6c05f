#pragma once

#include "agents/stub_program.h"
#include "support/scoped_home.h"

// A throwaway home whose login shell finds the stub programs first, for a
// stub `claude` that also counts its starts, one line each in "starts".
class StubAgentHome {
public:
    StubAgentHome()
    {
        m_home.set("STUB_DIR", m_stubs.root());
        m_stubs.putFirstInLoginShell(m_home.root());
    }

    void claude(const QByteArray& behaviour) const
    {
        m_stubs.addAgent(QStringLiteral("claude"), "echo started >> \"$d/starts\"\n" + behaviour);
    }

    QString recorded(const QString& name) const { return m_stubs.recorded(name).trimmed(); }
    QStringList arguments() const { return StubPrograms::recordedArguments(m_stubs.root() + QStringLiteral("/arguments")); }
    QString path(const QString& relative) const { return m_home.path(relative); }

private:
    ScopedHome m_home;
    StubPrograms m_stubs;
};
