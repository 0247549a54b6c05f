#include "gate/diff_body.h"

#include "gate/diff_body_canvas.h"
#include "gate/diff_body_colouring.h"
#include "gate/diff_body_notice_view.h"
#include "platform/background_work.h"
#include "ui/look_scope.h"
#include "ui/quiet_scroll.h"

#include <QScrollBar>
#include <QStackedLayout>

namespace {

constexpr double diffScrollerWidth = 10;

const QString* patchOf(const GateFile& file)
{
    const auto* patch = std::get_if<ChangedFile::Patch>(&file.availability);
    return patch ? &patch->text : nullptr;
}

} // namespace

DiffBody::DiffBody(QWidget* parent)
    : QWidget(parent), m_pages(new QStackedLayout(this)), m_scroll(new QuietScroll), m_canvas(new DiffBodyCanvas),
      m_notice(new DiffBodyNoticeView)
{
    m_scroll->setThumbWidth(diffScrollerWidth);
    // The keys belong to the screen around (arrows choose files, space marks
    // read): the scroll view does not scroll by keys.
    m_scroll->installEventFilter(this);
    m_scroll->setContent(m_canvas);
    m_scroll->setMarks(QList<ScrollMark>{});
    m_pages->addWidget(m_scroll);
    m_pages->addWidget(m_notice);
    connect(m_canvas, &DiffBodyCanvas::marksChanged, this, [this] { m_scroll->setMarks(m_canvas->marks()); });
}

bool DiffBody::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll && event->type() == QEvent::KeyPress) {
        // Unhandled, so the key travels on to the widgets around.
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool DiffBody::showsNotice() const
{
    return m_pages->currentWidget() == m_notice;
}

void DiffBody::setInput(Input input)
{
    const bool newFile = input.file != m_input.file || input.forge != m_input.forge;
    const bool newLayout = newFile || input.mode != m_input.mode;
    m_input = std::move(input);
    m_canvas->setNotes(m_input.notedLines, m_input.onNote);
    if (!newLayout)
        return;
    const QString* patch = patchOf(m_input.file);
    if (!patch) {
        m_canvas->setContent({}, m_input.mode);
        m_canvas->setTokens({});
        m_notice->setNotice(DiffBodyNotice::of(m_input.file, m_input.forge).value_or(DiffBodyNotice{}));
        m_pages->setCurrentWidget(m_notice);
        return;
    }
    m_pages->setCurrentWidget(m_scroll);
    m_canvas->setContent(DiffBodyContent::of(*patch, m_input.mode), m_input.mode);
    if (newFile) {
        m_scroll->verticalScrollBar()->setValue(0);
        m_canvas->setTokens({});
        colour();
    }
}

// Colouring runs on the pool, so a large file shows at once in its kinds'
// colours; the tokens are taken only while the same file is still shown.
void DiffBody::colour()
{
    const std::optional<SyntaxLanguage> language = SyntaxLanguage::forPath(m_input.file.path);
    if (!language)
        return;
    runInBackground(
        this, [hunks = m_canvas->content().hunks, language = *language] { return colourDiffLines(hunks, language); },
        [this, file = m_input.file](QList<QList<Syntax::Token>> tokens) {
            if (m_input.file == file)
                m_canvas->setTokens(std::move(tokens));
        });
}

#include "moc_diff_body.cpp"
