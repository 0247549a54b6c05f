#pragma once

#include <QString>

class Defaults;

namespace MacLink {

// This computer's id on the phone link: the one kept in `defaults`, or a new
// lower-case UUID kept there from now on.
QString deviceID(Defaults& defaults);

} // namespace MacLink
