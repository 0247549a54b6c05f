#pragma once

#include "platform/file_name_bytes.h"

// The workspace names files as the git layer does (see FileNameBytes).
namespace FilePath = FileNameBytes;
