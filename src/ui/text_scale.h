#pragma once

// The user's text scale: one factor on every text size, kept between 0.8 and
// 1.6 and moved in steps of 0.1.
namespace TextScale {

inline constexpr double minimum = 0.8;
inline constexpr double maximum = 1.6;
inline constexpr double step = 0.1;
inline constexpr double actualSize = 1.0;

// The scale one step away: 0.8 at or below the bottom, else the sum capped at
// 1.6 and rounded to two decimals, so repeated steps never drift.
double stepped(double current, double delta);

// A stored scale read back: 0 (nothing stored) is the actual size, anything
// else is clamped into the range.
double loaded(double stored);

// Whether a step up or down would still change the scale.
bool canGrow(double current);
bool canShrink(double current);

} // namespace TextScale
