#include "timescreens/time_log_view.h"

#include "model/project.h"
#include "model/time_entry.h"
#include "platform/store/model_context.h"
#include "time/log_range.h"
#include "time/time_keeper.h"
#include "time/time_log.h"
#include "timescreens/note_chooser.h"
#include "timescreens/time_entry_sheet_view.h"
#include "timescreens/time_export_dialog.h"
#include "timescreens/time_log_row.h"
#include "ui/accent_button.h"
#include "ui/card_chain.h"
#include "ui/hairline.h"
#include "ui/kit_button.h"
#include "ui/kit_painting.h"
#include "ui/look_scope.h"
#include "ui/outline_button.h"
#include "ui/palette_ground.h"
#include "ui/quiet_scroll.h"
#include "ui/styled_label.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

const GSFont logTitleStyle = GSFont::sectionLabel;
const GSFont logTotalStyle = GSFont::figure;
const GSFont logRangeStyle = GSFont::segmentLabel;
const GSFont logCountStyle = GSFont::small;
const GSFont logButtonStyle = GSFont::buttonSmall;
const GSFont logEmptyStyle = GSFont::bodyCompact;
const GSFont logFilterStyle = GSFont::small;
constexpr int logFilterWidth = 190;

constexpr int rowsPerBatch = 60;

// A range button: its label in capitals, ink on a card ground while its range
// is the one shown.
class RangeButton : public KitButton {
public:
    RangeButton(LogRange range, LogRange shown, QWidget* parent)
        : KitButton(parent), m_label(logRangeLabel(range).toUpper()), m_current(range == shown)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QSizeF text = KitPainting::textSize(m_label, styled(logRangeStyle).font());
        return {int(std::ceil(text.width())) + 18, int(std::ceil(text.height())) + 10};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Palette& palette = look().palette;
        if (m_current)
            KitPainting::fillRounded(painter, rect(), 4, palette.card);
        KitPainting::drawText(painter, QRectF(rect()).adjusted(9, 0, -9, 0), m_label, styled(logRangeStyle).font(),
                              m_current ? palette.ink : palette.dim);
    }

private:
    QString m_label;
    bool m_current;
};

void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Gone from sight at once; deleted once the events in flight are done.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace

struct TimeLogView::Pending {
    QList<TimeLog::Day> days;
    qsizetype day = 0;
    qsizetype entry = 0;
};

TimeLogView::TimeLogView(TimeKeeper& clock, QWidget* parent)
    : KitWidget(parent), m_clock(clock), m_log(std::make_unique<TimeLog>(clock))
{
    setObjectName(QStringLiteral("timeLog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(20, 36, 20, 16);
    headerColumn->setSpacing(14);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(new StyledLabel(QStringLiteral("TIME"), logTitleStyle, StyledLabel::role(&Palette::dim)), 0,
                        Qt::AlignBottom);
    titleRow->addStretch(1);
    m_total = new StyledLabel(QString(), logTotalStyle, StyledLabel::role(&Palette::ink));
    m_total->setObjectName(QStringLiteral("timeLogTotal"));
    titleRow->addWidget(m_total, 0, Qt::AlignBottom);
    headerColumn->addLayout(titleRow);

    auto* rangeRow = new QHBoxLayout;
    rangeRow->setSpacing(2);
    m_ranges = new QWidget(header);
    auto* rangeLayout = new QHBoxLayout(m_ranges);
    rangeLayout->setContentsMargins(0, 0, 0, 0);
    rangeLayout->setSpacing(2);
    rangeRow->addWidget(m_ranges);
    rangeRow->addStretch(1);
    rangeRow->addSpacing(12);
    m_filter = new QComboBox(header);
    m_filter->setObjectName(QStringLiteral("timeLogFilter"));
    connect(m_filter, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_filter->itemData(index);
        m_log->setFilter(id.isValid() ? std::optional(id.toUuid()) : std::nullopt);
    });
    rangeRow->addWidget(m_filter);
    headerColumn->addLayout(rangeRow);

    auto* actionRow = new QHBoxLayout;
    actionRow->setSpacing(10);
    auto* add = new AccentButton(QStringLiteral("Add entry"), logButtonStyle, 14, 7, 5, header);
    add->setObjectName(QStringLiteral("timeLogAdd"));
    connect(add, &KitButton::clicked, m_log.get(), &TimeLog::openAdd);
    actionRow->addWidget(add);
    auto* exportButton =
        new OutlineButton(QStringLiteral("Export CSV"), logButtonStyle, 14, 7, 5, std::nullopt, header);
    exportButton->setObjectName(QStringLiteral("timeLogExport"));
    connect(exportButton, &KitButton::clicked, this, [this] {
        const QString text = m_log->exportText();
        TimeExportDialog::save(this, text,
                               m_log->exportName(m_clock.context().fetch<Project>().value_or(QList<Project*>{})));
    });
    actionRow->addWidget(exportButton);
    actionRow->addStretch(1);
    headerColumn->addLayout(actionRow);
    column->addWidget(header);
    column->addWidget(new Hairline(Qt::Horizontal, this));

    m_selectionBar = new PaletteGround(&Palette::sunk, 0, this);
    m_selectionBar->setObjectName(QStringLiteral("timeLogSelection"));
    new QHBoxLayout(m_selectionBar);
    m_selectionBar->layout()->setContentsMargins(20, 10, 20, 10);
    column->addWidget(m_selectionBar);
    m_selectionRule = new Hairline(Qt::Horizontal, this);
    column->addWidget(m_selectionRule);

    m_scroll = new QuietScroll(this);
    // The rows take the keyboard; the list around them is no stop of its own.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setThumbWidth(2.4);
    m_listContent = new QWidget;
    m_listLayout = new QVBoxLayout(m_listContent);
    m_listLayout->setContentsMargins(0, 0, 0, 20);
    m_listLayout->setSpacing(0);
    m_scroll->setContent(m_listContent);
    column->addWidget(m_scroll, 1);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value > m_scroll->verticalScrollBar()->maximum() - 400)
            addRows();
    });
    // With no entries the note stands where the first row would, and the room
    // below it stays empty rather than pushing the header apart.
    m_emptyState = new QWidget(this);
    auto* emptyColumn = new QVBoxLayout(m_emptyState);
    emptyColumn->setContentsMargins(20, 24, 20, 0);
    m_empty = new StyledLabel(QString(), logEmptyStyle, StyledLabel::role(&Palette::dim), m_emptyState);
    m_empty->setObjectName(QStringLiteral("timeLogEmpty"));
    emptyColumn->addWidget(m_empty);
    emptyColumn->addStretch(1);
    column->addWidget(m_emptyState, 1);

    connect(m_log.get(), &TimeLog::changed, this, &TimeLogView::requestRebuild);
    connect(&clock, &TimeKeeper::revisionChanged, this, &TimeLogView::requestRebuild);
    connect(&clock, &TimeKeeper::nowChanged, this, &TimeLogView::followNow);
}

