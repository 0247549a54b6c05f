#pragma once

// One mark of the overview ruler: a stretch of the text where lines were
// added or removed, an error or warning, or a find match.
struct RulerMark {
    enum class Kind { added, removed, error, warning, match };

    // Fractions of the text's full height, 0 at the top.
    double from = 0;
    double to = 0;
    Kind kind = Kind::added;

    friend bool operator==(const RulerMark&, const RulerMark&) = default;
};
