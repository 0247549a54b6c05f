#pragma once

#include <QProcessEnvironment>
#include <QString>

// Some answers are decided once per process (the test host, the standard
// settings, the log handler). To test them afresh, a test runs this executable
// again as a child that runs a single probe test. Probe tests are in the suite
// "Probe" and skip themselves unless runningAsProbe() is true.
struct ProbeResult {
    int exitCode = -1;
    QString out;
    QString err;
};

bool runningAsProbe();

// Runs the test "Probe.<name>" in a child of this executable with `environment`
// (to which the probe marker is added) and waits for it.
ProbeResult runProbe(const QString& name, QProcessEnvironment environment);
