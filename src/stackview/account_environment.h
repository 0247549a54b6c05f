#pragma once

#include "stackview/stack_actions.h"

class HTTPTransport;
class SupabaseAuth;

// What the window around a stack screen gives a screen that changes the
// account: the one session, the transport its clients send through, and the
// stack's actions.
struct AccountEnvironment {
    SupabaseAuth* auth = nullptr;
    HTTPTransport* transport = nullptr;
    StackActions actions;
};
