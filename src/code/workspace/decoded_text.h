#pragma once

#include "code/workspace/line_endings.h"
#include "code/workspace/text_encoding.h"

#include <QString>

// A file's bytes as editable text: "\n" line breaks, with the line breaks and
// the encoding the file used, so that saving writes them back.
struct DecodedText {
    QString text;
    LineEndings lineEndings;
    TextEncoding encoding = TextEncoding::utf8;

    friend bool operator==(const DecodedText&, const DecodedText&) = default;
};
