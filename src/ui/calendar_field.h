#pragma once

class QDateTimeEdit;

// A date field with the kit's calendar: it opens from the field's arrow and,
// as a popup list does, from the keyboard with F4 or Alt+Down, and shows
// every day in the look's ink, where the stock calendar paints the weekend
// in a fixed red that neither look has.
namespace CalendarField {

void install(QDateTimeEdit& field);

} // namespace CalendarField
