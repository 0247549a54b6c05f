/*
 * Draws a panel for the clock's state and throws its contents away whenever that state changes.
 * rebuild empties the one column and fills it again through fillStatus, fillProjects and
 * fillBottom, while a mere tick of the clock only refreshes the figures in place. What the user
 * types is kept in m_noteDraft and m_taskDraft, not in the fields, so it outlives the fields that
 * a rebuild replaces. followCurrentEntry ties the note draft to the current entry and has to run
 * before the fields are made. Pause, Resume and the project rows write an open note before they
 * change the clock.
 */
#include "timescreens/time_panel.h"

#include "model/bench_save.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/time_entry.h"
#include "model/time_session.h"
#include "platform/store/model_context.h"
#include "time/time_keeper.h"
#include "timescreens/project_dot_colour.h"
#include "ui/accent_button.h"
#include "ui/font_faces.h"
#include "ui/hairline.h"
#include "ui/kit_button.h"
#include "ui/kit_painting.h"
#include "ui/look_scope.h"
#include "ui/outline_button.h"
#include "ui/quiet_scroll.h"
#include "ui/styled_label.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

namespace {

const GSFont panelTitleStyle = GSFont::subheading;
const GSFont panelTimeStyle = GSFont::figure;
const GSFont panelSmallStyle = GSFont::small;
const GSFont panelPauseStyle = GSFont::button;
const GSFont panelEmptyListStyle = GSFont::bodyCompact;
const GSFont panelRowStyle = GSFont::body;
const GSFont panelFigureStyle = GSFont::monoTiny;
const GSFont panelTodayStyle = GSFont::label;
const GSFont panelTodayTotalStyle = GSFont::monoMeta;
const GSFont panelButtonStyle = GSFont::buttonSmall;

// Sizes at text scale 1. They are multiplied by look().textScale and cut to whole pixels where
// used: at 1.25 the panel is 400 wide and a row int(37.5) = 37 high.
constexpr double panelWidth = 320;
constexpr double projectRowHeight = 30;

// Any missing link from session to entry to project means false. Projects are matched by id, not
// by address.
bool runsOn(TimeKeeper& clock, const Project& project)
{
    const TimeSession* running = clock.runningSession();
    return running && running->entry() && running->entry()->project() &&
           running->entry()->project()->id() == project.id();
}

// One project to start or stop the clock on: dot, name and its figure.
class TimeProjectRow : public KitButton {
public:
    TimeProjectRow(TimeKeeper& clock, Project& project, QWidget* parent)
        : KitButton(parent), m_clock(clock), m_project(project)
    {
        setFixedHeight(int(projectRowHeight * look().textScale));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Chosen once, when the row is made, whereas paintEvent asks isRunning again each time; a
        // row has to be made anew for its tooltip to change.
        setToolTip(isRunning() ? QStringLiteral("Stop the clock")
                               : QStringLiteral("Start the clock on ") + project.name());
    }

