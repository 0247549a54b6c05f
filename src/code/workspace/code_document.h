#pragma once

#include "code/workspace/line_endings.h"
#include "code/workspace/outside_change.h"
#include "code/workspace/text_encoding.h"
#include "git/file_status.h"
#include "git/object_id.h"

#include <QString>

#include <optional>

// The text state of one open tab. `base`, `disk` and the editor's text use
// "\n"; `lineEndings` and `encoding` are what the file itself uses.
struct CodeDocument {
    QString path;
    FileStatus status = FileStatus::unchanged;
    // The file's blob in the scan's base commit.
    std::optional<ObjectID> baseID;
    // That blob as text; empty without one or when it is not text.
    QString base;
    // The file's text as last read or written; absent when it is missing.
    std::optional<QString> disk;
    LineEndings lineEndings;
    TextEncoding encoding = TextEncoding::utf8;
    // Set when the file cannot be edited here; the tab shows it instead.
    std::optional<QString> unreadable;
    bool isDirty = false;
    std::optional<OutsideChange> outside;

    friend bool operator==(const CodeDocument&, const CodeDocument&) = default;
};
