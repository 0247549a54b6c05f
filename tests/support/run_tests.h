#pragma once

// Runs every test of the executable the way each test folder's main does, with
// the rules that hold for all of them; call it once the application object exists.
int runTests(int argc, char** argv);
