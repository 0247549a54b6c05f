#pragma once

// Which watched packages a stack list shows: all of them, those behind, or
// those behind whose upgrade nothing stands in the way of.
enum class PackageFilter { all, outdated, ready };
