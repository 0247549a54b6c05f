#pragma once

#include <QList>
#include <QString>

// The bench's keyboard shortcuts as the key guide lists them: fixed text,
// written out here rather than read from the menus. Keys are named as this
// desktop names them: the Command key of the original layout is Ctrl, Option
// is Alt and its Control key is Meta, as Qt maps them.
struct KeyGuide {
    struct Row {
        // The combination as printed; several are separated by two spaces.
        QString keys;
        QString does;
    };

    struct Section {
        // As stored, in sentence case; the guide shows it upper-cased.
        QString title;
        QList<Row> rows;
    };

    // Built once, on first use, and shared for the life of the process.
    static const QList<Section>& sections();
};
