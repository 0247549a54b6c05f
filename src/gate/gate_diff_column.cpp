/*
 * Builds the path bar and the diff area once, then lets refresh copy the view state into them
 * whenever the state signals a change. Clicks go the other way: the mode switch, the read button
 * and the note callback only call into the state, and this class updates its widgets in refresh
 * alone. The read button is replaced when its reading flips, and the diff body gets new input only
 * when m_shown differs.
 */
#include "gate/gate_diff_column.h"

#include "gate/diff_body.h"
#include "gate/gate_view_state.h"
#include "gate/mark_read_button.h"
#include "gate/retire_widget.h"
#include "model/review_record.h"
#include "ui/gs_font.h"
#include "ui/hairline.h"
#include "ui/palette_ground.h"
#include "ui/segment_track.h"
#include "ui/styled_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const GSFont diffPathStyle = GSFontStyles::monoStyle(12.5, GSFont::TextStyle::caption);
} // namespace

GateDiffColumn::GateDiffColumn(GateViewState& state, QWidget* parent) : KitWidget(parent), m_state(state)
{
    setObjectName(u"gateDiffColumn"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new PaletteGround(&Palette::col, 0, this);
    m_bar = new QHBoxLayout(bar);
    m_bar->setContentsMargins(16, 10, 16, 10);
    m_bar->setSpacing(12);
    m_path = new StyledLabel(QString(), diffPathStyle, StyledLabel::role(&Palette::ink), bar);
    m_path->setObjectName(u"gateDiffPath"_s);
    // The end of a long path is the part that names the file.
    m_path->setElide(Qt::ElideLeft);
    // A zero minimum and an ignored size hint let a long path shrink to the space the switch and
    // the button leave, instead of widening the column.
    m_path->setMinimumWidth(0);
    m_path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_bar->addWidget(m_path, 1);
    m_bar->addSpacing(12);
    m_modeSwitch = new SegmentTrack(bar);
    m_modeSwitch->setObjectName(u"gateDiffMode"_s);
    m_modeSwitch->setSegments({{u"UNIFIED"_s, std::nullopt}, {u"SPLIT"_s, std::nullopt}});
    connect(m_modeSwitch, &SegmentedControl::segmentClicked, this,
            [this](int index) { m_state.setMode(index == 0 ? DiffMode::unified : DiffMode::split); });
    m_bar->addWidget(m_modeSwitch);
    column->addWidget(bar);
    column->addWidget(new Hairline(Qt::Horizontal, this));

    auto* ground = new PaletteGround(&Palette::sunk, 0, this);
    auto* bodyHolder = new QVBoxLayout(ground);
    bodyHolder->setContentsMargins(0, 0, 0, 0);
    m_body = new DiffBody(ground);
    bodyHolder->addWidget(m_body);
    column->addWidget(ground, 1);

    connect(&m_state, &GateViewState::changed, this, &GateDiffColumn::refresh);
    // This first pass also creates the read button, which is null until then.
    refresh();
}

QString GateDiffColumn::shownPath() const
{
    return m_path->text();
}

void GateDiffColumn::refresh()
{
    const std::optional<GateFile> file = m_state.selectedFile();
    m_path->setText(file ? file->path : QString());
    m_modeSwitch->setSelectedIndex(m_state.mode() == DiffMode::unified ? 0 : 1);

    const bool read = file && m_state.isRead(*file);
    // Without a file, read is false and the bar keeps an unread button. The reading is given at
    // construction, so a flip calls for a new button.
    if (!m_markRead || m_markRead->isRead() != read) {
        retireWidget(m_markRead);
        m_markRead = new MarkReadButton(read ? MarkReadButton::Reading::read : MarkReadButton::Reading::unread,
                                        m_bar->parentWidget());
        m_markRead->setObjectName(u"gateMarkRead"_s);
        // A read file's button does nothing; without a file the step does nothing.
        if (!read)
            connect(m_markRead, &KitButton::clicked, &m_state, &GateViewState::markReadAndAdvance);
        m_bar->addWidget(m_markRead);
        // A child added to a parent that is already visible stays hidden until it is shown.
        m_markRead->show();
    }

    // Without a file the body is hidden but keeps its input, and m_shown stays too. Selecting the
    // same file again, with nothing else changed, just makes it visible.
    m_body->setVisible(file.has_value());
    if (!file)
        return;
    // Notes on other files and notes without a line are left out; several notes on one line count
    // once.
    QSet<qint64> noted;
    if (const ReviewRecord* record = m_state.record())
        for (const GateNote& note : record->notes())
            if (note.path == file->path && note.line)
                noted.insert(*note.line);
    // Typing in a field of the screen changes its state too; the body is
    // handed new inputs only when what it shows changed.
    const Shown shown{file->id, m_state.mode(), m_state.forgeName(), noted, m_state.isFinished()};
    // Whatever else the body's input comes to depend on must also join Shown, or a change in it
    // would stop here.
    if (m_shown == shown)
        return;
    m_shown = shown;
    DiffBody::Input input{.file = *file, .mode = m_state.mode(), .forge = m_state.forgeName(), .notedLines = noted};
    // A finished gate leaves onNote unset. The callback holds the state's address and not this
    // column, so the state must outlive the body.
    if (!m_state.isFinished())
        input.onNote = [state = &m_state](qint64 line) { state->beginNote(line); };
    m_body->setInput(std::move(input));
}

#include "moc_gate_diff_column.cpp"
