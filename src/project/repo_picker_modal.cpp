/*
 * Builds the connect modal's widgets once and from then on fills them from RepoPickerState. Tabs,
 * buttons and rows call the state, the state sends changed, and showState copies phase, provider,
 * pick and footer back into the widgets. The loading, failed and list areas share one column, and
 * the phase decides which one of them shows. Rows are thrown away and built anew on each refresh,
 * so no caller should hold on to one.
 */
#include "project/repo_picker_modal.h"

#include "model/project.h"
#include "platform/store/model_context.h"
#include "project/provider_tabs.h"
#include "project/repo_row.h"
#include "ui/accent_button.h"
#include "ui/look_scope.h"
#include "ui/modal_frame.h"
#include "ui/note_box.h"
#include "ui/quiet_button.h"
#include "ui/quiet_scroll.h"
#include "ui/styled_label.h"

#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int loadingHeight = 120;
constexpr int listHeight = 260;

} // namespace

// The close callback uses m_state, a member that is built after the ModalShell base, so it must
// not run while the base is still being constructed.
RepoPickerModal::RepoPickerModal(AppState& appState, ModelContext& context, QUuid projectID,
                                 RepoPickerState::Sources sources, QWidget* parent)
    : ModalShell(
          QString(), modalWidth, [this] { m_state.close(); }, parent),
      m_state(appState, context, projectID, std::move(sources))
{
    setObjectName(QStringLiteral("repoPickerModal"));
    const Project* project = m_state.project();
    const QString name = project ? project->name() : QString();
    // The base got an empty title because the name is reached through m_state, which did not exist
    // yet. A project that is gone leaves the name empty.
    setTitle(name);

    const ModalFrame frame = ModalFrame::build(
        *this, QStringLiteral("Connect a repository"),
        QStringLiteral("Pick the repo that backs ") + name +
            QStringLiteral(". Its open issues arrive as tasks and it joins the dependency scan. Nothing is written to "
                           "the repo until you open or merge a change yourself."),
        QStringLiteral("Connect"));
    QVBoxLayout* column = frame.column;

    m_tabs = new ProviderTabs;
    connect(m_tabs, &ProviderTabs::chosen, &m_state, &RepoPickerState::choose);
    column->addWidget(m_tabs, 0, Qt::AlignLeft);

    m_loadingText = new StyledLabel(QStringLiteral("Reading your repositories…"), ModalFrame::smallStyle,
                                    StyledLabel::role(&Palette::dim));
    m_loading = new QWidget;
    m_loading->setObjectName(QStringLiteral("repoListLoading"));
    m_loading->setFixedHeight(loadingHeight);
    auto* loading = new QVBoxLayout(m_loading);
    loading->setContentsMargins(0, 0, 0, 0);
    loading->addWidget(m_loadingText, 0, Qt::AlignTop | Qt::AlignLeft);
    column->addWidget(m_loading);

    m_failedText = new StyledLabel(QString(), ModalFrame::smallStyle, StyledLabel::role(&Palette::ink2));
    m_failedText->setWrapping(0);
    m_failed = noteBox(m_failedText);
    m_failed->setObjectName(QStringLiteral("repoListFailed"));
    column->addWidget(m_failed);

    m_list = new QuietScroll;
    m_list->setObjectName(QStringLiteral("repoList"));
    m_list->setThumbWidth(2.4);
    m_list->setFixedHeight(listHeight);
    auto* rows = new QWidget;
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(6);
    // The stretch pushes the rows to the top and must stay the last item: fillRows stops clearing
    // in front of it and inserts new rows before it.
    m_rows->addStretch(1);
    m_list->setContent(rows);
    column->addWidget(m_list);

    m_footer = frame.note;
    m_footer->setObjectName(QStringLiteral("repoPickerFooter"));
    m_disconnect = new QuietButton(QStringLiteral("Disconnect"), ModalFrame::smallStyle, look().palette.danger);
    m_disconnect->setObjectName(QStringLiteral("repoDisconnect"));
    m_disconnect->setToolTip(
        QStringLiteral("Also takes it out of Tavrin: its dependency card, verdicts and scan entry go"));
    connect(m_disconnect, &KitButton::clicked, &m_state, &RepoPickerState::disconnectRepository);
    footer()->insertWidget(1, m_disconnect);
    frame.cancel->setObjectName(QStringLiteral("repoCancel"));
    connect(frame.cancel, &KitButton::clicked, &m_state, &RepoPickerState::close);
    m_connect = frame.accent;
    m_connect->setObjectName(QStringLiteral("repoConnect"));
    connect(m_connect, &KitButton::clicked, &m_state, &RepoPickerState::connectSelected);

    connect(&m_state, &RepoPickerState::changed, this, &RepoPickerModal::showState);
    // Another window may connect a listed repository meanwhile.
    connect(&context, &ModelContext::changed, this, &RepoPickerModal::showState);
    // Every widget that showState touches has to exist by now. The phase is still Loading, so the
    // modal opens with the loading line.
    showState();
    // Reading the sign-in may wait on the keychain with the event loop
    // running; the window that is making this modal is not to be redrawn
    // from inside that, so the read starts at the next turn.
    QTimer::singleShot(0, &m_state, &RepoPickerState::begin);
}

