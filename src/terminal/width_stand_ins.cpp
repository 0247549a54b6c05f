#include "terminal/width_stand_ins.h"

#include "terminal/character_width.h"

#include <QList>

#include <vterm.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

// Unassigned code points the engine takes for two columns and for one.
constexpr char32_t standInWide = 0x3F000;
constexpr char32_t standInNarrow = 0xE1000;
// A mark is a pair of variation selectors, which the engine joins to the
// character before; no text puts two selectors in a row.
constexpr char32_t standInSelectors = 0xE0100;
constexpr char32_t standInSelectorCount = 240;
constexpr char32_t standInMarkLeads = 0xE01E0;
// Stand-ins of each kind, as many as sixteen leads make pairs; far more than
// the characters that need one.
constexpr std::size_t standInRoom = 16 * standInSelectorCount;

QByteArray standInUtf8(char32_t character)
{
    return QString::fromUcs4(&character, 1).toUtf8();
}

// Which characters need a stand-in, found by measuring each on an engine of
// its own the first time it comes, and the stand-ins given out so far.
class StandInTable {
public:
    StandInTable() : m_probe(vterm_new(1, 8))
    {
        vterm_set_utf8(m_probe, 1);
        vterm_screen_reset(vterm_obtain_screen(m_probe), 1);
    }
    ~StandInTable() { vterm_free(m_probe); }

    QByteArray forEngine(char32_t character, const QByteArray& utf8)
    {
        const std::lock_guard hold(m_lock);
        const int columns = CharacterWidth::columns(character);
        if (engineColumns(character, utf8) == columns)
            return utf8;
        if (const auto known = m_standIns.find(character); known != m_standIns.end())
            return known->second;
        std::vector<char32_t>& given = m_given[std::size_t(columns)];
        // Past the room, the character goes as it is.
        if (given.size() == standInRoom)
            return utf8;
        QByteArray standIn = bytesOf(columns, char32_t(given.size()));
        given.push_back(character);
        m_standIns.emplace(character, standIn);
        return standIn;
    }

    QString shown(const QString& text)
    {
        const QList<uint> characters = text.toUcs4();
        QString result;
        const std::lock_guard hold(m_lock);
        for (qsizetype i = 0; i < characters.size(); ++i) {
            const char32_t character = characters[i];
            char32_t original = character;
            if (character >= standInWide && character < standInWide + standInRoom)
                original = given(2, character - standInWide, character);
            else if (character >= standInNarrow && character < standInNarrow + standInRoom)
                original = given(1, character - standInNarrow, character);
            else if (character >= standInMarkLeads && character < standInSelectors + standInSelectorCount &&
                     i + 1 < characters.size() && characters[i + 1] >= standInSelectors &&
                     characters[i + 1] < standInSelectors + standInSelectorCount) {
                const char32_t index =
                    (character - standInMarkLeads) * standInSelectorCount + (characters[i + 1] - standInSelectors);
                if (index < m_given[0].size()) {
                    original = m_given[0][index];
                    ++i;
                }
            }
            result += QString::fromUcs4(&original, 1);
        }
        return result;
    }

private:
    int engineColumns(char32_t character, const QByteArray& utf8)
    {
        std::int8_t& known = m_engineColumns[character];
        if (known == unmeasured) {
            // After a letter, which a mark joins. A character that joins
            // the letter and still moves the cursor, or that neither joins
            // nor moves it, fits none of the table's widths.
            const QByteArray probe = "\r\x1b[Ka" + utf8;
            vterm_input_write(m_probe, probe.constData(), std::size_t(probe.size()));
            VTermPos position;
            vterm_state_get_cursorpos(vterm_obtain_state(m_probe), &position);
            VTermScreenCell first;
            vterm_screen_get_cell(vterm_obtain_screen(m_probe), VTermPos{0, 0}, &first);
            const int moved = position.col - 1;
            const bool joined = first.chars[1] != 0;
            known = std::int8_t(joined == (moved == 0) ? moved : -1);
        }
        return known;
    }

    static QByteArray bytesOf(int columns, char32_t index)
    {
        if (columns == 2)
            return standInUtf8(standInWide + index);
        if (columns == 1)
            return standInUtf8(standInNarrow + index);
        return standInUtf8(standInMarkLeads + index / standInSelectorCount) +
               standInUtf8(standInSelectors + index % standInSelectorCount);
    }

    char32_t given(int columns, char32_t index, char32_t otherwise) const
    {
        const std::vector<char32_t>& list = m_given[std::size_t(columns)];
        return index < list.size() ? list[index] : otherwise;
    }

    std::mutex m_lock;
    VTerm* m_probe;
    static constexpr std::int8_t unmeasured = -2;
    std::vector<std::int8_t> m_engineColumns = std::vector<std::int8_t>(0x110000, unmeasured);
    std::unordered_map<char32_t, QByteArray> m_standIns;
    // By the columns the table gives: the characters behind each stand-in.
    std::vector<char32_t> m_given[3];
};

StandInTable& standInTable()
{
    static StandInTable table;
    return table;
}

} // namespace

QByteArray WidthStandIns::forEngine(char32_t character, const QByteArray& utf8)
{
    return standInTable().forEngine(character, utf8);
}

TerminalCell WidthStandIns::shown(TerminalCell cell)
{
    // Every stand-in lies past the first plane.
    if (std::ranges::any_of(cell.text, [](QChar unit) { return unit.isHighSurrogate(); }))
        cell.text = standInTable().shown(cell.text);
    return cell;
}
