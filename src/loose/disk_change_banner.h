#pragma once

#include "loose/loose_file.h"
#include "ui/strip_frame.h"

// The line under a file's header while a change on disk waits for the user:
// "Use the version on disk" or "Keep mine" when the file changed under unsaved
// edits, "OK" when it was deleted.
class DiskChangeBanner : public StripFrame {
    Q_OBJECT

public:
    DiskChangeBanner(LooseFile& file, LooseFile::DiskChange change, QWidget* parent = nullptr);

    static QString text(LooseFile::DiskChange change);
};
