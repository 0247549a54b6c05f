#pragma once

#include <array>

// The five columns that the project list's heading row and every row share:
// stage 96, project 200 to 420, category 150, next action the rest, touched
// 96, each times the text scale, inside 30 of inset at both sides.
struct ProjectListColumns {
    enum Column { stage, project, category, next, touched };
    static constexpr double inset = 30;

    struct Span {
        double x = 0;
        double width = 0;
    };
    std::array<Span, 5> spans;

    static ProjectListColumns of(double width, double scale);
};