    bool isRunning() const { return runsOn(m_clock, m_project); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Palette& palette = look().palette;
        const bool running = isRunning();
        // The running row keeps the card colour under the pointer too; the hover colour is for the
        // other rows.
        if (running || isHovering())
            KitPainting::fillRounded(painter, rect(), 5, running ? palette.card : palette.cardh);
        double x = 9;
        painter.setPen(Qt::NoPen);
        painter.setBrush(projectDotColour(&m_project, palette));
        painter.drawEllipse(QRectF(x, (height() - 7) / 2.0, 7, 7));
        // The name starts at 9 + 7 + 8 = 24, past the margin, the dot and its gap.
        x += 7 + 8;

        // The figure is measured first because the name gets what is left. In a row 300 wide with
        // a figure of 50, right is 300 - 9 - 50 = 241 and the name has 241 - 6 - 24 = 211 before
        // it is elided.
        const QString figure = TimePanel::projectFigure(m_clock, m_project);
        const QFont figureFont = styled(panelFigureStyle).font();
        const double figureWidth = figure.isEmpty() ? 0 : KitPainting::textSize(figure, figureFont).width();
        const double right = width() - 9 - figureWidth;
        if (!figure.isEmpty())
            KitPainting::drawText(painter, QRectF(right, 0, figureWidth + 1, height()), figure, figureFont,
                                  running ? palette.accent : palette.dim);
        const QFont nameFont = styled(panelRowStyle).font();
        // A figure wider than the row would make this negative, so it stops at 0.
        const double room = std::max(0.0, right - 6 - x);
        KitPainting::drawText(painter, QRectF(x, 0, room, height()),
                              QFontMetricsF(nameFont).elidedText(m_project.name(), Qt::ElideRight, room), nameFont,
                              palette.ink);
    }

private:
    TimeKeeper& m_clock;
    Project& m_project;
};

// The 8-pixel dot of the current entry's project.
class PanelDot : public KitWidget {
public:
    // An entry can be without a project, so the pointer may be null; it goes to projectDotColour
    // as it is.
    PanelDot(const Project* project, QWidget* parent) : KitWidget(parent), m_project(project) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(projectDotColour(m_project, look().palette));
        painter.drawEllipse(QRectF(rect()));
    }

private:
    const Project* m_project;
};

// A field on a sunk rounded ground, or inside a rule outline.
class PanelFieldBox : public KitWidget {
public:
    enum class Ground { sunk, outlined };
    PanelFieldBox(Ground ground, QWidget* parent) : KitWidget(parent), m_ground(ground) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        switch (m_ground) {
        case Ground::sunk:
            KitPainting::fillRounded(painter, rect(), 5, look().palette.sunk);
            break;
        case Ground::outlined:
            KitPainting::strokeRoundedInside(painter, rect(), 5, look().palette.rule);
            break;
        }
    }

private:
    Ground m_ground;
};

// Frame and base are taken away so that the ground painted by the PanelFieldBox around the field
// shows through. The colours are read once here, so a field follows a new look only by being made
// again.
void styleField(QLineEdit* field, const KitWidget& owner)
{
    field->setFrame(false);
    field->setFont(owner.styled(panelSmallStyle).font());
    QPalette colours = field->palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, owner.look().palette.ink);
    colours.setColor(QPalette::PlaceholderText, owner.look().palette.dim);
    field->setPalette(colours);
}

} // namespace

TimePanel::TimePanel(TimeKeeper& clock, Actions actions, QWidget* parent)
    : KitWidget(parent), m_clock(clock), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("timePanel"));
    setFixedWidth(int(panelWidth * look().textScale));
    // This column stays for the panel's whole life; rebuild changes only what is in it.
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    connect(&clock, &TimeKeeper::revisionChanged, this, &TimePanel::rebuild);
    connect(&clock, &TimeKeeper::pausedBySleepChanged, this, &TimePanel::rebuild);
    // A tick must not rebuild: that would replace the fields under the user's cursor each time.
    // Project rows work out their figure in paintEvent, so a repaint is enough for them, but the
    // two labels hold their text and need it set.
    connect(&clock, &TimeKeeper::nowChanged, this, [this] {
        // Figures read the clock as they paint.
        for (QWidget* child : findChildren<QWidget*>())
            if (child->objectName().startsWith(u"timePanelFigure") || qobject_cast<KitButton*>(child))
                child->update();
        // The entry's label exists only while there is a current entry, so both lookups are
        // checked.
        if (auto* time = findChild<StyledLabel*>(QStringLiteral("timePanelFigureEntry")))
            if (const TimeEntry* current = m_clock.currentEntry())
                time->setText(TimeKeeper::formatClock(current->seconds(m_clock.now())));
        if (auto* today = findChild<StyledLabel*>(QStringLiteral("timePanelFigureToday")))
            today->setText(TimeKeeper::formatClock(m_clock.todayTotal()));
    });
    followCurrentEntry();
    rebuild();
}

