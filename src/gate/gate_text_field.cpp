/*
 * Wraps a frameless line edit over a hairline and passes on its typing, Return and Escape as
 * signals of its own. Colours and font come from the current look, applied at construction, on a
 * look change and whenever the field is shown.
 */
#include "gate/gate_text_field.h"

#include "ui/hairline.h"
#include "ui/look_scope.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

const GSFont gateFieldFont = GSFontStyles::sansStyle(12.5, GSFont::TextStyle::caption);
constexpr int gateFieldPaddingBelow = 5;

} // namespace

GateTextField::GateTextField(const QString& prompt, QWidget* parent) : KitWidget(parent), m_edit(new QLineEdit(this))
{
    m_edit->setFrame(false);
    // The line edit keeps two pixels of its own inside its left edge; the
    // typed text lines up with the text above it.
    m_edit->setTextMargins(-2, 0, 0, 0);
    m_edit->setPlaceholderText(prompt);
    // Keys go to the line edit, which has the focus, so Escape has to be caught by a filter on it.
    m_edit->installEventFilter(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(gateFieldPaddingBelow);
    column->addWidget(m_edit);
    column->addWidget(new Hairline(Qt::Horizontal, this));
    // textEdited speaks for the user's typing but not for setText, so text written back from
    // outside is not reported as an edit.
    connect(m_edit, &QLineEdit::textEdited, this, &GateTextField::edited);
    connect(m_edit, &QLineEdit::returnPressed, this, &GateTextField::submitted);
    restyle();
}

void GateTextField::setText(const QString& text)
{
    // QLineEdit::setText also drops the selection and the undo history, so an equal text is not
    // written again.
    if (m_edit->text() != text)
        m_edit->setText(text);
}

void GateTextField::takeFocus()
{
    m_edit->setFocus(Qt::OtherFocusReason);
}

bool GateTextField::event(QEvent* event)
{
    const bool handled = KitWidget::event(event);
    if (event->type() == LookScope::changeEventType() || event->type() == QEvent::Show)
        restyle();
    return handled;
}

bool GateTextField::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true ends Escape here: neither the line edit nor the widgets around it see that
    // press. Other keys pass through untouched.
    if (watched == m_edit && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        Q_EMIT cancelled();
        return true;
    }
    return KitWidget::eventFilter(watched, event);
}

void GateTextField::restyle()
{
    const Look current = look();
    m_edit->setFont(styled(gateFieldFont).font());
    // Starts from the edit's own palette, so that roles other than the two set here keep their
    // colours.
    QPalette colours = m_edit->palette();
    colours.setColor(QPalette::PlaceholderText, current.palette.dim);
    colours.setColor(QPalette::Text, current.palette.ink2);
    m_edit->setPalette(colours);
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; border: none; padding: 0; }")
                              .arg(current.palette.ink2.name()));
}

#include "moc_gate_text_field.cpp"
