#include "codeview/agent_pane_rules.h"

using namespace Qt::StringLiterals;

AgentPaneRules AgentPaneRules::of(const Inputs& inputs)
{
    AgentPaneRules rules;
    rules.currentAgent = inputs.sessionAgent.value_or(inputs.storedAgent);
    const bool claude = rules.currentAgent == CodingAgent::claude;
    rules.showsChat = inputs.prefersChat && claude;
    if (claude && inputs.onDefaultBranch)
        rules.handOffBranch = inputs.defaultBranch;
    rules.showsCodexHandOff = inputs.onDefaultBranch && !claude && !inputs.running;
    rules.main = rules.showsCodexHandOff ? Main::handOffChooser : rules.showsChat ? Main::chat : Main::terminal;
    rules.chooserBranch = inputs.defaultBranch.value_or(u"main"_s);
    return rules;
}
