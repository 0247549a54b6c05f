#pragma once

#include <QString>

// A text made safe for a git branch name: lower-cased, every user-visible
// character that is not a letter or a number (of any script) turned into "-",
// runs of "-" joined and outer "-" dropped, cut to 60 characters. May be empty.
QString branchSlug(const QString& text);
