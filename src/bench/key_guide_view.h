#pragma once

#include <QWidget>

class AppWide;

// The "Keys" window's content: the key guide's sections, one row per
// shortcut, in a quiet scroll view. It only scrolls.
class KeyGuideView : public QWidget {
    Q_OBJECT

public:
    // Width of the keys column; it stays the same at every text scale.
    static constexpr int keysWidth = 170;

    explicit KeyGuideView(QWidget* parent = nullptr);

    // The one "Keys" window, made on first use and brought forward after that.
    static KeyGuideView* open(AppWide& wide);
};
