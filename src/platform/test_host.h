#pragma once

// Whether this process runs under the test host. Tests set TAVRIN_TEST_HOST so
// that the app keeps its hands off the user's store, settings and folders.
namespace TestHost {

// True when TAVRIN_TEST_HOST holds a non-empty value. Decided on the first call
// and kept for the life of the process, so every part of the app agrees.
bool isRunning();

} // namespace TestHost
