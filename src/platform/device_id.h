#pragma once

#include <QUuid>

class Defaults;

// This computer's identity among the computers that share a bench: a random
// UUID kept in the settings. The first call makes it (again when the stored
// text is not a UUID) and writes it through to the file at once, so a crash
// cannot leave records tagged with an identity the next launch does not know.
QUuid deviceID(Defaults& defaults);
