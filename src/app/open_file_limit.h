#pragma once

// Raises the soft limit on open files to the hard limit. At the common soft
// limit of 1,024 a burst of idle connections to the agent API starves the app
// of descriptors for its store, its watchers and its terminals; the hard limit
// is what the system allows this user anyway. A failure is logged and the app
// runs with the limit it has.
void raiseOpenFileLimit();
