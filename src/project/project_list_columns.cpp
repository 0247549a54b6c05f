#include "project/project_list_columns.h"

#include <algorithm>

ProjectListColumns ProjectListColumns::of(double width, double scale)
{
    const double fixed = (96 + 150 + 96) * scale;
    const double flexible = std::max(0.0, width - 2 * inset - fixed);
    // The project column takes half of what is left, within its bounds; the
    // next-action column takes the rest.
    const double project = std::clamp(flexible / 2, 200 * scale, 420 * scale);
    const double next = std::max(0.0, flexible - project);
    const std::array<double, 5> widths{96 * scale, project, 150 * scale, next, 96 * scale};
    ProjectListColumns columns;
    double x = inset;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        columns.spans[i] = Span{x, widths[i]};
        x += widths[i];
    }
    return columns;
}
