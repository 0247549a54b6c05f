/*
 * Picks a project's dot colour from its category, checking both pointers before the hue is read.
 */
#include "timescreens/project_dot_colour.h"

#include "model/category.h"
#include "model/category_hue.h"
#include "model/project.h"

QColor projectDotColour(const Project* project, const Palette& palette)
{
    if (!project || !project->category())
        return palette.dim;
    return categoryHue(project->category()->hueIndex()).border;
}
