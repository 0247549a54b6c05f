/*
 * Runs an outside program to its end in a given folder and hands back its standard output and exit
 * code, and writes the input files for such runs.
 */
#include "reference_tool.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace ReferenceTool {

std::optional<Run> run(const QString& program, const QStringList& arguments, const QString& folder)
{
    const QString executable = QStandardPaths::findExecutable(program);
    if (executable.isEmpty())
        return std::nullopt;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
    environment.insert(QStringLiteral("GIT_CONFIG_GLOBAL"), QStringLiteral("/dev/null"));
    // Keeps messages untranslated and sorting the same on every machine.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(executable, arguments);
    // The wait also fails when the process couldn't start. An exit code other than 0 still gives a
    // Run, as diff uses 1 for files that differ.
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return Run{process.readAllStandardOutput(), process.exitCode()};
}

QString write(const QString& folder, const QString& name, const QString& text)
{
    const QString path = folder + u'/' + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
        return {};
    return path;
}

} // namespace ReferenceTool
