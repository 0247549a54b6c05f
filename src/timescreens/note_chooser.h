#pragma once

#include "ui/modal_shell.h"

class TimeLog;

// "Which description?": the notes of the entries about to be merged, one
// button each; the chosen one survives the merge. Cancel and the frame's
// dismissal merge nothing.
class NoteChooser : public ModalShell {
    Q_OBJECT
public:
    NoteChooser(TimeLog& log, QWidget* parent = nullptr);
};
