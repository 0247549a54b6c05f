#pragma once

#include "gate/gate_file.h"

#include <QString>

#include <optional>

// What the diff body says in place of a diff the forge did not send: why, in
// a title and a body that name the forge.
struct DiffBodyNotice {
    QString title;
    QString body;

    // None for a file whose patch came.
    static std::optional<DiffBodyNotice> of(const GateFile& file, const QString& forge);
    // The line under every notice.
    static QString footnote();

    friend bool operator==(const DiffBodyNotice&, const DiffBodyNotice&) = default;
};
