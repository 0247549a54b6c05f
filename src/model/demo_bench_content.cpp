#include "model/demo_bench.h"

namespace SeedData {

using namespace Qt::StringLiterals;

const QList<CategorySpec>& categories()
{
    static const QList<CategorySpec> list{
        {u"Sculpture"_s, 0},  {u"Electronics"_s, 1},
        {u"Print"_s, 2},      {u"Software"_s, 3, Category::GitHubLinks::yes},
        {u"Woodwork"_s, 4},   {u"Metalwork"_s, 5},
        {u"Electrical"_s, 6},
    };
    return list;
}

const QList<ProjectSpec>& projects()
{
    using enum TaskColumn;
    static const QList<ProjectSpec> list{
        {
            .name = u"Salt Cedar Torso"_s,
            .categoryName = u"Sculpture"_s,
            .stage = Stage::idea,
            .detail = u"Life-size torso from a salt cedar trunk that came off the wash last spring. The wood is "
                      u"checked and I want to keep the splits visible."_s,
            .tasks =
                {
                    {.title = u"Decide cast bronze or welded steel"_s,
                     .priority = Priority::high,
                     .kind = NextKind::decide},
                    {.title = u"Price foundry time"_s, .priority = Priority::low},
                    {.title = u"Build the armature"_s},
                },
        },
        {
            .name = u"Field Recorder Mk II"_s,
            .categoryName = u"Electronics"_s,
            .stage = Stage::idea,
            .detail = u"Second pass at the field recorder: lower noise floor, two XLR inputs, runs a full day on "
                      u"eight AA cells."_s,
            .tasks =
                {
                    {.title = u"Waiting on the preamp datasheet"_s,
                     .column = doing,
                     .kind = NextKind::blocked,
                     .note = u"Emailed the vendor Aug 29"_s,
                     .dueInDays = 4},
                    {.title = u"Breadboard the input stage"_s},
                    {.title = u"Design the case"_s},
                    {.title = u"Battery runtime test"_s},
                    {.title = u"Pick the ADC"_s, .column = done},
                },
        },
        {
            .name = u"Letterpress Almanac"_s,
            .categoryName = u"Print"_s,
            .stage = Stage::idea,
            .detail = u"A 48-page letterpress almanac for next year \u2014 one spread per month, printed on the "
                      u"Vandercook."_s,
            .tasks =
                {
                    {.title = u"Sketch the 12 month spreads"_s, .priority = Priority::high, .dueInDays = 16},
                    {.title = u"Order the paper"_s},
                },
        },
        {
            .name = u"Tavrin Site Rebuild"_s,
            .categoryName = u"Software"_s,
            .stage = Stage::planning,
            .detail = u"Rebuild the Tavrin site on a plain content model I can keep up myself, without a CMS "
                      u"that needs tending every week."_s,
            .tasks =
                {
                    {.title = u"Write the content model"_s,
                     .column = doing,
                     .priority = Priority::high,
                     .dueInDays = 2},
                    {.title = u"Port the writing archive"_s},
                    {.title = u"Build the project index"_s},
                    {.title = u"Set up the deploy"_s, .priority = Priority::low},
                    {.title = u"Pick the stack"_s, .column = done},
                    {.title = u"Buy the domain"_s, .column = done},
                    {.title = u"Audit the old pages"_s, .column = done},
                    {.title = u"Draft the sitemap"_s, .column = done},
                },
        },
        {
            .name = u"Kiln Shed"_s,
            .categoryName = u"Woodwork"_s,
            .stage = Stage::planning,
            .detail = u"A 10\u00D712 shed off the back fence for the kiln, with the ventilation and clearances the "
                      u"code wants."_s,
            .tasks =
                {
                    {.title = u"Permit application"_s,
                     .column = doing,
                     .priority = Priority::high,
                     .kind = NextKind::dated,
                     .dueInDays = 14},
                    {.title = u"Pour the slab"_s},
                    {.title = u"Frame the walls"_s},
                    {.title = u"Vent the kiln"_s},
                    {.title = u"Measure the site"_s, .column = done},
                    {.title = u"Draw the plan"_s, .column = done},
                },
        },
        {
            .name = u"Tide Clock"_s,
            .categoryName = u"Electronics"_s,
            .stage = Stage::planning,
            .detail = u"Wall clock that reads the tide tables instead of the hour. Local station, no network after "
                      u"setup."_s,
            .tasks =
                {
                    {.title = u"Pick the display: e-ink or VFD"_s,
                     .priority = Priority::high,
                     .kind = NextKind::decide},
                    {.title = u"Cut the face"_s},
                    {.title = u"Write the tide math"_s},
                    {.title = u"Find a local station feed"_s, .column = done},
                    {.title = u"Order the movement"_s, .column = done},
                    {.title = u"Sketch the dial"_s, .column = done},
                },
        },
        {
            .name = u"Tavrin"_s,
            .categoryName = u"Software"_s,
            .stage = Stage::building,
            .detail = u"Linux app that keeps my projects and my repos in one place, so the next action is never "
                      u"buried."_s,
            .tasks =
                {
                    {.title = u"Ship the board view"_s, .column = doing, .priority = Priority::high, .dueInDays = -2},
                    {.title = u"Project detail screen"_s, .priority = Priority::high, .dueInDays = 7},
                    {.title = u"Light mode pass"_s},
                    {.title = u"Repo sync"_s, .priority = Priority::low},
                    {.title = u"Pick the columns"_s, .column = done},
                    {.title = u"Category colors"_s, .column = done},
                    {.title = u"List view"_s, .column = done},
                    {.title = u"Drag to move stage"_s, .column = done},
                },
        },
        {
            .name = u"Copper Bowl Set"_s,
            .categoryName = u"Metalwork"_s,
            .stage = Stage::building,
            .detail = u"Set of six raised copper bowls, nesting, hammered finish, tin-lined interiors."_s,
            .tasks =
                {
                    {.title = u"Raise bowls 3 and 4"_s, .column = doing},
                    {.title = u"Tin the interiors"_s, .priority = Priority::low},
                    {.title = u"Cut the blanks"_s, .column = done},
                    {.title = u"Anneal the stock"_s, .column = done},
                    {.title = u"Raise bowls 1 and 2"_s, .column = done},
                },
        },
        {
            .name = u"Basement Studio Wiring"_s,
            .categoryName = u"Electrical"_s,
            .stage = Stage::building,
            .detail = u"Dedicated circuits, better lighting, and a subpanel for the basement shop."_s,
            .tasks =
                {
                    {.title = u"Blocked: inspector reschedules Monday"_s,
                     .column = doing,
                     .priority = Priority::high,
                     .kind = NextKind::blocked,
                     .note = u"Rough-in is finished and waiting"_s,
                     .dueInDays = 3},
                    {.title = u"Hang the fixtures"_s},
                    {.title = u"Pull the subpanel circuit"_s, .column = done},
                    {.title = u"Run the shop receptacles"_s, .column = done},
                    {.title = u"Mount the subpanel"_s, .column = done},
                    {.title = u"Trench the conduit"_s, .column = done},
                },
        },
        {
            .name = u"Walnut Hall Bench"_s,
            .categoryName = u"Woodwork"_s,
            .stage = Stage::done,
            .closing = u"oiled and delivered"_s,
            .completedDaysAgo = 13,
        },
        {
            .name = u"Zine Issue 04"_s,
            .categoryName = u"Print"_s,
            .stage = Stage::done,
            .closing = u"150 copies out"_s,
            .completedDaysAgo = 36,
        },
        {
            .name = u"Shop Dust Sensor"_s,
            .categoryName = u"Electronics"_s,
            .stage = Stage::done,
            .closing = u"running in the shop"_s,
            .completedDaysAgo = 85,
        },
    };
    return list;
}

const QSet<QString>& demoProjectNames()
{
    static const QSet<QString> names = [] {
        QSet<QString> out;
        for (const ProjectSpec& spec : projects())
            out.insert(spec.name);
        return out;
    }();
    return names;
}

} // namespace SeedData
