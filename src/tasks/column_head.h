#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class BoardText;
class WeekGlyphButton;

// The head line of a day column and of the pool: the title (in the accent
// colour when marked, as today's is), the count and, for a day, the button
// that makes a new task for it.
class ColumnHead : public QWidget {
    Q_OBJECT
public:
    // No add button without `add`.
    ColumnHead(std::function<void()> add, QWidget* parent = nullptr);

    enum class Title { plain, marked };
    void show(const QString& title, qsizetype count, Title look);

    QString titleText() const;
    QString countText() const;
    bool isMarked() const { return m_marked; }
    WeekGlyphButton* addButton() const { return m_add; }

    // "Wed 11" from "WED 11": every word capitalized.
    static QString capitalized(const QString& title);

private:
    BoardText* m_title;
    BoardText* m_count;
    WeekGlyphButton* m_add = nullptr;
    bool m_marked = false;
};
