#pragma once

#include <QString>

#include <functional>

class QWidget;

// What a stack tab with nothing in it shows: a title, a sentence of why, and
// the button to the next step, centred in the tab. The widget is named
// `name`, its title `name` + "Title" and its button `actionName`.
struct StackEmptyState {
    QString name;
    QString title;
    QString note;
    QString action;
    QString actionName;

    QWidget* make(std::function<void()> act, QWidget* parent) const;
};
