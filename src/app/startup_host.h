#pragma once

// Whether this run works for the user or carries the tests.
enum class StartupHost { app, testHost };
