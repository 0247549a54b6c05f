#pragma once

#include "ui/kit_button.h"

// A tab's close button: a cross, or an accent dot while the file has unsaved
// edits and the pointer is elsewhere. The cross shows only on the tab in
// front or under the pointer, though the button takes clicks either way.
class TabCloseButton : public KitButton {
    Q_OBJECT
public:
    explicit TabCloseButton(QWidget* parent = nullptr);

    struct State {
        bool isDirty = false;
        // The tab is in front or under the pointer.
        bool shown = false;
    };
    void setState(State state);
    bool showsUnsavedDot() const;
    // How strongly the cross is drawn now: 0 or 1.
    double crossOpacity() const;

    QSize sizeHint() const override { return {18, 18}; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    State m_state;
};
