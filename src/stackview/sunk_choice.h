#pragma once

#include "ui/kit_button.h"

#include <QStringList>

class QMenu;

// The stack sheets' pick of one of a few choices, drawn as the sheets' text
// field is: the chosen title in the entry style and a chevron on a sunk
// rounded ground, as tall as a field. A click, Space or Return opens the
// choices as a menu under it; Up and Down step through them in place.
class SunkChoice : public KitButton {
    Q_OBJECT
public:
    // The keys, in order, and the title each shows.
    SunkChoice(QStringList keys, QStringList titles, QWidget* parent = nullptr);

    QString currentKey() const { return m_keys.value(m_current); }
    QString currentTitle() const { return m_titles.value(m_current); }
    // The menu while it shows, none otherwise.
    QMenu* menu() const { return m_menu; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void chosen(const QString& key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void choose(qsizetype index);
    void openMenu();

    QStringList m_keys;
    QStringList m_titles;
    qsizetype m_current = 0;
    QMenu* m_menu = nullptr;
};
