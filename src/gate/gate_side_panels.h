#pragma once

#include "screenkit/address_opener.h"

class GateView;
class GateViewState;

// Puts the side column's sections and the merge bar into the gate screen,
// all drawing from and acting on the screen's state. Links in them open
// through `opener`.
void installGateSidePanels(GateView& view, GateViewState& state, const AddressOpener& opener);
