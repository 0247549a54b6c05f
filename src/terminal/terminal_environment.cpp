#include "terminal/terminal_environment.h"

QMap<QString, QString> TerminalEnvironment::removeAgentVariables(QMap<QString, QString> variables)
{
    variables.removeIf([](const auto& entry) {
        return entry.key().startsWith(u"CLAUDE") || entry.key().startsWith(u"ANTHROPIC_");
    });
    return variables;
}

QStringList TerminalEnvironment::build(const QProcessEnvironment& inherited)
{
    QMap<QString, QString> variables;
    for (const QString& name : inherited.keys())
        variables.insert(name, inherited.value(name));
    variables = removeAgentVariables(std::move(variables));
    variables.insert(QStringLiteral("TERM"), QStringLiteral("xterm-256color"));
    variables.insert(QStringLiteral("COLORTERM"), QStringLiteral("truecolor"));
    variables.insert(QStringLiteral("TERM_PROGRAM"), QStringLiteral("Tavrin"));
    if (!variables.contains(QStringLiteral("LANG")))
        variables.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    QStringList texts;
    for (auto entry = variables.cbegin(); entry != variables.cend(); ++entry)
        texts.append(entry.key() + u'=' + entry.value());
    return texts;
}
