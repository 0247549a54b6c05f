#include "project/description_saver.h"

#include "model/bench_save.h"
#include "model/project.h"
#include "model/project_lookup.h"

DescriptionSaver::DescriptionSaver(ModelContext& context, QUuid projectID, QObject* parent)
    : QObject(parent), m_context(context), m_projectID(projectID)
{}

DescriptionSaver::~DescriptionSaver()
{
    flush();
}

void DescriptionSaver::edit(const QString& text)
{
    m_pending = text;
    m_wait.touch({quietPeriod}, [this] { flush(); });
}

void DescriptionSaver::flush()
{
    m_wait.cancel();
    if (!m_pending)
        return;
    const QString text = *std::exchange(m_pending, std::nullopt);
    Project* project = fetchProject(m_projectID, m_context);
    if (!project || project->detail() == text)
        return;
    project->setDetail(text);
    // A failed save is reported by the store-health record; the text stays in
    // the model for the next save.
    (void)saveBench(m_context);
}

#include "moc_description_saver.cpp"
