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

// Where a run of the app keeps its things, for a home of its own, and the
// environment that points it there.
struct AppHome {
    // Whether a run carries the tests (store in memory, no agent API) or works
    // as the user's app.
    enum class Host { user, testHost };

    // Makes the home's private runtime folder, which the app's single-instance
    // guard listens in.
    static void prepare(const ScopedHome& at)
    {
        ASSERT_TRUE(QDir().mkpath(at.path(QStringLiteral("runtime"))));
        QFile::setPermissions(at.path(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    static QProcessEnvironment environment(const ScopedHome& at, Host host)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), at.root());
        env.insert(QStringLiteral("XDG_DATA_HOME"), at.path(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), at.path(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), at.path(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), at.path(QStringLiteral("runtime")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        if (host == Host::testHost)
            env.insert(QStringLiteral("TAVRIN_TEST_HOST"), QStringLiteral("1"));
        else
            env.remove(QStringLiteral("TAVRIN_TEST_HOST"));
        return env;
    }

    static QString dataFolder(const ScopedHome& at) { return at.path(QStringLiteral("data/com.brindlecove.Tavrin")); }
    static QString endpointPath(const ScopedHome& at)
    {
        return dataFolder(at) + QStringLiteral("/agent-endpoint.json");
    }
    static QString settingsPath(const ScopedHome& at)
    {
        return at.path(QStringLiteral("config/com.brindlecove.Tavrin/settings.ini"));
    }
};

class TavrinProcess : public testing::Test {
protected:
    using Host = AppHome::Host;

    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo(QStringLiteral(TAVRIN_EXECUTABLE)).isExecutable())
            << "the tavrin executable is not built";
        ASSERT_NO_FATAL_FAILURE(AppHome::prepare(home));
    }

    QProcessEnvironment environment(Host host) const { return AppHome::environment(home, host); }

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

    QString dataFolder() const { return AppHome::dataFolder(home); }
    QString endpointPath() const { return AppHome::endpointPath(home); }
    QString settingsPath() const { return AppHome::settingsPath(home); }

    ScopedHome home;
};
