#pragma once

#include "support/wait_until.h"

#include <QWidget>

#include <gtest/gtest.h>

// The last child of `window` named `name` that is (or comes to be) shown, as a
// page rebuilt by a phase change shows it; none, with a failure, when none
// comes.
template <class Widget> Widget* shownWidget(QWidget& window, const QString& name)
{
    Widget* found = nullptr;
    EXPECT_TRUE(waitUntil([&] {
        found = nullptr;
        for (Widget* candidate : window.findChildren<Widget*>(name))
            if (candidate->isVisibleTo(&window))
                found = candidate;
        return found != nullptr;
    })) << name.toStdString();
    return found;
}
