#pragma once

// Whether the session's Secret Service has a default collection, the login
// keyring, for a new item to go into. Without one, a write asks the service
// to make one behind a prompt, which a desktop without a prompter never
// shows: the write would wait out the bus's timeout for nothing.
namespace KeyringDefault {

enum class Found {
    present,
    missing,
    unknown, // no Secret Service answered the question, which the write itself then meets
};

// Asks on the session bus and waits a few seconds at most for the answer:
// for the keychain's own thread, where its jobs wait their turn anyway. The
// bus's words go to the log.
Found find();

} // namespace KeyringDefault
