#pragma once

#include "screenkit/address_opener.h"

class AppState;

// Where a link that a bench window's screens open goes: a web address to the
// window's in-app browser; anything else outside, after the question, where a
// tavrin link only shows, in this window, what it names (it never starts
// anything) and any other goes to the desktop. Every screen of a window opens
// its links through opener(), so all of them follow the one rule.
namespace LinkRouting {

AddressOpener opener(AppState& state);
// With `ask` in place of the question.
AddressOpener opener(AppState& state, AddressOpener::Ask ask);

// How a window hands on a link that is no web page, once it may.
AddressOpener::Launch launcher(AppState& state);

} // namespace LinkRouting
