#include "gate/gate_side_panels.h"

#include "gate/checklist_section.h"
#include "gate/checks_section.h"
#include "gate/commits_section.h"
#include "gate/cooling_section.h"
#include "gate/dependency_brief.h"
#include "gate/description_section.h"
#include "gate/gate_side_actions.h"
#include "gate/gate_view.h"
#include "gate/gate_view_state.h"
#include "gate/merge_bar.h"
#include "gate/notes_section.h"
#include "gate/read_section.h"

void installGateSidePanels(GateView& view, GateViewState& state, const AddressOpener& opener)
{
    auto* actions = new GateSideActions(state);
    using Section = GateView::Section;
    view.setSection(Section::read, new ReadSection(state, *actions));
    view.setSection(Section::notes, new NotesSection(state, *actions));
    view.setSection(Section::checklist, new ChecklistSection(state, *actions));
    view.setSection(Section::dependencyBrief, new DependencyBrief(state, *actions));
    view.setSection(Section::checks, new ChecksSection(state, *actions, opener));
    view.setSection(Section::commits, new CommitsSection(state, *actions));
    view.setSection(Section::description, new DescriptionSection(state, *actions, opener));
    view.setSection(Section::cooling, new CoolingSection(state, *actions));
    view.setBottomBlock(new MergeBar(state, *actions));
}
