#pragma once

// Which way a step through an ordered list goes: matches, stops, targets.
enum class Toward { previous, next };
