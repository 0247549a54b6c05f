#pragma once

#include "ui/segment_track.h"

class AppState;

// The stack section's tab strip: projects, packages and services, bound to
// the window's stack tab both ways.
class TavrinTabs : public SegmentTrack {
    Q_OBJECT
public:
    explicit TavrinTabs(AppState& state, QWidget* parent = nullptr);
};
