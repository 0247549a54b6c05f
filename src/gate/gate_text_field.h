#pragma once

#include "ui/kit_widget.h"

class QLineEdit;

// The plain, borderless field the gate's notes and checklist type into, over
// a hairline. Return submits; Escape cancels.
class GateTextField : public KitWidget {
    Q_OBJECT
public:
    explicit GateTextField(const QString& prompt, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_edit; }
    // Shows the text unless the field already holds it, so typing keeps its
    // cursor.
    void setText(const QString& text);
    void takeFocus();

Q_SIGNALS:
    void edited(const QString& text);
    void submitted();
    void cancelled();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restyle();

    QLineEdit* m_edit;
};
