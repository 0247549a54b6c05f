/*
 * Copies the command key table into printed rows, keeping its order; the lambda runs only when the
 * static is first initialised, and later calls return the same list.
 */
#include "bench/key_guide.h"

#include "ui/command_keys.h"

const QList<KeyGuide::Section>& KeyGuide::sections()
{
    static const QList<Section> table = [] {
        QList<Section> sections;
        for (const CommandKeys::GuideSection& section : CommandKeys::guide()) {
            QList<Row> rows;
            for (const CommandKeys::GuideRow& row : section.rows)
                rows.append({CommandKeys::printed(row), row.does});
            sections.append({section.title, rows});
        }
        return sections;
    }();
    return table;
}
