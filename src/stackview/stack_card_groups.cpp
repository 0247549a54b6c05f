#include "stackview/stack_card_groups.h"

#include "screenkit/verdict_pill.h"
#include "stack/stack_color.h"
#include "stack/upgrade_command.h"
#include "ui/styled_label.h"

#include <QBoxLayout>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

constexpr int groupsSpacing = 12;
constexpr int groupSpacing = 10;
constexpr int groupHeaderSpacing = 6;
constexpr int rowSpacing = 8;
constexpr int prerequisiteIndent = 12;

StyledLabel* paperText(const QString& text, const GSFont& font, double opacity, QWidget* parent)
{
    return new StyledLabel(text, font, StyledLabel::fixed(StackColor::faded(StackColor::stackPaper, opacity)), parent);
}

StyledLabel* sageText(const QString& text, const GSFont& font, QWidget* parent)
{
    return new StyledLabel(text, font, StyledLabel::fixed(StackColor::stackSlate), parent);
}

// A straight rule or bar of one pixel in sage at 0.28.
class GroupRule : public QWidget {
public:
    GroupRule(Qt::Orientation orientation, QWidget* parent) : QWidget(parent)
    {
        if (orientation == Qt::Horizontal)
            setFixedHeight(1);
        else
            setFixedWidth(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), StackColor::faded(StackColor::stackSlate, 0.28));
    }
};

std::optional<QString> commandOf(const UpgradeStep& step, const QString& registry)
{
    const auto line = UpgradeCommand::command(step, registry);
    return line ? std::optional(*line) : std::nullopt;
}

// Whether a package line ends in the package's verdict pill.
enum class Verdict { left, shown };

QWidget* packageLine(const CardPackage& card, Verdict verdict, QWidget* parent)
{
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(rowSpacing);
    StyledLabel* name = paperText(card.name, GSFont::small, 1, line);
    name->setElide(Qt::ElideRight);
    name->setObjectName(u"packageName"_s);
    row->addWidget(name, 0);
    row->addWidget(paperText(card.jumpText(), GSFont::monoTiny, 0.5, line));
    row->addStretch(1);
    if (verdict == Verdict::shown && card.state)
        row->addWidget(new VerdictPill(*card.state, card.plan.size(), line));
    return line;
}

// A row's widget and its column, which starts with the package line.
std::pair<QWidget*, QVBoxLayout*> rowWithLine(const CardPackage& card, Verdict verdict, int spacing, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    column->addWidget(packageLine(card, verdict, row));
    return {row, column};
}

QWidget* readyRow(const CardPackage& card, QWidget* parent)
{
    const auto [row, column] = rowWithLine(card, Verdict::left, 4, parent);
    if (!card.to.isEmpty()) {
        if (const auto command = commandOf(UpgradeStep{card.name, card.from, card.to, std::nullopt}, card.registry))
            column->addWidget(new CommandBlock(*command, {}, row));
    }
    return row;
}

QWidget* verdictRow(const CardPackage& card, QWidget* parent)
{
    const auto [row, column] = rowWithLine(card, Verdict::shown, 6, parent);
    if (card.plan.size() >= 2) {
        auto* first = new QWidget(row);
        auto* indent = new QHBoxLayout(first);
        indent->setContentsMargins(0, 0, 0, 0);
        indent->setSpacing(prerequisiteIndent - 1);
        indent->addWidget(new GroupRule(Qt::Vertical, first));
        auto* steps = new QVBoxLayout;
        steps->setSpacing(6);
        StyledLabel* text = sageText(StackCardGroups::prerequisite(card), GSFont::small, first);
        text->setWrapping(0);
        steps->addWidget(text);
        if (const auto command = commandOf(card.plan.first(), card.registry))
            steps->addWidget(new CommandBlock(*command, {}, first));
        indent->addLayout(steps, 1);
        column->addWidget(first);
    }
    return row;
}

using RowMaker = QWidget* (*)(const CardPackage&, QWidget*);

QWidget* behindRow(const CardPackage& card, QWidget* parent)
{
    return packageLine(card, Verdict::left, parent);
}