TimeLogView::~TimeLogView() = default;

QSize TimeLogView::minimumSizeHint() const
{
    return KitWidget::minimumSizeHint().expandedTo(QSize(620, 440));
}

bool TimeLogView::event(QEvent* event)
{
    // The filter is a standard control: it takes the text scale from here.
    if (event->type() == LookScope::changeEventType() || event->type() == QEvent::Polish) {
        m_filter->setFont(styled(logFilterStyle).font());
        m_filter->setMaximumWidth(int(logFilterWidth * look().textScale));
    }
    return KitWidget::event(event);
}

void TimeLogView::showEvent(QShowEvent* event)
{
    KitWidget::showEvent(event);
    m_clock.setNow(m_clock.currentDate());
    if (m_stale)
        rebuild();
}

void TimeLogView::requestRebuild()
{
    if (isVisible())
        rebuild();
    else
        m_stale = true;
}

void TimeLogView::followNow()
{
    if (m_stale)
        return;
    if (!isVisible() || m_log->interval() != m_shownInterval) {
        requestRebuild();
        return;
    }
    m_total->setText(TimeKeeper::formatClock(m_log->total(m_shown)));
    m_listContent->update();
    for (QWidget* child : m_listContent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->update();
}

void TimeLogView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), look().palette.bg);
}

void TimeLogView::rebuild()
{
    m_stale = false;
    m_shownInterval = m_log->interval();
    m_shown = m_log->shownEntries();
    rebuildHeader(m_shown);
    rebuildSelectionBar(m_shown);
    rebuildList(m_shown);
    rebuildOverlays();
}

void TimeLogView::rebuildHeader(const QList<TimeEntry*>& shown)
{
    m_total->setText(TimeKeeper::formatClock(m_log->total(shown)));

    clearLayout(m_ranges->layout());
    for (const LogRange range : allLogRanges) {
        auto* button = new RangeButton(range, m_log->range(), m_ranges);
        button->setObjectName(QStringLiteral("timeLogRange"));
        connect(button, &KitButton::clicked, m_log.get(), [this, range] { m_log->setRange(range); });
        m_ranges->layout()->addWidget(button);
    }

    const QList<Project*> logged =
        m_log->loggedProjects(m_clock.context().fetch<Project>().value_or(QList<Project*>{}));
    m_filter->setVisible(!logged.isEmpty());
    m_filter->clear();
    m_filter->addItem(QStringLiteral("All projects"));
    for (const Project* project : logged) {
        m_filter->addItem(project->name(), project->id());
        if (m_log->filter() == project->id())
            m_filter->setCurrentIndex(m_filter->count() - 1);
    }
}

