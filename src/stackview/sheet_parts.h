#pragma once

#include "ui/gs_font.h"

#include <QString>

class AccountAdd;
class OutlineButton;
class QVBoxLayout;
class QWidget;
class StyledLabel;

// The pieces the stack's add sheets lay out alike: the padded content
// column, the texts of their rows and notes, the failure line and the footer
// buttons.
struct SheetParts {
    static inline const GSFont entryStyle = GSFont::body;
    static inline const GSFont noteStyle = GSFont::small;
    static inline const GSFont monoLabelStyle = GSFont::label;
    static inline const GSFont buttonStyle = GSFont::buttonSmall;

    // A column 12 apart inside 20 of padding.
    static QVBoxLayout* column(QWidget* content);
    // One line in the entry style and the ink, cut short when too long.
    static StyledLabel* entry(const QString& text, QWidget* parent);
    // One line in the mono label style, dimmed, cut short when too long.
    static StyledLabel* monoLabel(const QString& text, QWidget* parent);
    // A dimmed note that wraps onto as many lines as it needs.
    static StyledLabel* note(QWidget* parent);
    // The failure line, in the danger colour; hidden while there is none.
    static StyledLabel* failure(QWidget* parent);
    static void showFailure(StyledLabel& line, const AccountAdd& add);
    static OutlineButton* button(const QString& title);
};
