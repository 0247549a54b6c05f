#pragma once

#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>

#include <cstdio>
#include <optional>

// git as the benchmarks run it beside our own reader: found on the path, with
// `home` as its home and no user or system settings, so both sides read the
// same (empty) configuration and global excludes.
struct BenchGit {
    QString program;
    QProcessEnvironment environment;

    // None, said on the error output, when git is missing. Points this
    // process's home at `home` too, for our side's global excludes.
    static std::optional<BenchGit> in(const QString& home)
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("git"));
        if (program.isEmpty()) {
            std::fprintf(stderr, "git is missing: nothing to compare with\n");
            return std::nullopt;
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("GIT_CONFIG_GLOBAL"), QStringLiteral("/dev/null"));
        environment.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
        environment.insert(QStringLiteral("GIT_AUTHOR_NAME"), QStringLiteral("Bench"));
        environment.insert(QStringLiteral("GIT_AUTHOR_EMAIL"), QStringLiteral("bench@example.com"));
        environment.insert(QStringLiteral("GIT_COMMITTER_NAME"), QStringLiteral("Bench"));
        environment.insert(QStringLiteral("GIT_COMMITTER_EMAIL"), QStringLiteral("bench@example.com"));
        qputenv("HOME", home.toUtf8());
        qunsetenv("XDG_CONFIG_HOME");
        return BenchGit{program, environment};
    }
};
