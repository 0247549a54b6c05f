#pragma once

#include "run_collector.h"

#include <QString>

// The bench file's cases of sync_bench: exporting the large bench to the
// file's bytes and reading them back, each against the same bytes parsed or
// written by the JSON library alone, and bringing the file into an empty store.
void registerBenchFileCases(const QString& largeStore);
void printBenchFileFigures(const RunCollector& collector);
