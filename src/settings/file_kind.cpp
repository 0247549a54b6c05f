/*
 * Holds the fixed table of file kinds and maps their extensions to MIME types through Qt's
 * database. The desktop assigns applications by type and not by extension, so contentTypes() is
 * the step between a row on screen and a default that can be set; contentTypeName() goes the other
 * way, for messages.
 */
#include "settings/file_kind.h"

#include <QMimeDatabase>

// The list is built on the first call and shared from then on, so the returned reference stays
// valid until the program's static objects are destroyed.
const QList<FileKind>& FileKind::all()
{
    static const QList<FileKind> kinds{
        {QStringLiteral("Swift"), {u"swift"_qs}, std::nullopt},
        {QStringLiteral("TypeScript"),
         {u"ts"_qs, u"tsx"_qs, u"mts"_qs, u"cts"_qs},
         QStringLiteral("The desktop may give .ts the type of MPEG transport-stream video or of translation files, "
                        "so those open in Tavrin too.")},
        {QStringLiteral("JavaScript"), {u"js"_qs, u"mjs"_qs, u"cjs"_qs, u"jsx"_qs}, std::nullopt},
        {QStringLiteral("JSON"), {u"json"_qs, u"jsonc"_qs}, std::nullopt},
        {QStringLiteral("YAML and TOML"), {u"yml"_qs, u"yaml"_qs, u"toml"_qs}, std::nullopt},
        {QStringLiteral("Markdown"), {u"md"_qs, u"markdown"_qs}, std::nullopt},
        {QStringLiteral("Plain text"), {u"txt"_qs}, std::nullopt},
        {QStringLiteral("Shell"), {u"sh"_qs, u"bash"_qs, u"zsh"_qs, u"fish"_qs}, std::nullopt},
        {QStringLiteral("Python"), {u"py"_qs}, std::nullopt},
        {QStringLiteral("Ruby"), {u"rb"_qs}, std::nullopt},
        {QStringLiteral("Go"), {u"go"_qs}, std::nullopt},
        {QStringLiteral("Rust"), {u"rs"_qs}, std::nullopt},
        {QStringLiteral("C, C++ and Objective-C"),
         {u"c"_qs, u"h"_qs, u"cpp"_qs, u"cc"_qs, u"hpp"_qs, u"m"_qs, u"mm"_qs},
         std::nullopt},
        {QStringLiteral("Java and Kotlin"), {u"java"_qs, u"kt"_qs, u"kts"_qs}, std::nullopt},
        {QStringLiteral("CSS, Sass and Less"), {u"css"_qs, u"scss"_qs, u"sass"_qs, u"less"_qs}, std::nullopt},
        {QStringLiteral("HTML and XML"),
         {u"html"_qs, u"htm"_qs, u"xml"_qs},
         QStringLiteral("Web pages you double-click will open here rather than in your browser.")},
        {QStringLiteral("Vue and Svelte"), {u"vue"_qs, u"svelte"_qs}, std::nullopt},
        {QStringLiteral("SQL"), {u"sql"_qs}, std::nullopt},
        {QStringLiteral("PHP"), {u"php"_qs}, std::nullopt},
        {QStringLiteral("Env and config"), {u"env"_qs, u"ini"_qs, u"conf"_qs}, std::nullopt},
    };
    return kinds;
}

// Two kinds whose extensions resolve to the same type share its default application, so changing
// one changes the other as well.
QStringList FileKind::contentTypes() const
{
    const QMimeDatabase database;
    QStringList types;
    for (const QString& extension : extensions) {
        // Matching by extension looks at the name alone, so no file called "file.ts" has to exist.
        const QMimeType type = database.mimeTypeForFile(u"file."_qs + extension, QMimeDatabase::MatchExtension);
        // For an unknown extension Qt answers its default type, application/octet-stream. Keeping
        // that would make an action on this kind change the opener of unrecognized files in
        // general.
        if (!type.isValid() || type.isDefault() || types.contains(type.name()))
            continue;
        types.append(type.name());
    }
    return types;
}

QString contentTypeName(const QString& mimeType)
{
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
    const QString suffix = type.isValid() ? type.preferredSuffix() : QString();
    // A type whose preferred suffix is "py" is named ".py"; one that is unknown or has no suffix
    // keeps its MIME name, so the message still names something.
    return suffix.isEmpty() ? mimeType : u'.' + suffix;
}
