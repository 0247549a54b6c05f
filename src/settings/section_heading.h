#pragma once

#include "ui/styled_label.h"

// The heading line above a group of settings: the caller's text as given, in
// the small bold label face and the dimmed ink. Callers write it in capitals.
class SectionHeading : public StyledLabel {
    Q_OBJECT
public:
    explicit SectionHeading(QString text, QWidget* parent = nullptr);
};
