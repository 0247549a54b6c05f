/*
 * Starts this same executable as a child limited to one probe test, and returns its exit code and
 * output. An environment variable set for the child tells it that it is the probe.
 */
#include "support/self_probe.h"

#include <QCoreApplication>
#include <QProcess>

namespace {
constexpr auto marker = "TAVRIN_PROBE";
}

bool runningAsProbe()
{
    return qEnvironmentVariableIsSet(marker);
}

ProbeResult runProbe(const QString& name, QProcessEnvironment environment)
{
    environment.insert(QString::fromLatin1(marker), QStringLiteral("1"));
    // Qt logs to the journal instead when stderr is not a terminal.
    environment.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=Probe.") + name});
    child.waitForFinished(60'000);
    // A crashed child has no meaningful exit code, so it reports -1.
    return {child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1,
            QString::fromUtf8(child.readAllStandardOutput()), QString::fromUtf8(child.readAllStandardError())};
}
