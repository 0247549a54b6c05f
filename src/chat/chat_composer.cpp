/*
 * Shows and edits the message held by a ChatDesk. Typing, buttons, keys, drops and pastes turn
 * into calls on the desk; its changed signal comes back to showDesk, which copies the draft, the
 * button's state and the attachments into the widgets. An edit can therefore return to the field
 * it came from, so showDesk and showChips compare before they write. The keyboard belongs to the
 * message field, and an event filter on it takes Return and picture pastes before the text box
 * handles them.
 */
#include "chat/chat_composer.h"

#include "agents/chat_desk.h"
#include "chat/attachment_chip.h"
#include "ui/accent_button.h"
#include "ui/font_faces.h"
#include "ui/glyph_button.h"
#include "ui/kit_painting.h"
#include "ui/look_scope.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int composerMostLines = 8;
constexpr double composerFieldRadius = 6;
constexpr int composerRound = 28;

// The round button at the end of the input row: an arrow on the accent to
// send, a square on the card to stop.
class ComposerRoundButton : public KitButton {
public:
    using KitButton::KitButton;

    // Set by showDesk, which also calls update(), as a change here repaints nothing by itself. A
    // click reads it back through showsStop, so the button does what its face shows.
    bool stops = false;

    QSize sizeHint() const override { return {composerRound, composerRound}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Look shown = look();
        const QRectF circle(0, 0, composerRound, composerRound);
        QColor ground = stops ? shown.palette.card : shown.palette.accent;
        QColor ink = stops ? shown.palette.ink : shown.palette.bg;
        // Just the send face fades. The factor scales the colour's own alpha: an opaque accent
        // comes out at 0.35, one at 0.5 at 0.175.
        if (!stops && !isEnabled()) {
            ground.setAlphaF(ground.alphaF() * 0.35);
            ink.setAlphaF(ink.alphaF() * 0.35);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(ground);
        painter.drawEllipse(circle);
        // The icon font's arrow-up and stop glyphs.
        const QFont font =
            GSFont::platformFont(QString::fromLatin1(FontFaces::iconSolid), (stops ? 10 : 11) * shown.textScale);
        const QString glyph{QChar(stops ? 0xf04d : 0xf062)};
        // The glyph is centred by its measured size: one 12 wide in the 28 wide circle starts at
        // 14 - 6 = 8.
        const QSizeF size = KitPainting::textSize(glyph, font);
        KitPainting::drawText(painter,
                              QRectF(circle.center().x() - size.width() / 2, circle.center().y() - size.height() / 2,
                                     size.width(), size.height()),
                              glyph, font, ink);
    }
};

} // namespace

