#pragma once

#include "ui/growing_text_box.h"
#include "ui/kit_widget.h"

#include <QStringList>

#include <functional>

class ChatDesk;
class GlyphButton;
class KitButton;
class QHBoxLayout;
class QScrollArea;

// The bottom of the chat while the agent waits on nothing: the files going
// with the message, the attach button, the message growing from one line to
// eight, and the round send button that turns into a stop button while the
// agent works and there is nothing to send. Return sends, Shift+Return breaks
// the line, Ctrl+V with a picture attaches it; files dropped anywhere on it
// are attached. It shows and edits the message of its ChatDesk.
class ChatComposer : public KitWidget {
    Q_OBJECT

public:
    explicit ChatComposer(ChatDesk& desk, QWidget* parent = nullptr);

    // Asks the user for files; the app's opens the file chooser.
    std::function<QStringList()> chooseFiles;

    QPlainTextEdit& field() const { return *m_field; }
    GlyphButton& attachButton() const { return *m_attach; }
    // The send or stop button.
    KitButton& sendButton() const { return *m_send; }
    bool showsStop() const;
    QStringList chips() const;
    // Files are dragged over it.
    bool isDropping() const { return m_dropping; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showDesk();
    void showChips();
    void restyle();
    void pickFiles();
    // Ctrl+V with a picture and no text on the clipboard attaches the picture.
    bool pastedPicture();
    void setDropping(bool dropping);

    ChatDesk& m_desk;
    QWidget* m_chipRow;
    QHBoxLayout* m_chipLayout;
    QScrollArea* m_chipScroll;
    GlyphButton* m_attach;
    GrowingTextBox* m_field;
    KitButton* m_send;
    QStringList m_shownChips;
    bool m_dropping = false;
};