QString TimePanel::projectFigure(TimeKeeper& clock, const Project& project)
{
    // Asked before the day's total, so a project whose clock has just started shows a figure even
    // when its total is still 0.
    if (runsOn(clock, project))
        return TimeKeeper::formatClock(clock.runningSeconds());
    const double today = clock.todayTotal(&project);
    return today > 0 ? TimeKeeper::formatClock(today) : QString();
}

double TimePanel::listHeight(qsizetype rows, std::optional<double> screenHeight)
{
    // Ten units stand for the list's margins, 5 above and 5 below. Eight or more rows give 8 × 30
    // + 10 = 250, three give 100, and two give 70, which is raised to 90.
    const double h = double(std::min<qsizetype>(rows, 8)) * projectRowHeight + 10;
    if (screenHeight) {
        // On a screen 500 high, eight rows get min(200, 250) = 200 and the rest scrolls. At 350
        // the room is only 50, and the floor of 90 wins over it.
        const double room = *screenHeight - 300;
        const double height = std::min(room, h);
        return height >= 90 ? height : 90;
    }
    return h > 600 ? 600 : std::max(h, 90.0);
}

QString TimePanel::noteDraft() const
{
    return m_noteDraft;
}

// Both flags are set before the rebuild, which reads them: m_isEditingNote makes fillStatus build
// a field instead of the label, and m_noteFocused puts the cursor in it.
void TimePanel::beginNoteEdit(const QString& note)
{
    m_noteDraft = note;
    m_isEditingNote = true;
    m_noteFocused = true;
    rebuild();
}

// Without a current entry nothing is written and only the edit ends. The draft is stored as typed,
// without trimming.
void TimePanel::commitNote()
{
    if (TimeEntry* current = m_clock.currentEntry()) {
        current->setNote(m_noteDraft);
        m_clock.save();
    }
    // Cleared before the rebuild, or fillStatus would build the field again in place of the label.
    m_isEditingNote = false;
    m_noteFocused = false;
    rebuild();
}

void TimePanel::fileTask(Project& project)
{
    // A draft of spaces alone files nothing and stays in the field; "  Fix lamp " is filed as "Fix
    // lamp".
    const QString title = m_taskDraft.trimmed();
    if (title.isEmpty())
        return;
    // One reading of the clock serves both the task's own time and the save.
    const QDateTime now = m_clock.currentDate();
    auto task = ModelObject::make<ProjectTask>(title, QString(), TaskColumn::todo, Priority::medium, NextKind::doIt,
                                               std::nullopt, now, project.nextSortIndex(TaskColumn::todo));
    task->setProject(&project);
    m_clock.context().insert(task);
    (void)saveBench(m_clock.context(), now); // the store health records a failure
    // The draft has to be empty for the new field to show its placeholder, which then reads
    // "Filed: " and this title.
    m_filed = title;
    m_taskDraft.clear();
    rebuild();
}

// Replaces the draft only when the current entry is a different one. With the same id it returns
// early, so a rebuild in the middle of typing keeps the unsaved text. No entry counts as an id of
// its own, nullopt, and gives an empty draft.
void TimePanel::followCurrentEntry()
{
    const TimeEntry* current = m_clock.currentEntry();
    const std::optional<QUuid> id = current ? std::optional(current->id()) : std::nullopt;
    if (id == m_currentID)
        return;
    m_currentID = id;
    m_noteDraft = current ? current->note() : QString();
    m_isEditingNote = false;
}

