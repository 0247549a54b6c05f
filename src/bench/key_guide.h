#pragma once

#include <QList>
#include <QString>

// The bench's keyboard shortcuts as the key guide lists them: the rows of the
// key table the menus take their keys from, so it lists only keys that work.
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
