#pragma once

#include "text/toward.h"
#include "ui/kit_widget.h"

#include <QString>

class QLineEdit;
class StyledLabel;

// The bar over a terminal that finds text in its lines: the find field, the
// count of matches and where the one shown stands among them, the steps to
// the previous (older) and the next match, and Done. Enter steps to the
// previous match, up the scrollback; Shift+Enter to the next; Escape closes
// the bar and gives the terminal back the keys. It only shows and forwards:
// the view finds.
class TerminalFindBar : public KitWidget {
    Q_OBJECT

public:
    explicit TerminalFindBar(QWidget* parent);

    QLineEdit& field() const { return *m_field; }
    // Shows the bar with the keys in its field, its text selected.
    void open();
    void setCount(const QString& count);
    QString count() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void textChanged(const QString& text);
    void stepped(Toward toward);
    void closed();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Keys the field leaves stop at the bar, short of the terminal.
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void close();
    void place();

    QLineEdit* m_field;
    StyledLabel* m_count;
};
