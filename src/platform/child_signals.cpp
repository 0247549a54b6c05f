/*
 * Resets the actions before emptying the mask, so a signal unblocked here meets its default
 * action, not an inherited handler.
 */
#include "platform/child_signals.h"

#include <signal.h>

void ChildSignals::reset()
{
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    ::sigemptyset(&standard.sa_mask);
    for (int each = 1; each < NSIG; ++each)
        ::sigaction(each, &standard, nullptr);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}
