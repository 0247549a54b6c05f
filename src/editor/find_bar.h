#pragma once

#include "text/text_range.h"
#include "text/toward.h"
#include "ui/kit_widget.h"

#include <QList>

class DiffEditorView;
class QLineEdit;
class QWidget;
class StyledLabel;

// The bar over an editor's text that finds a string in it: a find field with
// the count of matches and where the selection stands among them, the steps
// to the previous and the next match, and, when asked for, a replace field
// that replaces the selected match or all of them as one undo step. Escape
// closes it and gives the text back the keys.
class FindBar : public KitWidget {
    Q_OBJECT

public:
    // The bar of an editor, made on first need.
    static FindBar& of(DiffEditorView& editor);

    explicit FindBar(DiffEditorView& editor);

    QLineEdit& findField() const { return *m_find; }
    QLineEdit& replaceField() const { return *m_replace; }
    bool showsReplace() const;
    // "3 of 12", "12 found" or "Not found"; empty without a search string.
    QString count() const;

    enum class Rows { findOnly, withReplace };
    // Shows the bar with the keys in its find field (and its replace row when
    // asked for).
    void open(Rows rows);
    void close();
    // Selects the next (or previous) match, going round.
    void step(Toward toward);
    // The editor's selection becomes the search string.
    void useSelection();
    // Replaces the selected match and selects the next one.
    void replace();
    // Replaces every match, as one undo step.
    void replaceAll();

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QList<TextRange> matches() const;
    TextRange selection() const;
    void place();
    void refreshCount();
    // Tells the editor what its ruler marks: the search string while the bar
    // shows, nothing once it is closed.
    void reportFind();

    DiffEditorView& m_editor;
    QLineEdit* m_find;
    QWidget* m_replaceRow;
    QLineEdit* m_replace;
    StyledLabel* m_count;
};
