/*
 * Keeps the strip and the window's stored tab in step: a click writes to the place, and the
 * place's change signal moves the selection.
 */
#include "stackview/tavrin_tabs.h"

#include "app/app_state.h"

TavrinTabs::TavrinTabs(AppState& state, QWidget* parent) : SegmentTrack(parent)
{
    setObjectName(QStringLiteral("tavrinTabs"));
    setAccessibleName(QStringLiteral("Stack tabs"));
    // The order must match the values of TavrinTab, since indexes are cast to it and back.
    setSegments({{QStringLiteral("Projects"), {}}, {QStringLiteral("Packages"), {}}, {QStringLiteral("Services"), {}}});
    const auto follow = [this, &state] { setSelectedIndex(int(state.place().tavrinTab())); };
    follow();
    connect(&state.place(), &BenchPlace::tavrinTabChanged, this, follow);
    connect(this, &SegmentedControl::segmentClicked, this,
            [&state](int index) { state.place().setTavrinTab(TavrinTab(index)); });
}

#include "moc_tavrin_tabs.cpp"
