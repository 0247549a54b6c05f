/*
 * Builds a modal warning from a list of titled buttons and turns the click into an index in that
 * list; the save question maps this index on to an answer.
 */
#include "app/alert_question.h"

#include "ui/outside_text.h"

#include <QPushButton>

// `buttons` must not be empty and `escape` must be a valid index in it, since both are used
// unchecked.
qsizetype AlertQuestion::ask(QWidget* parent, const QString& message, const QString& informativeText,
                             const QList<std::pair<QString, QMessageBox::ButtonRole>>& buttons, qsizetype escape)
{
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    box.setText(message);
    box.setInformativeText(informativeText);
    // Questions name branches, files and agents' words.
    OutsideText::plain(box);
    QList<QPushButton*> added;
    for (const auto& [title, role] : buttons)
        added.append(box.addButton(title, role));
    box.setDefaultButton(added.first());
    box.setEscapeButton(added[escape]);
    box.exec();
    // A clicked button that isn't in the list gives -1, which counts as escape.
    const qsizetype chosen = added.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
    return chosen < 0 ? escape : chosen;
}

SaveAnswer AlertQuestion::askToSave(QWidget* parent, const SavePrompt& prompt)
{
    // Same order as the buttons below: index 1 is Cancel, also the escape index.
    constexpr SaveAnswer answers[] = {SaveAnswer::save, SaveAnswer::cancel, SaveAnswer::dontSave};
    return answers[ask(parent, prompt.message, prompt.informativeText,
                       {{QStringLiteral("Save"), QMessageBox::AcceptRole},
                        {QStringLiteral("Cancel"), QMessageBox::RejectRole},
                        {QStringLiteral("Don't Save"), QMessageBox::DestructiveRole}},
                       1)];
}
