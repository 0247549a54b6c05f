#pragma once

#include "stackview/stack_actions.h"

#include <QString>

class HTTPTransport;
class SupabaseAuth;
struct SupabaseError;

// What the window around a stack screen gives a screen that changes the
// account: the one session, the transport its clients send through, and the
// stack's actions.
struct AccountEnvironment {
    SupabaseAuth* auth = nullptr;
    HTTPTransport* transport = nullptr;
    StackActions actions;

    // The sentence a screen shows for a request of the session that failed
    // with `error`: the session's ending when that refusal ended it, else the
    // error's own.
    QString problem(const SupabaseError& error) const;
};
