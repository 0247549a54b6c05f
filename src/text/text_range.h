#pragma once

#include <QtGlobal>

// A stretch of text: where it starts and how long it is, both counted in
// UTF-16 code units, as the text views count them.
struct TextRange {
    qsizetype location = 0;
    qsizetype length = 0;

    qsizetype end() const { return location + length; }

    friend bool operator==(const TextRange&, const TextRange&) = default;
};
