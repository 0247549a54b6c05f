#pragma once

// Whether a "-" between two word characters belongs to the word, as in
// style sheets ("font-size"), or splits it, as in most languages.
enum class Hyphens { split, join };
