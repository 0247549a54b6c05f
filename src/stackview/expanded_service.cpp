#include "stackview/expanded_service.h"

#include "account/tavrin_client.h"
#include "model/tavrin_project_ref.h"
#include "model/tavrin_service.h"
#include "platform/calendar.h"
#include "platform/name_order.h"
#include "platform/store/model_context.h"
#include "stack/backend_address.h"
#include "stackview/account_add.h"
#include "stackview/stack_box.h"
#include "status/service_def.h"
#include "status/service_indicator.h"
#include "time/time_keeper.h"
#include "ui/accent_button.h"
#include "ui/outline_button.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QPainter>
#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const GSFont serviceWordStyle = GSFont::figureSmall;

// The filled circle of a level of health.
class HealthDot : public KitWidget {
public:
    HealthDot(QColor colour, int diameter, QWidget* parent) : KitWidget(parent), m_colour(colour)
    {
        setFixedSize(diameter, diameter);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor m_colour;
};

QVBoxLayout* serviceColumn(QWidget* block, int spacing)
{
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

StyledLabel* serviceWrapped(const QString& text, const GSFont& font, StyledLabel::Colour colour, QWidget* parent)
{
    auto* label = new StyledLabel(text, font, std::move(colour), parent);
    label->setWrapping(0);
    return label;
}

} // namespace

ExpandedService::ExpandedService(AccountEnvironment environment, ModelContext& context,
                                 AddressOpener::Launch openLink, QUuid serviceID, std::optional<ServiceState> state,
                                 std::function<void()> onDismiss, QWidget* parent)
    : ModalShell(QString(), 620, onDismiss, parent), m_environment(environment), m_context(context),
      m_openLink(std::move(openLink)), m_serviceID(serviceID), m_state(std::move(state)),
      m_onDismiss(std::move(onDismiss)),
      m_writes(environment, ProjectListWrites::of(context)),
      m_column(new QWidget, QMargins(20, 20, 20, 20), 20)
{
    setObjectName(u"expandedService"_s);
    setContent(m_column.content());

    auto* stop = new OutlineButton(u"Stop watching"_s, GSFont::buttonSmall, 14, 8, 5);
    stop->setObjectName(u"stopWatching"_s);
    connect(stop, &KitButton::clicked, this, &ExpandedService::stopWatching);
    footer()->addWidget(stop);
    m_stop = stop;
    auto* page = new OutlineButton(u"Status page"_s, GSFont::buttonSmall, 14, 8, 5);
    page->setObjectName(u"statusPage"_s);
    connect(page, &KitButton::clicked, this, [this] {
        if (const auto shown = snapshot())
            if (const auto address = ServiceDef::forID(shown->serviceID).statusPage)
                this->openLink(*address);
    });
    footer()->addWidget(page);
    m_statusPage = page;
    footer()->addStretch(1);
    auto* done = new AccentButton(u"Done"_s, GSFont::buttonSmall, 16, 8, 5);
    done->setObjectName(u"expandedServiceDone"_s);
    connect(done, &KitButton::clicked, this, &ModalShell::dismiss);
    footer()->addWidget(done);

    connect(&m_context, &ModelContext::changed, this, &ExpandedService::rebuild);
    connect(&m_writes, &ProjectListWrites::stateChanged, this, &ExpandedService::rebuild);
    rebuild();
}

std::optional<ServiceSnapshot> ExpandedService::snapshot() const
{
    for (const TavrinService* service : m_context.fetch<TavrinService>().value_or(QList<TavrinService*>()))
        if (!service->isDeleted() && service->id() == m_serviceID)
            return ServiceSnapshot(*service);
    return std::nullopt;
}

QStringList ExpandedService::addableProjects() const
{
    const std::optional<ServiceSnapshot> shown = snapshot();
    QStringList names;
    for (const TavrinProjectRef* ref : m_context.fetch<TavrinProjectRef>().value_or(QList<TavrinProjectRef*>()))
        if (!ref->isDeleted() && !(shown && shown->projects.contains(ref->name())))
            names.append(ref->name());
    const NameOrder order;
    std::ranges::stable_sort(names, [&order](const QString& a, const QString& b) { return order(a, b); });
    return names;
}

QStringList ExpandedService::attachedInOrder(QStringList projects)
{
    std::ranges::stable_sort(projects, [](const QString& a, const QString& b) { return a < b; });
    return projects;
}

QString ExpandedService::indicatorWord(ServiceIndicator indicator)
{
    switch (indicator) {
    case ServiceIndicator::ok:
        return u"Operational"_s;
    case ServiceIndicator::minor:
        return u"Minor issue"_s;
    case ServiceIndicator::major:
        return u"Major outage"_s;
    case ServiceIndicator::critical:
        return u"Critical outage"_s;
    case ServiceIndicator::unknown:
        break;
    }
    return u"Unknown"_s;
}

QString ExpandedService::quietIncidentsLine(const std::optional<ServiceState>& state)
{
    if (state && state->indicator != ServiceIndicator::unknown)
        return u"Nothing open."_s;
    if (state && !state->detail.isEmpty())
        return state->detail;
    return u"Could not read the status page."_s;
}

std::optional<QString> ExpandedService::failure() const
{
    return m_stopFailure ? m_stopFailure : m_writes.failure();
}

void ExpandedService::rebuild()
{
    const std::optional<ServiceSnapshot> shown = snapshot();
    if (!shown) {
        // The platform left the caches: nothing is left to show.
        if (!std::exchange(m_dismissed, true))
            QTimer::singleShot(0, this, [this] { m_onDismiss(); });
        return;
    }
    const ServiceDef definition = ServiceDef::forID(shown->serviceID);
    setTitle(definition.name);
    m_statusPage->setVisible(definition.statusPage.has_value());
    m_stop->setEnabled(!m_writes.working() && !m_stopping);
    m_column.refill([this, &shown](QVBoxLayout* column) {
        QWidget* content = m_column.content();
        column->addWidget(statusHeader(content));
        column->addWidget(incidentsBlock(content));
        column->addWidget(projectsBlock(*shown, content));
        if (const std::optional<QString> failed = failure()) {
            auto* line = serviceWrapped(*failed, GSFont::small, StyledLabel::role(&Palette::danger), content);
            line->setObjectName(u"expandedServiceFailure"_s);
            column->addWidget(line);
        }
    });
}

QWidget* ExpandedService::statusHeader(QWidget* parent) const
{
    const ServiceIndicator indicator = m_state ? m_state->indicator : ServiceIndicator::unknown;
    auto* header = new QWidget(parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->setAlignment(Qt::AlignTop);
    auto* dot = new HealthDot(color(indicator), 14, header);
    row->addWidget(dot, 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(4);
    auto* word = new StyledLabel(indicatorWord(indicator), serviceWordStyle, StyledLabel::fixed(color(indicator)), header);
    word->setObjectName(u"serviceIndicator"_s);
    words->addWidget(word);
    if (m_state && !m_state->detail.isEmpty())
        words->addWidget(serviceWrapped(m_state->detail, GSFont::small, StyledLabel::role(&Palette::ink2), header));
    row->addLayout(words, 1);
    return header;
}

QWidget* ExpandedService::incidentsBlock(QWidget* parent) const
{
    auto* block = new QWidget(parent);
    block->setObjectName(u"serviceIncidents"_s);
    QVBoxLayout* column = serviceColumn(block, 10);
    column->addWidget(new StyledLabel(u"INCIDENTS"_s, GSFont::sectionLabel, StyledLabel::role(&Palette::dim), block));
    if (!m_state || m_state->incidents.isEmpty()) {
        auto* line = serviceWrapped(quietIncidentsLine(m_state), GSFont::small, StyledLabel::role(&Palette::dim), block);
        line->setObjectName(u"serviceIncidentsLine"_s);
        column->addWidget(line);
        return block;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const ServiceIncident& incident : m_state->incidents) {
        auto* card = new StackBox(StackBox::Direction::vertical, QMargins(12, 12, 12, 12), 8, block);
        card->setObjectName(u"incident:"_s + incident.id);
        card->setFill(StyledLabel::role(&Palette::sunk));
        card->items()->setSpacing(5);
        auto* top = new QHBoxLayout;
        top->setSpacing(8);
        top->addWidget(new HealthDot(color(incident.impact), 8, card));
        top->addWidget(serviceWrapped(incident.name, GSFont::body, StyledLabel::role(&Palette::ink), card), 1);
        top->addSpacing(6);
        top->addWidget(new StyledLabel(incident.status.toUpper(), GSFont::label, StyledLabel::role(&Palette::dim), card));
        card->items()->addLayout(top);
        if (incident.startedAt)
            card->items()->addWidget(new StyledLabel(
                u"started "_s + TimeKeeper::dayLabel(*incident.startedAt, now, Calendar::current()).toLower(),
                GSFont::label, StyledLabel::role(&Palette::dim), card));
        if (!incident.latestUpdate.isEmpty())
            card->items()->addWidget(
                serviceWrapped(incident.latestUpdate, GSFont::small, StyledLabel::role(&Palette::ink2), card));
        if (incident.url) {
            auto* open = new QuietButton(u"open"_s, GSFont::small, std::nullopt, card);
            open->setObjectName(u"incidentOpen:"_s + incident.id);
            connect(open, &KitButton::clicked, this, [this, url = *incident.url] { openLink(url); });
            card->items()->addWidget(open, 0, Qt::AlignLeft);
        }
        column->addWidget(card);
    }
    return block;
}

QWidget* ExpandedService::projectsBlock(const ServiceSnapshot& shown, QWidget* parent)
{
    auto* block = new QWidget(parent);
    block->setObjectName(u"serviceProjects"_s);
    QVBoxLayout* column = serviceColumn(block, 10);
    auto* header = new QHBoxLayout;
    header->addWidget(new StyledLabel(u"PROJECTS"_s, GSFont::sectionLabel, StyledLabel::role(&Palette::dim), block));
    header->addStretch(1);
    const QStringList addable = addableProjects();
    if (!addable.isEmpty()) {
        auto* toggle = new QuietButton(m_addingProject ? u"Cancel"_s : u"+ add project"_s, GSFont::small,
                                       std::nullopt, block);
        toggle->setObjectName(u"addProjectToggle"_s);
        connect(toggle, &KitButton::clicked, this, &ExpandedService::toggleAdding);
        header->addWidget(toggle);
    }
    column->addLayout(header);
    if (m_addingProject && !addable.isEmpty()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* picker = new QComboBox(block);
        picker->setObjectName(u"addProjectPicker"_s);
        picker->setAccessibleName(u"Project to add"_s);
        picker->addItems(addable);
        picker->setCurrentIndex(std::max(0, int(addable.indexOf(m_chosenProject))));
        connect(picker, &QComboBox::activated, this, [this, picker](int index) { choose(picker->itemText(index)); });
        row->addWidget(picker, 1);
        auto* add = new AccentButton(u"Add"_s, GSFont::buttonSmall, 14, 6, 5, block);
        add->setObjectName(u"addProjectButton"_s);
        add->setEnabled(!m_chosenProject.isEmpty());
        connect(add, &KitButton::clicked, this, &ExpandedService::attachChosen);
        row->addWidget(add);
        column->addLayout(row);
    }
    if (shown.projects.isEmpty())
        column->addWidget(new StyledLabel(u"Attached to nothing. Watched all the same."_s, GSFont::small,
                                          StyledLabel::role(&Palette::dim), block));
    QStringList seen;
    for (const QString& name : attachedInOrder(shown.projects)) {
        if (seen.contains(name))
            continue;
        seen.append(name);
        auto* row = new StackBox(StackBox::Direction::horizontal, QMargins(10, 10, 10, 10), 8, block);
        row->setObjectName(u"serviceProject:"_s + name);
        row->setFill(StyledLabel::role(&Palette::sunk));
        row->items()->setSpacing(10);
        auto* open = new QuietButton(name, GSFont::body, look().palette.ink, row);
        open->setObjectName(u"serviceProjectOpen:"_s + name);
        open->setToolTip(name + u" in Projects"_s);
        connect(open, &KitButton::clicked, this, [this, name] { m_environment.actions.focus(name, std::nullopt); });
        row->items()->addWidget(open);
        row->items()->addStretch(1);
        auto* remove = new QuietButton(m_confirmingRemoval == name ? u"sure?"_s : u"remove"_s, GSFont::small,
                                       look().palette.danger, row);
        remove->setObjectName(u"serviceProjectRemove:"_s + name);
        remove->setAccessibleName(u"Take "_s + name + u" off"_s);
        connect(remove, &KitButton::clicked, this, [this, name] { removeTapped(name); });
        row->items()->addWidget(remove);
        column->addWidget(row);
    }
    return block;
}

void ExpandedService::openLink(const QString& address) const
{
    // Only web pages: a status feed's text never opens a file or a program.
    if (const std::optional<QUrl> url = openableAddress(address))
        m_openLink(*url);
}

void ExpandedService::toggleAdding()
{
    m_addingProject = !m_addingProject;
    const QStringList addable = addableProjects();
    m_chosenProject = addable.isEmpty() ? QString() : addable.first();
    rebuild();
}

void ExpandedService::choose(const QString& project)
{
    m_chosenProject = project;
    rebuild();
}

void ExpandedService::attachChosen()
{
    if (m_chosenProject.isEmpty() || m_stopping)
        return;
    m_stopFailure.reset();
    m_writes.request({ProjectListWrites::Table::services, m_serviceID, m_chosenProject,
                      ProjectListWrites::Change::attach, [this] {
                          m_addingProject = false;
                          rebuild();
                      }});
}

void ExpandedService::removeTapped(const QString& project)
{
    if (m_confirmingRemoval != project) {
        m_confirmingRemoval = project;
        rebuild();
        return;
    }
    if (m_stopping)
        return;
    m_stopFailure.reset();
    m_writes.request({ProjectListWrites::Table::services, m_serviceID, project, ProjectListWrites::Change::detach,
                      [this, project] {
                          if (m_confirmingRemoval == project)
                              m_confirmingRemoval.reset();
                          rebuild();
                      }});
}

void ExpandedService::stopWatching()
{
    if (m_stopping || m_writes.working())
        return;
    m_stopFailure.reset();
    if (!m_environment.auth || !m_environment.transport) {
        m_stopFailure = AccountAdd::signInFirst;
        rebuild();
        return;
    }
    m_stopping = true;
    rebuild();
    TavrinClient(*m_environment.auth, *m_environment.transport)
        .deleteService(m_serviceID, this, [self = QPointer(this)](std::expected<void, SupabaseError> removed) {
            if (!self)
                return;
            self->m_stopping = false;
            if (!removed) {
                self->m_stopFailure = self->m_environment.problem(removed.error());
                self->rebuild();
                return;
            }
            // The closing may end this view: what comes after it is copied.
            const std::function<void()> refresh = self->m_environment.actions.refresh;
            self->m_dismissed = true;
            self->m_onDismiss();
            refresh();
        });
}

#include "moc_expanded_service.cpp"
