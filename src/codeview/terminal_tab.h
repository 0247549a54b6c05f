#pragma once

#include "ui/kit_button.h"

class ShellSession;
class TabCloseButton;

// One shell's tab in the terminal panel's header: the terminal symbol, the
// shell's title (cut in its middle past 220 points) and a close mark that shows
// on the front tab and under the pointer. A click brings the shell to the
// front; the close mark ends it.
class TerminalTab : public KitButton {
    Q_OBJECT

public:
    explicit TerminalTab(ShellSession& session, QWidget* parent = nullptr);

    ShellSession& session() const { return m_session; }
    void setActive(bool active);
    bool isActive() const { return m_active; }
    TabCloseButton* closeButton() const { return m_close; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void closeClicked();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QFont titleFont() const;
    QString shownTitle() const;
    void refresh();

    ShellSession& m_session;
    TabCloseButton* m_close;
    bool m_active = false;
};