void TimePanel::rebuild()
{
    followCurrentEntry();
    // Focus is read before the old field is let go, since hiding the field takes its focus away.
    const bool hadFocus = m_note && m_note->hasFocus();
    // Set to null before anything is hidden: the FocusOut that hiding sends then no longer matches
    // m_note in eventFilter, so it can't commit and start a second rebuild inside this one.
    m_note = nullptr;
    m_task = nullptr;
    // takeAt hands over the layout item but not the widget, which still belongs to the panel, so
    // the two are deleted separately. Deleting the widget at once would be wrong because a rebuild
    // often runs inside a signal from one of these very widgets, such as a click on Pause.
    while (QLayoutItem* item = m_column->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Gone from sight at once; deleted once the events in flight are done.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // The section gets a widget of its own so that the loop above can remove it whole, with its
    // labels, fields and nested layouts.
    auto* status = new QWidget(this);
    auto* statusColumn = new QVBoxLayout(status);
    statusColumn->setContentsMargins(14, 14, 14, 14);
    statusColumn->setSpacing(10);
    fillStatus(statusColumn);
    m_column->addWidget(status);
    m_column->addWidget(new Hairline(Qt::Horizontal, this));
    fillProjects(m_column);
    m_column->addWidget(new Hairline(Qt::Horizontal, this));
    auto* bottom = new QWidget(this);
    auto* bottomColumn = new QVBoxLayout(bottom);
    bottomColumn->setContentsMargins(14, 14, 14, 14);
    bottomColumn->setSpacing(10);
    fillBottom(bottomColumn);
    m_column->addWidget(bottom);
    // Focus returns to the new field if an edit has just begun or the old field had it.
    if (m_note && (m_noteFocused || hadFocus))
        m_note->setFocus();
}

void TimePanel::fillStatus(QVBoxLayout* column)
{
    QWidget* owner = column->parentWidget();
    TimeEntry* current = m_clock.currentEntry();
    if (!current) {
        column->addWidget(new StyledLabel(QStringLiteral("No timer running"), panelTitleStyle,
                                          StyledLabel::role(&Palette::ink2), owner));
        column->addWidget(new StyledLabel(QStringLiteral("Pick a project to start the clock."), panelSmallStyle,
                                          StyledLabel::role(&Palette::dim), owner));
        return;
    }
    // The current entry may be one that is no longer recording; runs tells the two apart and
    // decides the time's colour and whether Pause or Resume is offered.
    const TimeSession* running = m_clock.runningSession();
    const bool runs = running && running->entry();

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new PanelDot(current->project(), owner), 0, Qt::AlignVCenter);
    auto* title = new StyledLabel(current->projectTitle(), panelTitleStyle, StyledLabel::role(&Palette::ink), owner);
    title->setObjectName(QStringLiteral("timePanelTitle"));
    title->setElide(Qt::ElideRight);
    header->addWidget(title, 1);
    header->addSpacing(8);
    auto* time = new StyledLabel(
        TimeKeeper::formatClock(current->seconds(m_clock.now())), panelTimeStyle,
        [runs](const Look& look) { return runs ? look.palette.ink : look.palette.dim; }, owner);
    time->setObjectName(QStringLiteral("timePanelFigureEntry"));
    header->addWidget(time, 0, Qt::AlignBaseline);
    column->addLayout(header);

    // An entry with an empty note gets the field straight away, without m_isEditingNote being set;
    // a written note shows as a label until it is clicked.
    if (!m_isEditingNote && !current->note().isEmpty()) {
        auto* note = new StyledLabel(current->note(), panelSmallStyle, StyledLabel::role(&Palette::ink2), owner);
        note->setObjectName(QStringLiteral("timePanelNote"));
        note->setWrapping(2);
        note->setToolTip(QStringLiteral("Click to edit"));
        // The label's click is caught in eventFilter, which knows it by its object name.
        note->installEventFilter(this);
        column->addWidget(note);
    } else {
        auto* box = new PanelFieldBox(PanelFieldBox::Ground::sunk, owner);
        auto* boxLayout = new QHBoxLayout(box);
        boxLayout->setContentsMargins(8, 6, 8, 6);
        m_note = new QLineEdit(m_noteDraft, box);
        m_note->setObjectName(QStringLiteral("timePanelNoteField"));
        m_note->setPlaceholderText(QStringLiteral("What are you working on?"));
        styleField(m_note, *this);
        // textEdited comes from the user's typing only, so the setText in showEvent doesn't pass
        // through here.
        connect(m_note, &QLineEdit::textEdited, this, [this](const QString& text) { m_noteDraft = text; });
        connect(m_note, &QLineEdit::returnPressed, this, &TimePanel::commitNote);
        m_note->installEventFilter(this);
        boxLayout->addWidget(m_note);
        column->addWidget(box);
    }

    if (m_clock.pausedBySleep() && m_clock.pausedBySleep()->id() == current->id())
        column->addWidget(new StyledLabel(QStringLiteral("Paused when this computer went to sleep."), panelSmallStyle,
                                          StyledLabel::role(&Palette::dim), owner));

    Project* project = current->project();
    if (project && !project->isDeleted()) {
        auto* box = new PanelFieldBox(PanelFieldBox::Ground::outlined, owner);
        auto* boxLayout = new QHBoxLayout(box);
        boxLayout->setContentsMargins(8, 6, 8, 6);
        boxLayout->setSpacing(6);
        auto* plus = new StyledLabel(
            QStringLiteral("\uF067"),
            GSFont{QString::fromLatin1(FontFaces::iconSolid), 9, false, 0, std::nullopt, GSFont::TextStyle::caption},
            StyledLabel::role(&Palette::dim), box);
        boxLayout->addWidget(plus);
        m_task = new QLineEdit(m_taskDraft, box);
        m_task->setObjectName(QStringLiteral("timePanelTaskField"));
        m_task->setPlaceholderText(m_filed ? QStringLiteral("Filed: ") + *m_filed
                                           : QStringLiteral("A task for ") + project->name());
        styleField(m_task, *this);
        connect(m_task, &QLineEdit::textEdited, this, [this](const QString& text) { m_taskDraft = text; });
        connect(m_task, &QLineEdit::returnPressed, this, [this, project] { fileTask(*project); });
        boxLayout->addWidget(m_task, 1);
        column->addWidget(box);
    }

    if (runs) {
        auto* pause = new AccentButton(QStringLiteral("Pause"), panelPauseStyle, 16, 9, 6, owner);
        pause->setObjectName(QStringLiteral("timePanelPause"));
        pause->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The note is written first, while the entry it was typed for is still the current one.
        connect(pause, &KitButton::clicked, this, [this] {
            commitNote();
            m_clock.stopAndSave();
        });
        column->addWidget(pause);
    } else if (project) {
        auto* resume = new OutlineButton(QStringLiteral("Resume"), panelPauseStyle, 16, 9, 6, std::nullopt, owner);
        resume->setObjectName(QStringLiteral("timePanelResume"));
        resume->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(resume, &KitButton::clicked, this, [this, project] {
            commitNote();
            m_clock.continueLatest(*project);
        });
        column->addWidget(resume);
    }
}

