#include "support/wait_until.h"
#include "ui/calendar_field.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

struct OpeningKeys {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

class CalendarFieldKeys : public testing::TestWithParam<OpeningKeys> {};

// The calendar opens from the keyboard as from the field's arrow.
TEST_P(CalendarFieldKeys, OpenTheCalendar)
{
    QWidget window;
    auto* field = new QDateEdit(QDate(2026, 3, 5));
    (new QVBoxLayout(&window))->addWidget(field);
    CalendarField::install(*field);
    window.show();
    field->setFocus();
    ASSERT_TRUE(waitUntil([field] { return field->hasFocus(); }));
    QTest::keyClick(field, GetParam().key, GetParam().modifiers);
    QWidget* calendar = field->calendarWidget()->window();
    EXPECT_TRUE(waitUntil([calendar] { return calendar->isVisible(); }));
    EXPECT_EQ(field->date(), QDate(2026, 3, 5)) << "the keys open the calendar and leave the date";
}

INSTANTIATE_TEST_SUITE_P(Keys, CalendarFieldKeys,
                         testing::Values(OpeningKeys{"F4", Qt::Key_F4, Qt::NoModifier},
                                         OpeningKeys{"AltDown", Qt::Key_Down, Qt::AltModifier}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every day and every weekday's head is in the palette's text colour, the
// weekend too, which the stock calendar paints in red.
TEST(CalendarField, WeekendTakesThePalettesInk)
{
    QDateEdit field(QDate(2026, 3, 5));
    CalendarField::install(field);
    const QCalendarWidget& calendar = *field.calendarWidget();
    const auto* view = calendar.findChild<QTableView*>();
    ASSERT_NE(view, nullptr);
    const QAbstractItemModel& model = *view->model();
    const QPalette palette = calendar.palette();
    const QList<QColor> inks{palette.color(QPalette::Active, QPalette::Text),
                             palette.color(QPalette::Disabled, QPalette::Text)};
    int checked = 0;
    for (int row = 0; row < model.rowCount(); ++row)
        for (int column = 0; column < model.columnCount(); ++column) {
            const QModelIndex cell = model.index(row, column);
            if (model.data(cell).toString().isEmpty())
                continue;
            const QColor ink = model.data(cell, Qt::ForegroundRole).value<QBrush>().color();
            EXPECT_TRUE(inks.contains(ink)) << model.data(cell).toString().toStdString() << " in "
                                            << ink.name().toStdString();
            ++checked;
        }
    EXPECT_GE(checked, 7 + 28);
}

} // namespace
