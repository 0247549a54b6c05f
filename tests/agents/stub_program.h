#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Stand-ins for the agents' programs: shell scripts that record their
// arguments, one per NUL-terminated record, and run a shell text the way the
// agent's terminal runs it, with the stubs first on the search path.
class StubPrograms {
public:
    StubPrograms() { QDir().mkpath(bin()); }

    QString bin() const { return m_root.filePath(QStringLiteral("bin")); }
    QString root() const { return m_root.path(); }

    // Makes the login shell of the home at `home` find the stubs first: its
    // profile puts their folder at the front of the search path.
    void putFirstInLoginShell(const QString& home) const
    {
        QFile profile(home + QStringLiteral("/.bash_profile"));
        ASSERT_TRUE(profile.open(QIODevice::WriteOnly));
        profile.write("PATH=\"" + bin().toUtf8() + ":$PATH\"\n");
    }

    // A stub agent `name` that records its arguments, environment and folder
    // into files named so in the folder STUB_DIR names, then runs `behaviour`
    // (which finds that folder in $d). Each file appears whole, and the
    // folder last: a test that sees the folder finds the others complete.
    void addAgent(const QString& name, const QByteArray& behaviour) const
    {
        write(name, "d=\"$STUB_DIR\"\n"
                    "for word in \"$@\"; do printf '%s\\0' \"$word\"; done > \"$d/.arguments\"\n"
                    "mv \"$d/.arguments\" \"$d/arguments\"\n"
                    "env > \"$d/.environment\" && mv \"$d/.environment\" \"$d/environment\"\n"
                    "pwd > \"$d/.folder\" && mv \"$d/.folder\" \"$d/folder\"\n" +
                        behaviour);
    }

    // What an agent recorded in the file `name`, empty when it is missing.
    QString recorded(const QString& name) const
    {
        QFile file(root() + u'/' + name);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // A program `name` in the stubs' folder that records its arguments.
    void add(const QString& name) const { write(name, "for word in \"$@\"; do printf '%s\\0' \"$word\"; done > \"$STUB_ARGUMENTS\"\n"); }

    // A program `name` in the stubs' folder that runs `script` with /bin/sh.
    void write(const QString& name, const QByteArray& script) const
    {
        QFile file(bin() + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + script);
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // The arguments recorded in `file`, one per NUL-terminated record.
    static QStringList recordedArguments(const QString& path)
    {
        QStringList arguments;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return arguments;
        QByteArray bytes = file.readAll();
        if (bytes.isEmpty())
            return arguments;
        bytes.chop(1);
        for (const QByteArray& word : bytes.split('\0'))
            arguments << QString::fromUtf8(word);
        return arguments;
    }

    struct Run {
        int status = -1;
        QStringList arguments;
        QString stderr;
    };

    // Runs `text` with /bin/sh -c, as the login shell would after its start-up
    // files, and reads back what the stub recorded.
    Run run(const QString& text) const
    {
        const QString record = m_root.filePath(QStringLiteral("arguments"));
        QFile::remove(record);
        QProcess shell;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PATH"), bin() + QStringLiteral(":/usr/bin:/bin"));
        environment.insert(QStringLiteral("STUB_ARGUMENTS"), record);
        shell.setProcessEnvironment(environment);
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), text});
        shell.waitForFinished();
        return {.status = shell.exitCode(),
                .arguments = recordedArguments(record),
                .stderr = QString::fromUtf8(shell.readAllStandardError())};
    }

private:
    QTemporaryDir m_root;
};