QString RepoPickerModal::listText() const
{
    // isHidden tells what setVisible last asked for, so the answer holds even before the modal is
    // on screen, when isVisible would be false for each area.
    if (!m_loading->isHidden())
        return m_loadingText->text();
    if (!m_failed->isHidden())
        return m_failedText->text();
    return {};
}

QString RepoPickerModal::footerText() const
{
    return m_footer->text();
}

QList<RepoRow*> RepoPickerModal::rows() const
{
    QList<RepoRow*> shown;
    // The closing stretch has no widget, so the cast gives null and skips it. Old rows that wait
    // for deletion have already left the layout and are not listed.
    for (int i = 0; i < m_rows->count(); ++i)
        if (auto* row = qobject_cast<RepoRow*>(m_rows->itemAt(i)->widget()))
            shown.append(row);
    return shown;
}

bool RepoPickerModal::event(QEvent* event)
{
    // A new look refills the modal from the state; the event still goes on to the base, which may
    // need it too.
    if (event->type() == LookScope::changeEventType())
        showState();
    return ModalShell::event(event);
}

void RepoPickerModal::showState()
{
    const RepoPickerState::Phase& phase = m_state.phase();
    const auto* failed = std::get_if<RepoPickerState::Failed>(&phase);
    const auto* loaded = std::get_if<RepoPickerState::Loaded>(&phase);
    m_loading->setVisible(std::holds_alternative<RepoPickerState::Loading>(phase));
    m_failed->setVisible(failed != nullptr);
    if (failed)
        m_failedText->setText(failed->message);
    m_list->setVisible(loaded != nullptr);
    // Without a loaded list the rows are cleared, so those of the tab before do not linger in the
    // hidden list.
    fillRows(loaded ? loaded->repositories : QList<RepositorySummary>{});
    m_tabs->setFront(m_state.provider());

    m_footer->setText(m_state.footerNote());
    // footerNote puts a placement problem before its other texts, so the danger colour and the
    // problem's words come and go together.
    m_footer->setColour(StyledLabel::role(m_state.placementProblem() ? &Palette::danger : &Palette::dim));
    m_disconnect->setVisible(m_state.hasRemote());
    // During a placement Disconnect stays in view but is off, and canConnect is false as well, so
    // neither button can start a second request.
    m_disconnect->setEnabled(!m_state.isPlacing());
    m_connect->setEnabled(m_state.canConnect());
}

void RepoPickerModal::fillRows(const QList<RepositorySummary>& repositories)
{
    // Rows are refilled from the state's change signal, which a row's own
    // click sends: the old rows go once that click is over.
    while (m_rows->count() > 1) {
        // takeAt hands over the layout item, which is deleted here, while the widget waits for
        // deleteLater. With three rows the count goes 4, 3, 2, 1 and the loop ends before the
        // stretch, so widget() is not null here.
        QLayoutItem* item = m_rows->takeAt(0);
        // Hidden right away, or the old row would stay on screen beside the new ones until the
        // event loop deletes it.
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    // Fetched once for the whole refill and handed to takenBy, which would otherwise need the
    // other projects again for each row.
    const BenchByRepo others = m_state.others();
    // Without a pick this is empty, and an empty optional equals no repository's id, so no row is
    // drawn as selected.
    const std::optional<QString> selected = m_state.selected() ? std::optional(m_state.selected()->id) : std::nullopt;
    for (const RepositorySummary& repository : repositories) {
        auto* row = new RepoRow(repository, {.isSelected = selected == repository.id,
                                             .isCurrent = m_state.isCurrent(repository),
                                             .takenBy = m_state.takenBy(repository, others)});
        // The summary is copied into the handler because the list it comes from is replaced by the
        // next read.
        connect(row, &KitButton::clicked, &m_state, [this, repository] { m_state.select(repository); });
        // Inserting just before the stretch keeps the list's order: the first row goes to 0, the
        // second to 1.
        m_rows->insertWidget(m_rows->count() - 1, row);
    }
}

#include "moc_repo_picker_modal.cpp"