// The child widgets start without a parent: setWidget hands m_chipRow to the scroll area, and the
// layouts hand the others to the composer. m_chipRow has to stay declared before m_chipLayout,
// whose initialiser uses it.
ChatComposer::ChatComposer(ChatDesk& desk, QWidget* parent)
    : KitWidget(parent), m_desk(desk), m_chipRow(new QWidget), m_chipLayout(new QHBoxLayout(m_chipRow)),
      m_chipScroll(new QScrollArea),
      m_attach(new GlyphButton(QChar(0xf0c6), 13, {22, 28}, &Palette::ink2, u"Attach files"_s)),
      m_field(new GrowingTextBox(composerMostLines)), m_send(new ComposerRoundButton)
{
    setObjectName(u"chatComposer"_s);
    setAcceptDrops(true);
    // Given the keyboard, the composer takes it in its message field.
    setFocusProxy(m_field);
    // Callers may put another function here. exec() waits in its own event loop until the dialog
    // closes, and a cancelled dialog gives an empty list.
    chooseFiles = [this] {
        QFileDialog dialog(window(), u"Files for Claude, with your message"_s, m_desk.checkout());
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setLabelText(QFileDialog::Accept, u"Attach"_s);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList{};
    };

    m_chipLayout->setContentsMargins(0, 0, 0, 0);
    m_chipLayout->setSpacing(6);
    // This stretch stays the last item: it keeps the chips to the left, and showChips leaves it in
    // place when it clears the row.
    m_chipLayout->addStretch(1);
    m_chipScroll->setWidget(m_chipRow);
    m_chipScroll->setWidgetResizable(true);
    m_chipScroll->setFrameShape(QFrame::NoFrame);
    m_chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipScroll->viewport()->setAutoFillBackground(false);
    m_chipScroll->hide();
    m_chipRow->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    m_attach->setToolTip(u"Give Claude files with your message — or drop them here, or paste a picture"_s);
    // With drops refused by the field, a drag over it goes on to the composer's own drag handlers.
    m_field->setAcceptDrops(false);
    m_field->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_field->setPlaceholderText(u"Tell Claude…"_s);
    m_field->setAccessibleName(u"Message"_s);
    m_field->installEventFilter(this);

    auto* ground = new QVBoxLayout;
    // paintEvent widens the field's rectangle by the same 10 and 7 to draw the ground, so the two
    // places have to change together.
    ground->setContentsMargins(10, 7, 10, 7);
    ground->addWidget(m_field);
    auto* input = new QHBoxLayout;
    input->setSpacing(8);
    input->addWidget(m_attach, 0, Qt::AlignBottom);
    input->addLayout(ground, 1);
    input->addWidget(m_send, 0, Qt::AlignBottom);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);
    column->addWidget(m_chipScroll);
    column->addLayout(input);

    connect(m_attach, &GlyphButton::clicked, this, &ChatComposer::pickFiles);
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] { m_desk.setDraft(m_field->toPlainText()); });
    connect(m_send, &KitButton::clicked, this, [this] {
        if (showsStop())
            m_desk.stop();
        else
            m_desk.send();
    });
    connect(&m_desk, &ChatDesk::changed, this, &ChatComposer::showDesk);
    restyle();
    // The signal tells of later changes only, so the desk's present state is fetched once by hand.
    showDesk();
}

// The cast relies on the constructor, the one place that sets m_send, putting a
// ComposerRoundButton there.
bool ChatComposer::showsStop() const
{
    return static_cast<const ComposerRoundButton*>(m_send)->stops;
}

QStringList ChatComposer::chips() const
{
    return m_shownChips;
}

void ChatComposer::showDesk()
{
    // setPlainText resets the cursor and the undo history, so the field is left alone while it
    // already holds the draft, as it does after the user's own typing.
    if (m_field->toPlainText() != m_desk.draft()) {
        // Without the blocker, setPlainText would emit textChanged and write the draft back to the
        // desk from within its own update.
        const QSignalBlocker quiet(m_field);
        m_field->setPlainText(m_desk.draft());
        m_field->moveCursor(QTextCursor::End);
    }
    auto* round = static_cast<ComposerRoundButton*>(m_send);
    round->stops = m_desk.offersStop();
    // Stopping needs no message, so canSend counts only while the button sends.
    round->setEnabled(round->stops || m_desk.canSend());
    round->setToolTip(round->stops ? u"Stop Claude — the conversation stays"_s : u"Send  ↩ — new line  ⇧↩"_s);
    round->setAccessibleName(round->stops ? u"Stop"_s : u"Send"_s);
    round->update();
    showChips();
}

void ChatComposer::showChips()
{
    // Runs on each change of the desk; an equal list keeps the chips that are there.
    if (m_shownChips == m_desk.attachments())
        return;
    m_shownChips = m_desk.attachments();
    while (m_chipLayout->count() > 1)
        delete m_chipLayout->takeAt(0)->widget();
    int at = 0;
    for (const QString& path : m_shownChips) {
        auto* chip = new AttachmentChip(path);
        connect(chip, &AttachmentChip::removeAsked, this, [this](const QString& removed) { m_desk.detach(removed); });
        m_chipLayout->insertWidget(at++, chip, 0, Qt::AlignVCenter);
    }
    m_chipScroll->setVisible(!m_shownChips.isEmpty());
    // Read after the new chips are in, since the row's size hint depends on them.
    m_chipScroll->setFixedHeight(m_chipRow->sizeHint().height());
}

