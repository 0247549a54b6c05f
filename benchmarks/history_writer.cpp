#include "history_writer.h"

#include <algorithm>

QByteArray Dice::line()
{
    static constexpr const char* words[] = {"value",  "count", "index", "result", "buffer", "total",
                                            "offset", "name",  "items", "state",  "limit",  "step"};
    QByteArray text = "    ";
    const int count = 3 + below(6);
    for (int i = 0; i < count; ++i)
        text += QByteArray(words[below(12)]) + (i + 1 < count ? " " : ";\n");
    return text;
}

HistoryWriter::HistoryWriter(int fileCount, int perFolder, int commits) : m_dice(11), m_target(commits)
{
    for (int n = 0; n < fileCount; ++n) {
        const QByteArray path =
            "src/module" + QByteArray::number(n / perFolder) + "/file" + QByteArray::number(n) + ".c";
        QList<QByteArray> lines;
        for (int l = 0; l < 30; ++l)
            lines << m_dice.line();
        m_files.push_back({path, lines});
    }
}

QByteArray HistoryWriter::stream()
{
    std::vector<int> all(m_files.size());
    for (int i = 0; i < int(all.size()); ++i)
        all[i] = i;
    commit("refs/heads/main", {}, {}, all);
    const int forkAt = std::min(1000, m_target / 10);
    const int farLength = std::min(2000, m_target / 10);
    int mainCount = 1;
    while (m_count < m_target) {
        if (mainCount == forkAt && !m_farDone) {
            const Files saved = m_files;
            const int from = m_mark;
            for (int i = 0; i < farLength && m_count < m_target; ++i)
                commit("refs/heads/far", i == 0 ? from : 0, {}, {edit()});
            m_files = saved;
            m_farDone = true;
        } else if (mainCount % 25 == 0 && m_count + 3 <= m_target) {
            const int from = m_mainTip;
            std::vector<int> touched;
            for (int i = 0; i < 2; ++i) {
                touched.push_back(edit());
                commit("refs/heads/topic", i == 0 ? from : 0, {}, {touched.back()});
            }
            m_mainTip = from;
            commit("refs/heads/main", from, m_mark, touched);
        } else {
            commit("refs/heads/main", m_mainTip, {}, {edit()});
        }
        ++mainCount;
    }
    return std::move(m_out);
}

int HistoryWriter::edit()
{
    const int n = m_dice.below(int(m_files.size()));
    File& file = m_files[n];
    if (m_dice.below(5) == 0)
        file.lines.insert(m_dice.below(int(file.lines.size()) + 1), m_dice.line());
    else
        file.lines[m_dice.below(int(file.lines.size()))] = m_dice.line();
    return n;
}

void HistoryWriter::commit(const QByteArray& ref, int from, int merge, const std::vector<int>& changed)
{
    ++m_count;
    ++m_mark;
    const QByteArray when = QByteArray::number(1'600'000'000 + m_count * 60) + " +0000";
    const QByteArray message = "Change " + QByteArray::number(m_count) + "\n";
    m_out += "commit " + ref + "\nmark :" + QByteArray::number(m_mark) + "\n";
    m_out += "author A U Thor <author@example.com> " + when + "\n";
    m_out += "committer C O Mitter <committer@example.com> " + when + "\n";
    m_out += "data " + QByteArray::number(message.size()) + "\n" + message;
    if (from)
        m_out += "from :" + QByteArray::number(from) + "\n";
    if (merge)
        m_out += "merge :" + QByteArray::number(merge) + "\n";
    for (const int n : changed) {
        const QByteArray content = m_files[n].lines.join();
        m_out += "M 100644 inline " + m_files[n].path + "\ndata " + QByteArray::number(content.size()) + "\n" +
                 content + "\n";
    }
    m_out += "\n";
    if (ref == "refs/heads/main")
        m_mainTip = m_mark;
}