QWidget* groupBox(const QString& title, qsizetype count, QWidget* parent, QVBoxLayout*& content)
{
    auto* group = new QWidget(parent);
    group->setObjectName(title);
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(groupSpacing);
    auto* header = new QVBoxLayout;
    header->setSpacing(groupHeaderSpacing);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    titleRow->addWidget(sageText(title.toUpper(), GSFont::sectionLabel, group));
    titleRow->addStretch(1);
    titleRow->addWidget(sageText(QString::number(count), GSFont::monoMeta, group));
    header->addLayout(titleRow);
    header->addWidget(new GroupRule(Qt::Horizontal, group));
    column->addLayout(header);
    content = column;
    return group;
}

void addCaption(QVBoxLayout* column, const QString& caption, QWidget* group)
{
    StyledLabel* label = sageText(caption, GSFont::small, group);
    label->setWrapping(0);
    column->addWidget(label);
}

} // namespace

StackCardGroups::StackCardGroups(const UpgradeSplit& split, const std::optional<QString>& repo, Reach reach,
                                 CommandBlock::OpenInTerminal openInTerminal, QWidget* parent)
    : KitWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(groupsSpacing);

    // The npm packages ready together go as one line run in the repository;
    // ready packages of other registries follow with their own commands.
    const std::optional<QString> batch = UpgradeCommand::batchCommand(split.ready, u"npm"_s);
    QList<CardPackage> otherReady;
    for (const CardPackage& card : split.ready) {
        if (card.registry != u"npm"_s)
            otherReady.append(card);
    }
    const struct {
        QString title;
        qsizetype count;
        std::optional<QString> lead;
        const QList<CardPackage>* cards;
        RowMaker row;
        Group kind;
        QString caption;
    } groups[] = {
        {u"Ready to upgrade"_s, split.ready.size(), batch, &otherReady, readyRow, Group::ready,
         u"Checked together — no two of these conflict once both move."_s},
        {u"Ready, one at a time"_s, split.readySeparately.size(), std::nullopt, &split.readySeparately, readyRow,
         Group::ready, u"Clear on their own, but they conflict with the batch above."_s},
        {u"Blocked"_s, split.blocked.size(), std::nullopt, &split.blocked, verdictRow, Group::other, QString()},
        {u"Needs a manual check"_s, split.needsCheck.size(), std::nullopt, &split.needsCheck, verdictRow, Group::other,
         QString()},
        {u"Behind"_s, split.behind.size(), std::nullopt, &split.behind, behindRow, Group::other, QString()},
    };
    for (const auto& each : groups) {
        if (!each.lead && each.cards->isEmpty())
            continue;
        QVBoxLayout* content = nullptr;
        QWidget* group = groupBox(each.title, each.count, this, content);
        if (each.lead)
            content->addWidget(new CommandBlock(*each.lead, {.repo = repo, .openInTerminal = openInTerminal}, group));
        const qsizetype shown = std::min<qsizetype>(each.cards->size(), rowLimit(reach, each.kind));
        for (qsizetype i = 0; i < shown; ++i)
            content->addWidget(each.row(each.cards->at(i), group));
        if (each.cards->size() > shown) {
            StyledLabel* more =
                paperText(u"and %1 more — open the project for the rest."_s.arg(each.cards->size() - shown),
                          GSFont::small, 0.5, group);
            more->setObjectName(u"moreLine"_s);
            content->addWidget(more);
        }
        if (!each.caption.isEmpty())
            addCaption(content, each.caption, group);
        column->addWidget(group);
    }
    m_empty = column->isEmpty();
}

int StackCardGroups::rowLimit(Reach reach, Group group)
{
    if (reach == Reach::single)
        return 12;
    return group == Group::ready ? 4 : 3;
}

QString StackCardGroups::prerequisite(const CardPackage& card)
{
    const UpgradeStep& first = card.plan.first();
    const QString then =
        card.plan.size() < 3 ? card.name + u"."_s : QString::number(card.plan.size() - 1) + u" more."_s;
    return u"Move "_s + first.name + u" to "_s + first.to + u" first, then "_s + then;
}

#include "moc_stack_card_groups.cpp"
