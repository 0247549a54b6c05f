/*
 * Lays out a command as a row: an optional number, a label that scrolls sideways, an optional
 * terminal button and a copy button. The constructor builds the parts and ends with applyLook(),
 * which sets fonts, colours and padding and fixes the height; event() runs it again when the look
 * changes. The box is drawn in layers: paintEvent() fills the ground, the children lie on it, and
 * BlockOutline draws the edge on top. resizeEvent() keeps the mask and the outline matched to the
 * size.
 */
#include "stackview/command_block.h"

#include "stack/stack_color.h"
#include "stackview/copy_button.h"
#include "ui/kit_painting.h"
#include "ui/look_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace {

constexpr double blockRadius = 8;
constexpr int indexLeading = 9;
constexpr int indexMinimumWidth = 18;

QString colourName(const QColor& colour)
{
    // Includes the alpha, as #AARRGGBB, so a translucent colour stays translucent in a style
    // sheet.
    return colour.name(QColor::HexArgb);
}

// The block's hairline, laid over the buttons at its end so it runs all round.
class BlockOutline : public QWidget {
public:
    // The outline covers the whole block, so without this attribute it would take the clicks meant
    // for the buttons and for selecting the text.
    explicit BlockOutline(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        KitPainting::strokeRoundedInside(painter, rect(), blockRadius, StackColor::faded(StackColor::stackSlate, 0.28));
    }
};

} // namespace

CommandBlock::CommandBlock(QString text, Options options, QWidget* parent)
    : KitWidget(parent), m_text(std::move(text)), m_options(std::move(options))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    if (m_options.index) {
        m_index = new QLabel(QString::number(*m_options.index), this);
        m_index->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_index->setContentsMargins(indexLeading, 0, 0, 0);
        row->addWidget(m_index);
    }

    m_command = new QLabel(m_text);
    // Shown literally; with automatic detection a command holding angle brackets could be rendered
    // as rich text.
    m_command->setTextFormat(Qt::PlainText);
    m_command->setWordWrap(false);
    m_command->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_command);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area must not paint a ground of its own, or it would hide the one paintEvent()
    // fills.
    m_scroll->setStyleSheet(u"background: transparent;"_s);
    m_scroll->viewport()->setAutoFillBackground(false);
    row->addWidget(m_scroll, 1);

    const std::optional<QString> path = m_options.repo ? remotePath(*m_options.repo) : std::nullopt;
    // Needs both an owner/name path and a handler; otherwise m_terminal stays null and the copy
    // button follows the command directly.
    if (path && m_options.openInTerminal) {
        m_terminal = new CommandSegment(QString(QChar(0xF120)), u"Open in a terminal"_s,
                                        u"Type it into a terminal in this repository's checkout — not run until you "
                                        u"press Return"_s,
                                        this);
        connect(m_terminal, &KitButton::clicked, this,
                [this, path = *path] { m_options.openInTerminal(path, m_text); });
        row->addWidget(m_terminal);
    }
    m_copy = new CopyButton(m_text, this);
    row->addWidget(m_copy);
    m_outline = new BlockOutline(this);
    setUnderModal(false);
    applyLook();
}

// "github:acme/web" gives "acme/web", and plain "acme/web" is kept whole. With nothing after the
// colon the part before it is used, so "acme/web:" gives "acme/web" too. "github:acme" leaves
// "acme", which has no slash and so gives nothing.
std::optional<QString> CommandBlock::remotePath(const QString& repo)
{
    const qsizetype colon = repo.indexOf(u':');
    QString path = repo;
    if (colon >= 0) {
        const QString before = repo.first(colon);
        const QString after = repo.sliced(colon + 1);
        path = !after.isEmpty() ? after : before;
    }
    return path.contains(u'/') ? std::optional(path) : std::nullopt;
}

void CommandBlock::setUnderModal(bool underModal)
{
    m_command->setTextInteractionFlags(underModal ? Qt::NoTextInteraction : Qt::TextSelectableByMouse);
}

bool CommandBlock::event(QEvent* event)
{
    if (event->type() == LookScope::changeEventType())
        applyLook();
    return KitWidget::event(event);
}

void CommandBlock::applyLook()
{
    const Look current = look();
    const QMargins padding = m_options.compact ? QMargins(10, 6, 10, 6) : QMargins(13, 11, 13, 11);
    // Padding and font have to be set before the height is taken from sizeHint() below, since both
    // count in it.
    m_command->setContentsMargins(padding);
    m_command->setFont(styled(GSFont::mono).font());
    m_command->setStyleSheet(u"color: %1; background: transparent;"_s.arg(colourName(StackColor::stackTeal)));
    if (m_index) {
        m_index->setFont(styled(GSFont::label).font());
        m_index->setStyleSheet(u"color: %1;"_s.arg(colourName(current.palette.dim)));
        // At least 9 + 18 = 27 pixels, so blocks with short numbers start their commands at the
        // same place.
        m_index->setMinimumWidth(indexLeading + indexMinimumWidth);
    }
    // The scroll area shows the whole height of the command and scrolls only sideways.
    m_scroll->setFixedHeight(m_command->sizeHint().height());
    updateGeometry();
}

void CommandBlock::resizeEvent(QResizeEvent* event)
{
    KitWidget::resizeEvent(event);
    // The buttons at the end are cut to the block's rounded corners.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), blockRadius, blockRadius);
    // The mask clips the child widgets as well, which a rounded fill alone would not do. It is in
    // pixels of the present size, so each resize makes it again.
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
    m_outline->setGeometry(rect());
    // Kept as the topmost child; the washes of the buttons would otherwise cover the line.
    m_outline->raise();
}

void CommandBlock::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    KitPainting::fillRounded(painter, rect(), blockRadius, StackColor::faded(StackColor::stackNight, 0.55));
}

#include "moc_command_block.cpp"
