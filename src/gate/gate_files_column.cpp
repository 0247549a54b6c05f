/*
 * Keeps a list of row widgets in step with the files of the view state. Each change signal runs
 * refresh, which derives a state per file, replaces the rows whose state differs and drops the
 * surplus at the end. Index i stands for the same file in the state, in m_rows and in the layout,
 * and the click handlers rely on that. When the selection has moved, refresh ends by gliding to
 * its row.
 */
#include "gate/gate_files_column.h"

#include "gate/gate_view_state.h"
#include "gate/retire_widget.h"
#include "model/review_record.h"
#include "ui/gs_font.h"
#include "ui/look_scope.h"
#include "ui/quiet_scroll.h"
#include "ui/scroll_glide.h"
#include "ui/styled_label.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr std::chrono::milliseconds filesGlide{180};
} // namespace

// m_shownSelection starts at the current selection, so the first refresh fills the list without
// scrolling it.
GateFilesColumn::GateFilesColumn(GateViewState& state, QWidget* parent)
    : KitWidget(parent), m_state(state), m_shownSelection(state.selection())
{
    setObjectName(u"gateFilesColumn"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* head = new QHBoxLayout;
    head->setContentsMargins(16, 14, 16, 10);
    head->setSpacing(8);
    head->addWidget(new StyledLabel(u"FILES"_s, GSFont::columnHeadSmall, StyledLabel::role(&Palette::ink), this));
    m_count = new StyledLabel(QString(), GSFont::mono, StyledLabel::role(&Palette::dim), this);
    m_count->setObjectName(u"gateFilesCount"_s);
    head->addWidget(m_count);
    head->addStretch(1);
    column->addLayout(head);

    m_scroll = new QuietScroll(this);
    m_scroll->setObjectName(u"gateFilesList"_s);
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(12, 0, 12, 12);
    m_listLayout->setSpacing(6);
    // The stretch stays last, as rows are inserted above it, and keeps a short list at the top.
    m_listLayout->addStretch(1);
    m_scroll->setContent(m_list);
    column->addWidget(m_scroll, 1);

    connect(&m_state, &GateViewState::changed, this, &GateFilesColumn::refresh);
    refresh();
}

QString GateFilesColumn::countText() const
{
    return m_count->text();
}

QList<FileRow::State> GateFilesColumn::rowStates() const
{
    const ReviewRecord* record = m_state.record();
    const std::optional<QStringList> prior = record ? record->priorReadFileIDs() : std::nullopt;
    const std::optional<QString> carried = record ? record->carriedFromOid() : std::nullopt;
    QList<FileRow::State> states;
    const QList<GateFile>& files = m_state.files();
    for (int i = 0; i < files.size(); ++i) {
        const GateFile& file = files[i];
        // Without a record nothing was read before. A key that does not name content is never
        // counted as read before, even if the prior reads contain it. priorHead is the same for
        // all rows, whether read or not.
        states.append(FileRow::State{
            .file = file,
            .isRead = m_state.isRead(file),
            .wasReadBefore = file.namesContent && prior && prior->contains(file.id),
            .priorHead = carried ? std::optional(carried->left(7)) : std::nullopt,
            .isActive = i == m_state.selection(),
        });
    }
    return states;
}

void GateFilesColumn::refresh()
{
    const ReviewRecord* record = m_state.record();
    // The stored reads as they are, whether or not each still names a listed file.
    m_count->setText(u"%1 of %2"_s.arg(record ? record->readFileIDs().size() : 0).arg(m_state.files().size()));

    // Only rows whose state changed are made again, so a move of the
    // selection through a long list replaces two rows.
    const QList<FileRow::State> states = rowStates();
    for (int i = 0; i < states.size(); ++i) {
        if (i < m_rows.size() && m_rows[i]->state() == states[i])
            continue;
        auto* row = new FileRow(states[i], m_list);
        // The handler keeps the index, not the file. A row is kept only while the file at its
        // index is equal, so the index stays right when files are added or reordered.
        connect(row, &KitButton::clicked, this, [this, i] { m_state.selectFile(i); });
        if (i < m_rows.size()) {
            retireWidget(m_rows[i]);
            m_rows[i] = row;
        } else {
            m_rows.append(row);
        }
        m_listLayout->insertWidget(i, row);
        row->show();
    }
    // takeLast removes the pointer from m_rows in the same step, so the list holds no retired row.
    while (m_rows.size() > states.size())
        retireWidget(m_rows.takeLast());

    // Only a moved selection scrolls. A refresh for another reason, such as a file being marked
    // read, leaves the list where the user put it.
    if (m_state.selection() != m_shownSelection) {
        m_shownSelection = m_state.selection();
        scrollToSelection();
    }
}

// A row centred at y = 500 in a viewport 300 high gives 500 - 150 = 350, held between 0 and the
// scroll bar's maximum, so rows near either end do not reach the middle. An index without a row
// gives the current position, which means no movement.
int GateFilesColumn::centredOffset(int index) const
{
    const FileRow* row = m_rows.value(index);
    if (!row)
        return m_scroll->verticalScrollBar()->value();
    const int centre = row->geometry().center().y() - m_scroll->viewport()->height() / 2;
    return std::clamp(centre, 0, m_scroll->verticalScrollBar()->maximum());
}

void GateFilesColumn::scrollToSelection()
{
    // A selection outside the rows, as in an empty list, has nothing to glide to.
    if (m_state.selection() < 0 || m_state.selection() >= m_rows.size())
        return;
    // The new row's place is known once the list is laid out again.
    m_list->layout()->activate();
    ScrollGlide::to(*m_scroll->verticalScrollBar(), centredOffset(m_state.selection()), filesGlide,
                    LookScope::of(this).motion);
}

#include "moc_gate_files_column.cpp"