void TimePanel::fillProjects(QVBoxLayout* column)
{
    // A failed fetch is treated as an empty list and shows the same line as a board without
    // projects.
    const QList<Project*> projects =
        m_clock.clockProjects(m_clock.context().fetch<Project>().value_or(QList<Project*>{}));
    if (projects.isEmpty()) {
        auto* nothing = new StyledLabel(QStringLiteral("Nothing on the board."), panelEmptyListStyle,
                                        StyledLabel::role(&Palette::dim), this);
        nothing->setAlignment(Qt::AlignCenter);
        nothing->setContentsMargins(0, 20, 0, 20);
        column->addWidget(nothing);
        return;
    }
    auto* scroll = new QuietScroll(this);
    scroll->setThumbWidth(2.4);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(6, 5, 6, 5);
    rows->setSpacing(2);
    for (Project* project : projects) {
        auto* row = new TimeProjectRow(m_clock, *project, list);
        row->setObjectName(QStringLiteral("timePanelProject"));
        // toggle can make another entry current, and followCurrentEntry would then replace the
        // draft, so an open edit is saved before it.
        connect(row, &KitButton::clicked, this, [this, project] {
            if (m_isEditingNote)
                commitNote();
            m_clock.toggle(*project);
        });
        rows->addWidget(row);
    }
    // Takes up the spare height so that rows stay at the top: one row needs 40 units, but the list
    // is at least 90 high.
    rows->addStretch(1);
    scroll->setContent(list);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const std::optional<double> screenHeight =
        screen ? std::optional(double(screen->availableGeometry().height())) : std::nullopt;
    // listHeight counts in units at scale 1, so the text scale is applied to its result.
    scroll->setFixedHeight(int(listHeight(projects.size(), screenHeight) * look().textScale));
    column->addWidget(scroll);
}