void ChatComposer::pickFiles()
{
    // An unset chooser counts as a cancelled one: neither the desk nor the focus changes.
    const QStringList chosen = chooseFiles ? chooseFiles() : QStringList{};
    if (chosen.isEmpty())
        return;
    m_desk.attach(chosen);
    m_field->setFocus(Qt::OtherFocusReason);
}

// False lets the key go on to the field as an ordinary paste. Text wins when the clipboard holds
// both text and a picture, and a picture the desk does not take also gives false.
bool ChatComposer::pastedPicture()
{
    const QMimeData* pasted = QApplication::clipboard()->mimeData();
    if (!pasted || pasted->hasText() || !pasted->hasImage())
        return false;
    const QImage image = qvariant_cast<QImage>(pasted->imageData());
    if (image.isNull())
        return false;
    return m_desk.pastePicture(image).has_value();
}

void ChatComposer::restyle()
{
    m_field->restyle(styled(GSFont::body).font(), look().palette);
}

// The field gets its font and palette by a call, so it is restyled when the look changes and when
// Qt polishes the composer before it is first shown.
bool ChatComposer::event(QEvent* event)
{
    const bool handled = KitWidget::event(event);
    if (event->type() == LookScope::changeEventType() || event->type() == QEvent::Polish)
        restyle();
    return handled;
}

bool ChatComposer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field) {
        // The border around the field is painted by the composer and its colour follows the
        // field's focus, so the composer has to repaint too.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            update();
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Enter on the number pad carries KeypadModifier; without this mask it would match
            // neither comparison below. Return with Ctrl or Alt matches neither and passes on.
            const Qt::KeyboardModifiers held = key->modifiers() & ~Qt::KeypadModifier;
            const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            if (isReturn && held == Qt::ShiftModifier) {
                m_field->textCursor().insertText(u"\n"_s);
                return true;
            }
            if (isReturn && held == Qt::NoModifier) {
                // The key is consumed whether or not the desk sends anything, so a plain Return
                // adds no line break.
                m_desk.send();
                return true;
            }
            if (key->matches(QKeySequence::Paste) && pastedPicture())
                return true;
        }
    }
    return KitWidget::eventFilter(watched, event);
}

void ChatComposer::setDropping(bool dropping)
{
    if (dropping != m_dropping) {
        m_dropping = dropping;
        update();
    }
}

void ChatComposer::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt sends leave and drop events only to a widget that accepted the drag, so the tint is
    // switched on together with the acceptance.
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
        setDropping(true);
    }
}

void ChatComposer::dragLeaveEvent(QDragLeaveEvent*)
{
    setDropping(false);
}

void ChatComposer::dropEvent(QDropEvent* event)
{
    // A drop brings no leave event, so the tint is cleared here as well, even when the desk
    // refuses the files.
    setDropping(false);
    if (m_desk.dropFiles(event->mimeData()->urls()))
        event->acceptProposedAction();
}

void ChatComposer::mousePressEvent(QMouseEvent* event)
{
    // A click anywhere on the composer is meant for the message.
    m_field->setFocus(Qt::MouseFocusReason);
    KitWidget::mousePressEvent(event);
}

void ChatComposer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette& palette = look().palette;
    if (m_dropping) {
        QColor tint = palette.accent;
        tint.setAlphaF(0.08);
        painter.fillRect(rect(), tint);
    }
    // A field of 300 by 20 gets a ground of 320 by 34, drawn over the drop tint.
    const QRectF ground = m_field->geometry().adjusted(-10, -7, 10, 7);
    KitPainting::fillRounded(painter, ground, composerFieldRadius, palette.col);
    KitPainting::strokeRoundedInside(painter, ground, composerFieldRadius,
                                     m_field->hasFocus() ? palette.accent : palette.rule);
}

#include "moc_chat_composer.cpp"
