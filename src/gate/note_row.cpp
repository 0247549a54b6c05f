/*
 * Lays a note's short place above its text inside the row's item button and passes that button's
 * click on as selected, while removal is left to RemovableRow.
 */
#include "gate/note_row.h"

#include "gate/gate_file.h"
#include "ui/kit_button.h"
#include "ui/styled_label.h"

#include <QBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const GSFont notePlaceFont = GSFontStyles::monoStyle(10.5, GSFont::TextStyle::caption2);
const GSFont noteTextFont = GSFontStyles::sansStyle(12.5, GSFont::TextStyle::caption, 1.4);

} // namespace

// The argument is moved into m_note, so the body must read m_note and not note.
NoteRow::NoteRow(GateNote note, QWidget* parent) : RemovableRow(u"Remove this note"_s, parent), m_note(std::move(note))
{
    itemButton()->setToolTip(m_note.location());
    auto* place = new StyledLabel(shortPlace(), notePlaceFont, StyledLabel::role(&Palette::ink3), itemButton());
    // A place too long for the row loses its beginning, which keeps the file name and the line in
    // view.
    place->setElide(Qt::ElideLeft);
    auto* text = new StyledLabel(m_note.text, noteTextFont, StyledLabel::role(&Palette::ink2), itemButton());
    text->setWrapping(0);
    auto* column = new QVBoxLayout(itemButton());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(place);
    column->addWidget(text);
    connect(itemButton(), &KitButton::clicked, this, &NoteRow::selected);
}

QString NoteRow::shortPlace() const
{
    const QString path = GateFile::shortPathOf(m_note.path);
    return m_note.line ? path + u':' + QString::number(*m_note.line) : path;
}

#include "moc_note_row.cpp"
