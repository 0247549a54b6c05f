#pragma once

#include "forge/commit_pipeline.h"
#include "gate/gate_side_section.h"
#include "screenkit/address_opener.h"

class PipelineList;

// CHECKS: the head commit's deployments and checks, each opening its page.
class ChecksSection : public GateSideSection {
    Q_OBJECT
public:
    ChecksSection(GateViewState& state, GateSideActions& actions, AddressOpener opener, QWidget* parent = nullptr);

    PipelineList* list() const { return m_list; }

protected:
    void refresh() override;

private:
    AddressOpener m_opener;
    std::optional<CommitPipeline> m_pipeline;
    PipelineList* m_list = nullptr;
};