void TimeLogView::rebuildSelectionBar(const QList<TimeEntry*>& shown)
{
    const QList<TimeEntry*> selected = m_log->selectedEntries(shown);
    m_selectionBar->setVisible(!selected.isEmpty());
    m_selectionRule->setVisible(!selected.isEmpty());
    clearLayout(m_selectionBar->layout());
    if (selected.isEmpty())
        return;
    auto* row = static_cast<QHBoxLayout*>(m_selectionBar->layout());
    row->setSpacing(10);
    row->addWidget(new StyledLabel(QStringLiteral("%1 selected").arg(selected.size()), logCountStyle,
                                   StyledLabel::role(&Palette::ink2), m_selectionBar));
    row->addStretch(1);
    if (const std::optional<QString> refusal = m_clock.canCombine(selected)) {
        auto* why = new StyledLabel(*refusal, logCountStyle, StyledLabel::role(&Palette::dim), m_selectionBar);
        why->setObjectName(QStringLiteral("timeLogCombineRefusal"));
        row->addWidget(why);
    } else {
        auto* combine =
            new OutlineButton(QStringLiteral("Combine"), logButtonStyle, 12, 6, 5, std::nullopt, m_selectionBar);
        combine->setObjectName(QStringLiteral("timeLogCombine"));
        connect(combine, &KitButton::clicked, m_log.get(), &TimeLog::combine);
        row->addWidget(combine);
    }
    auto* remove = new OutlineButton(QStringLiteral("Delete"), logButtonStyle, 12, 6, 5, std::nullopt, m_selectionBar);
    remove->setObjectName(QStringLiteral("timeLogDelete"));
    connect(remove, &KitButton::clicked, m_log.get(), &TimeLog::deleteSelected);
    row->addWidget(remove);
    auto* clear = new OutlineButton(QStringLiteral("Clear"), logButtonStyle, 12, 6, 5, std::nullopt, m_selectionBar);
    clear->setObjectName(QStringLiteral("timeLogClear"));
    connect(clear, &KitButton::clicked, m_log.get(), &TimeLog::clearSelection);
    row->addWidget(clear);
}

void TimeLogView::rebuildList(const QList<TimeEntry*>& shown)
{
    // The rows are made again: the one the keyboard was on hands it on.
    const QList<TimeLogRow*> before = m_listContent->findChildren<TimeLogRow*>();
    const std::optional<QUuid> keyed = CardChain::keyed(before, &TimeLogRow::entryID);
    clearLayout(m_listLayout);
    m_scroll->setVisible(!shown.isEmpty());
    m_emptyState->setVisible(shown.isEmpty());
    m_empty->setText(m_log->emptyNote());
    m_pending = std::make_unique<Pending>(Pending{m_log->days(shown)});
    m_listLayout->addStretch(1);
    addRows();
    QList<TimeLogRow*> made = m_listContent->findChildren<TimeLogRow*>();
    made.removeIf([&before](const TimeLogRow* row) { return before.contains(row); });
    CardChain::giveBack(made, &TimeLogRow::entryID, keyed);
}

void TimeLogView::addRows()
{
    if (!m_pending)
        return;
    const QDateTime now = m_clock.now();
    const Calendar calendar = m_clock.currentCalendar();
    int made = 0;
    // Before the closing stretch.
    const auto append = [this](QWidget* widget) { m_listLayout->insertWidget(m_listLayout->count() - 1, widget); };
    while (m_pending->day < m_pending->days.size() && made < rowsPerBatch) {
        const TimeLog::Day& day = m_pending->days[m_pending->day];
        if (m_pending->entry == 0) {
            auto* header = new TimeLogDayHeader(*m_log, TimeKeeper::dayLabel(day.day, now, calendar).toUpper(),
                                                day.entries, m_listContent);
            header->setObjectName(QStringLiteral("timeLogDayHeader"));
            append(header);
        }
        auto* row = new TimeLogRow(*m_log, *day.entries[m_pending->entry], m_listContent);
        row->setObjectName(QStringLiteral("timeLogRow"));
        append(row);
        append(new Hairline(Qt::Horizontal, m_listContent));
        ++made;
        if (++m_pending->entry == day.entries.size()) {
            m_pending->entry = 0;
            ++m_pending->day;
        }
    }
}

void TimeLogView::rebuildOverlays()
{
    const auto& sheet = m_log->sheet();
    if (!sheet && m_sheet) {
        m_sheet->deleteLater();
        m_sheet = nullptr;
    }
    if (sheet && !m_sheet) {
        auto* view = new TimeEntrySheetView(
            m_clock, *sheet, [log = m_log.get()] { log->closeSheet(); }, this);
        view->show();
        m_sheet = view;
    }
    const bool choosing = !m_log->noteChoices().isEmpty();
    if (!choosing && m_chooser) {
        m_chooser->deleteLater();
        m_chooser = nullptr;
    }
    if (choosing && !m_chooser) {
        auto* chooser = new NoteChooser(*m_log, this);
        chooser->show();
        m_chooser = chooser;
    }
}

#include "moc_time_log_view.cpp"
