#pragma once

#include "terminal/terminal_table.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// How a character with its marks is found in the table of them.
struct ClusterHash {
    using is_transparent = void;
    std::size_t operator()(std::u32string_view cluster) const { return std::hash<std::u32string_view>{}(cluster); }
};

// The characters of one terminal that marks combine with, each with its marks
// and kept once, which a cell holds by index: text written in decomposed form
// (a file name's "e" and its accent) costs a cell what the composed character
// does, and a marked character repeated builds nothing for each copy. Index 0
// is no character.
using TerminalClusters = TerminalTable<std::u32string, ClusterHash>;
