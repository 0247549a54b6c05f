/*
 * Builds a modal that offers each of the log's note choices as a button. The choices are read
 * once, during construction, so a later change to them needs a new chooser. Clicking a note hands
 * it to the log, which merges and clears the choices; Cancel and the shell's dismissal both go to
 * closeChooser(). The log is held by reference in these handlers and must outlive the chooser.
 */
#include "timescreens/note_chooser.h"

#include "time/time_log.h"
#include "ui/kit_button.h"
#include "ui/outline_button.h"
#include "ui/styled_label.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

const GSFont chooserTextStyle = GSFont::small;
const GSFont choiceStyle = GSFont::body;

// A note to choose: its text, wrapped, on a sunk rounded ground.
class NoteChoiceButton : public KitButton {
public:
    NoteChoiceButton(const QString& note, QWidget* parent) : KitButton(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(10, 8, 10, 8);
        auto* label = new StyledLabel(note, choiceStyle, StyledLabel::role(&Palette::ink), this);
        label->setWrapping(0);
        // The label covers most of the button, so mouse events have to pass through it for the
        // button to see hovering and clicks.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(label);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(isHovering() ? look().palette.cardh : look().palette.sunk);
        painter.drawRoundedRect(QRectF(rect()), 5, 5);
    }
};

} // namespace

NoteChooser::NoteChooser(TimeLog& log, QWidget* parent)
    : ModalShell(
          QStringLiteral("Which description?"), 420, [&log] { log.closeChooser(); }, parent)
{
    setObjectName(QStringLiteral("noteChooser"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(8);
    auto* lead =
        new StyledLabel(QStringLiteral("These entries describe themselves differently. One survives the merge."),
                        chooserTextStyle, StyledLabel::role(&Palette::dim), content);
    lead->setWrapping(0);
    column->addWidget(lead);
    for (const QString& note : log.noteChoices()) {
        auto* choice = new NoteChoiceButton(note, content);
        choice->setObjectName(QStringLiteral("noteChoice"));
        // The note is captured by value because `note` refers into the log's list, which
        // chooseNote() clears while handling the click.
        connect(choice, &KitButton::clicked, this, [&log, note] { log.chooseNote(note); });
        column->addWidget(choice);
    }
    setContent(content);
    footer()->addStretch(1);
    auto* cancel = new OutlineButton(QStringLiteral("Cancel"), GSFont::buttonSmall, 14, 8, 5);
    cancel->setObjectName(QStringLiteral("noteChooserCancel"));
    connect(cancel, &KitButton::clicked, this, [&log] { log.closeChooser(); });
    footer()->addWidget(cancel);
}

#include "moc_note_chooser.cpp"
