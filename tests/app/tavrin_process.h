#pragma once

// The real executable, started as a user would start it, with a home of its
// own so nothing of the user's is read or touched.

#include "agentapi/agent_endpoint.h"
#include "support/scoped_home.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

class TavrinProcess : public testing::Test {
protected:
    // Whether a run carries the tests (store in memory, no agent API) or works
    // as the user's app.
    enum class Host { user, testHost };

    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo(QStringLiteral(TAVRIN_EXECUTABLE)).isExecutable())
            << "the tavrin executable is not built";
        ASSERT_TRUE(QDir().mkpath(home.path(QStringLiteral("runtime"))));
        QFile::setPermissions(home.path(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QProcessEnvironment environment(Host host) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.root());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path(QStringLiteral("runtime")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        if (host == Host::testHost)
            env.insert(QStringLiteral("TAVRIN_TEST_HOST"), QStringLiteral("1"));
        else
            env.remove(QStringLiteral("TAVRIN_TEST_HOST"));
        return env;
    }

    // Starts the app and leaves it running; its log goes to its standard error.
    std::unique_ptr<QProcess> start(Host host, const QStringList& arguments = {}) const
    {
        auto app = std::make_unique<QProcess>();
        app->setProcessEnvironment(environment(host));
        app->start(QStringLiteral(TAVRIN_EXECUTABLE), arguments);
        return app;
    }

    // Starts the app, which quits once its first window is shown.
    int runToFirstWindow(Host host, QByteArray* output = nullptr) const
    {
        QProcess app;
        QProcessEnvironment env = environment(host);
        env.insert(QStringLiteral("TAVRIN_EXIT_AFTER_FIRST_WINDOW"), QStringLiteral("1"));
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(TAVRIN_EXECUTABLE), {});
        if (!app.waitForFinished(60'000))
            return -1;
        if (output)
            *output = app.readAllStandardOutput();
        return app.exitStatus() == QProcess::NormalExit ? app.exitCode() : -1;
    }

    // Waits until a user's run publishes its agent API, or ends first.
    std::optional<AgentEndpoint> waitForEndpoint(const QProcess& app) const
    {
        std::optional<AgentEndpoint> endpoint;
        waitUntil([&] {
            endpoint = AgentEndpoint::load(endpointPath());
            return endpoint || app.state() == QProcess::NotRunning;
        });
        return endpoint;
    }

    QString dataFolder() const { return home.path(QStringLiteral("data/com.brindlecove.Tavrin")); }
    QString endpointPath() const { return dataFolder() + QStringLiteral("/agent-endpoint.json"); }
    QString settingsPath() const { return home.path(QStringLiteral("config/com.brindlecove.Tavrin/settings.ini")); }

    ScopedHome home;
};
