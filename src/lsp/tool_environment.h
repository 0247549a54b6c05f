#pragma once

#include "text/tools.h"

#include <QString>

// The environment of a language server or of the npm that installs one: this
// process's own, with PATH rebuilt so that the program finds itself, node and
// the tools of the usual folders first. PATH lists the executable's folder,
// node's folder (when node can be found), the usual folders of the tool lookup
// and then the inherited entries, each folder once at its first place.
Tools::Environment toolEnvironment(const QString& executable);
