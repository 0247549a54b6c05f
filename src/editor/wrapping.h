#pragma once

// Whether an editor's rows break at the view's width (with no horizontal
// scrolling) or run on as far as their lines do.
enum class Wrapping { off, on };
