#include "terminalview/terminal_find_bar.h"

#include "editor/search/style_search_field.h"
#include "ui/gs_font.h"
#include "ui/gs_font_modifier.h"
#include "ui/kit_painting.h"
#include "ui/look_scope.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace {

const GSFont terminalFindFont = GSFontStyles::sansStyle(11, GSFont::TextStyle::caption);
const GSFont terminalFindFieldFont = GSFontStyles::sansStyle(12, GSFont::TextStyle::callout);
constexpr int terminalFindWidth = 400;
constexpr int terminalFindInset = 12;

} // namespace

TerminalFindBar::TerminalFindBar(QWidget* parent)
    : KitWidget(parent), m_field(new QLineEdit(this)),
      m_count(new StyledLabel(QString(), terminalFindFont, StyledLabel::role(&Palette::dim), this))
{
    setObjectName(QStringLiteral("terminalFindBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(8);
    m_field->setPlaceholderText(QStringLiteral("Find"));
    m_field->setFrame(false);
    row->addWidget(m_field, 1);
    row->addWidget(m_count);
    auto* previous = new QuietButton(QStringLiteral("Previous"), terminalFindFont, std::nullopt, this);
    auto* next = new QuietButton(QStringLiteral("Next"), terminalFindFont, std::nullopt, this);
    auto* done = new QuietButton(QStringLiteral("Done"), terminalFindFont, std::nullopt, this);
    for (QuietButton* button : {previous, next, done})
        row->addWidget(button);
    connect(m_field, &QLineEdit::textChanged, this, &TerminalFindBar::textChanged);
    connect(previous, &QuietButton::clicked, this, [this] { Q_EMIT stepped(Toward::previous); });
    connect(next, &QuietButton::clicked, this, [this] { Q_EMIT stepped(Toward::next); });
    connect(done, &QuietButton::clicked, this, &TerminalFindBar::close);
    m_field->installEventFilter(this);
    parent->installEventFilter(this);
    hide();
}

void TerminalFindBar::open()
{
    place();
    show();
    raise();
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
}

void TerminalFindBar::close()
{
    hide();
    Q_EMIT closed();
}

void TerminalFindBar::setCount(const QString& count)
{
    m_count->setText(count);
    update();
}

QString TerminalFindBar::count() const
{
    return m_count->text();
}

QSize TerminalFindBar::sizeHint() const
{
    return {int(terminalFindWidth * look().textScale), layout()->sizeHint().height()};
}

void TerminalFindBar::place()
{
    const QWidget& over = *parentWidget();
    const QSize size = sizeHint();
    const int width = std::min(size.width(), std::max(0, over.width() - 2 * terminalFindInset));
    setGeometry(over.width() - width - terminalFindInset, terminalFindInset / 2, width, size.height());
}

bool TerminalFindBar::event(QEvent* event)
{
    const bool handled = KitWidget::event(event);
    if (event->type() == LookScope::changeEventType() || event->type() == QEvent::Polish) {
        const Look shown = look();
        styleSearchField(*m_field, GSFontModifier{terminalFindFieldFont, shown.textScale}.font(), shown.palette);
        if (isVisible())
            place();
    }
    return handled;
}

bool TerminalFindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        // Taken here: the field would let it go on to the terminal.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Q_EMIT stepped(key->modifiers().testFlag(Qt::ShiftModifier) ? Toward::next : Toward::previous);
            return true;
        }
    }
    return KitWidget::eventFilter(watched, event);
}

void TerminalFindBar::keyPressEvent(QKeyEvent* event)
{
    event->accept();
}

void TerminalFindBar::paintEvent(QPaintEvent*)
{
    const Palette palette = look().palette;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bar(rect());
    KitPainting::fillRounded(painter, bar, 6, palette.card);
    KitPainting::strokeRoundedInside(painter, bar, 6, palette.rule);
    // The field draws no ground of its own.
    const QRectF field(m_field->geometry());
    KitPainting::fillRounded(painter, field.adjusted(-4, -2, 4, 2), 4, palette.sunk);
}

#include "moc_terminal_find_bar.cpp"
