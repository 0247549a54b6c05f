/*
 * Returns a closure that holds references to the shared objects, so these must outlive every later
 * call that builds a board.
 */
#include "tasks/task_board_maker.h"

#include "tasks/task_board.h"

std::function<QWidget*(Project& project, QWidget* parent)> taskBoardMaker(AppState& state, ModelContext& context,
                                                                          TimeKeeper& clock)
{
    return [&state, &context, &clock](Project& project, QWidget* parent) {
        return new TaskBoard(state, context, clock, project, parent);
    };
}
