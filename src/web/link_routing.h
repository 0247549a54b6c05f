#pragma once

#include "screenkit/address_opener.h"
#include "web/outside_links.h"

#include <QUrl>

class AppState;

// Where a link a bench window's screens open goes: a web address to the
// window's in-app browser, anything else outside, through the question.
namespace LinkRouting {

void open(AppState& state, const OutsideLinks& outside, const QUrl& url);

// How a window hands on a link once it may: a tavrin link only shows, in this
// window, what it names (it never starts anything); any other goes to the
// desktop.
AddressOpener::Launch launcher(AppState& state);

// A window's way outside: the address opener's question, then launcher().
OutsideLinks outsideLinks(AppState& state);

} // namespace LinkRouting
