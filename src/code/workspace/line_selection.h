#pragma once

#include <QString>

// A non-empty selection of an editor as its lines: the 1-based lines of its
// first and of its last selected character, and the selected text. A
// selection that ends right after a line feed does not count the next line.
struct LineSelection {
    int first = 1;
    int last = 1;
    QString text;

    friend bool operator==(const LineSelection&, const LineSelection&) = default;

    // "line 4", or "lines 3–9" with an en dash.
    QString linesText() const;
};
