#include "ui/calendar_field.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QMouseEvent>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTextCharFormat>

namespace {

// Opens the field's calendar, as a click on its arrow does.
void openCalendar(QDateTimeEdit& field)
{
    // The field opens its calendar only on a press on its arrow, which it
    // finds where the style draws a combo box's arrow.
    QStyleOptionComboBox option;
    option.initFrom(&field);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QPoint arrow =
        field.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &field).center();
    QMouseEvent press(QEvent::MouseButtonPress, arrow, field.mapToGlobal(arrow), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&field, &press);
}

} // namespace

void CalendarField::install(QDateTimeEdit& field)
{
    field.setCalendarPopup(true);
    // An empty format leaves every day to the calendar's palette, the app's.
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        field.calendarWidget()->setWeekdayTextFormat(Qt::DayOfWeek(day), QTextCharFormat());
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_F4), QKeySequence(Qt::ALT | Qt::Key_Down)}) {
        auto* shortcut = new QShortcut(keys, &field, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, &field, [&field] { openCalendar(field); });
    }
}
