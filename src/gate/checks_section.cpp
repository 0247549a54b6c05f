/*
 * Shows the state's pipeline as one list widget, which is replaced as a whole when the pipeline
 * changes. Addresses clicked in it go to the opener kept by this section.
 */
#include "gate/checks_section.h"

#include "gate/gate_view_state.h"
#include "gate/retire_widget.h"
#include "screenkit/pipeline_list.h"
#include "ui/styled_label.h"

#include <QBoxLayout>

using namespace Qt::StringLiterals;

ChecksSection::ChecksSection(GateViewState& state, GateSideActions& actions, AddressOpener opener, QWidget* parent)
    : GateSideSection(state, actions, parent), m_opener(std::move(opener))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new StyledLabel(u"CHECKS"_s, GSFont::label, StyledLabel::role(&Palette::dim), this));
    // The column must be installed before this call, as refresh() adds the list through layout().
    refresh();
}

void ChecksSection::refresh()
{
    // The screen shows this section only with a pipeline.
    const std::optional<CommitPipeline>& pipeline = m_state.pipeline();
    // An equal pipeline keeps the present widget. A missing one also leaves the last list in
    // place.
    if (!pipeline || (m_list && pipeline == m_pipeline))
        return;
    m_pipeline = pipeline;
    retireWidget(m_list);
    m_list = new PipelineList(
        *pipeline, [this](const QUrl& url) { m_opener.open(url); }, this);
    layout()->addWidget(m_list);
}

#include "moc_checks_section.cpp"
