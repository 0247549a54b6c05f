#include "ui/modal_frame.h"

#include "ui/accent_button.h"
#include "ui/modal_shell.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

ModalFrame ModalFrame::build(ModalShell& shell, const QString& heading, const QString& lead, const QString& accentTitle,
                             const QString& quietTitle, int noteLines)
{
    ModalFrame frame;
    auto* body = new QWidget;
    frame.column = new QVBoxLayout(body);
    frame.column->setContentsMargins(22, 20, 22, 20);
    frame.column->setSpacing(16);
    auto* headingBlock = new QVBoxLayout;
    headingBlock->setSpacing(6);
    headingBlock->addWidget(new StyledLabel(heading, headingStyle, StyledLabel::role(&Palette::ink)));
    auto* leadLine = new StyledLabel(lead, leadStyle, StyledLabel::role(&Palette::ink2));
    leadLine->setWrapping(0);
    headingBlock->addWidget(leadLine);
    frame.column->addLayout(headingBlock);
    shell.setContent(body);

    frame.note = new StyledLabel(QString(), smallStyle, StyledLabel::role(&Palette::dim));
    frame.note->setWrapping(noteLines);
    shell.footer()->addWidget(frame.note, 1, Qt::AlignVCenter);
    frame.cancel = new QuietButton(quietTitle, buttonStyle);
    shell.footer()->addWidget(frame.cancel);
    frame.accent = new AccentButton(accentTitle, buttonStyle, 16, 8, 6);
    shell.footer()->addWidget(frame.accent);
    return frame;
}
