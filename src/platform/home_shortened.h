#pragma once

#include <QString>

// `folder` as people read it: the home folder as "~" and a folder inside it
// from "~/", anything else as it is. A folder whose name only starts like
// the home folder's ("/home/ann2") is not inside it.
QString homeShortened(const QString& folder);
