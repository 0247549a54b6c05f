#pragma once

#include "model/raw_text_enum.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <array>

class WireReader;

// An open issue of a repository as a batch read gives it.
struct Issue {
    enum class State { open, closed };

    QString id;
    qint64 number = 0;
    QString title;
    State state = State::open;
    QDateTime createdAt;
    QDateTime updatedAt;

    static Issue read(WireReader& reader, const QJsonObject& object);

    friend bool operator==(const Issue&, const Issue&) = default;
};

template <> struct RawTexts<Issue::State> {
    static constexpr auto cases = std::to_array<RawTextCase<Issue::State>>({
        {Issue::State::open, "OPEN"},
        {Issue::State::closed, "CLOSED"},
    });
};