void TimePanel::fillBottom(QVBoxLayout* column)
{
    QWidget* owner = column->parentWidget();
    auto* today = new QHBoxLayout;
    today->addWidget(
        new StyledLabel(QStringLiteral("TODAY"), panelTodayStyle, StyledLabel::role(&Palette::dim), owner));
    today->addStretch(1);
    auto* total = new StyledLabel(TimeKeeper::formatClock(m_clock.todayTotal()), panelTodayTotalStyle,
                                  StyledLabel::role(&Palette::ink2), owner);
    total->setObjectName(QStringLiteral("timePanelFigureToday"));
    today->addWidget(total);
    column->addLayout(today);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // The reference captures are good only during this call. The actions outlive it, so they
    // capture nothing but the panel.
    const auto addButton = [&](const QString& title, const QString& name, std::function<void()> action) {
        auto* button = new OutlineButton(title, panelButtonStyle, 12, 7, 5, std::nullopt, owner);
        button->setObjectName(name);
        connect(button, &KitButton::clicked, this, std::move(action));
        buttons->addWidget(button);
    };
    addButton(QStringLiteral("Log"), QStringLiteral("timePanelLog"), [this] {
        if (m_isEditingNote)
            commitNote();
        if (m_actions.openLog)
            m_actions.openLog();
    });
    addButton(QStringLiteral("Bench"), QStringLiteral("timePanelBench"), [this] {
        if (m_actions.showBench)
            m_actions.showBench();
    });
    buttons->addStretch(1);
    addButton(QStringLiteral("Quit"), QStringLiteral("timePanelQuit"), [this] {
        if (m_actions.quit)
            m_actions.quit();
    });
    column->addLayout(buttons);
}

bool TimePanel::event(QEvent* event)
{
    // Larger text widens the panel and remakes its rows and fields to match.
    if (event->type() == LookScope::changeEventType()) {
        // The width goes first, so the new contents are laid out in a panel of the right size.
        setFixedWidth(int(panelWidth * look().textScale));
        rebuild();
    }
    return KitWidget::event(event);
}

void TimePanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), look().palette.bg);
}

void TimePanel::showEvent(QShowEvent* event)
{
    KitWidget::showEvent(event);
    // The clock is brought up to date before the entry is read. The draft is then loaded again
    // from the stored note, so text left unsaved when the panel was hidden is dropped.
    m_clock.setNow(m_clock.currentDate());
    const TimeEntry* current = m_clock.currentEntry();
    m_noteDraft = current ? current->note() : QString();
    if (m_note)
        m_note->setText(m_noteDraft);
}

// Presses that no child takes arrive here, so a click on bare panel ends an open edit and saves
// it.
void TimePanel::mousePressEvent(QMouseEvent* event)
{
    if (m_isEditingNote)
        commitNote();
    KitWidget::mousePressEvent(event);
}

bool TimePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && watched->objectName() == u"timePanelNote") {
        if (const TimeEntry* current = m_clock.currentEntry())
            beginNoteEdit(current->note());
        // The press ends here because beginNoteEdit has already hidden the label and marked it for
        // deletion.
        return true;
    }
    // The event is still passed on after the commit, as the field needs its own FocusOut;
    // deleteLater keeps the field alive until then.
    if (event->type() == QEvent::FocusOut && watched == m_note && m_isEditingNote)
        commitNote();
    return KitWidget::eventFilter(watched, event);
}

#include "moc_time_panel.cpp"
