#include "lsp/language_server_spec.h"

#include "text/tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

using Tool = LanguageToolInstaller::Tool;

// The PHP server's stubs: the standard extensions, then WordPress.
const QStringList phpStandardStubs{
    u"apache"_s,    u"bcmath"_s,       u"bz2"_s,     u"calendar"_s,  u"com_dotnet"_s, u"Core"_s,         u"ctype"_s,
    u"curl"_s,      u"date"_s,         u"dba"_s,     u"dom"_s,       u"enchant"_s,    u"exif"_s,         u"FFI"_s,
    u"fileinfo"_s,  u"filter"_s,       u"fpm"_s,     u"ftp"_s,       u"gd"_s,         u"gettext"_s,      u"gmp"_s,
    u"hash"_s,      u"iconv"_s,        u"imap"_s,    u"intl"_s,      u"json"_s,       u"ldap"_s,         u"libxml"_s,
    u"mbstring"_s,  u"meta"_s,         u"mysqli"_s,  u"oci8"_s,      u"odbc"_s,       u"openssl"_s,      u"pcntl"_s,
    u"pcre"_s,      u"PDO"_s,          u"pdo_ibm"_s, u"pdo_mysql"_s, u"pdo_pgsql"_s,  u"pdo_sqlite"_s,   u"pgsql"_s,
    u"Phar"_s,      u"posix"_s,        u"pspell"_s,  u"readline"_s,  u"Reflection"_s, u"session"_s,      u"shmop"_s,
    u"SimpleXML"_s, u"snmp"_s,         u"soap"_s,    u"sockets"_s,   u"sodium"_s,     u"SPL"_s,          u"sqlite3"_s,
    u"standard"_s,  u"superglobals"_s, u"sysvmsg"_s, u"sysvsem"_s,   u"sysvshm"_s,    u"tidy"_s,         u"tokenizer"_s,
    u"xml"_s,       u"xmlreader"_s,    u"xmlrpc"_s,  u"xmlwriter"_s, u"xsl"_s,        u"Zend OPcache"_s, u"zip"_s,
    u"zlib"_s};

JSON stringArray(const QStringList& texts)
{
    JSON::Array elements;
    for (const QString& text : texts)
        elements.append(text);
    return elements;
}

QList<LanguageServerSpec> makeAll()
{
    const JSON suggestAutoImports = JSON::object({{u"suggest"_s, JSON::object({{u"autoImports"_s, true}})}});
    const JSON validate = JSON::object({{u"validate"_s, true}});

    LanguageServerSpec typescript{
        .id = u"typescript"_s,
        .name = u"TypeScript"_s,
        .command = u"tsc"_s,
        .arguments = {u"--lsp"_s, u"--stdio"_s},
        .tool = Tool::typescript,
        .languages = {{u"ts"_s, u"typescript"_s},
                      {u"mts"_s, u"typescript"_s},
                      {u"cts"_s, u"typescript"_s},
                      {u"tsx"_s, u"typescriptreact"_s},
                      {u"js"_s, u"javascript"_s},
                      {u"mjs"_s, u"javascript"_s},
                      {u"cjs"_s, u"javascript"_s},
                      {u"jsx"_s, u"javascriptreact"_s}},
        .initializationOptions =
            JSON::object({{u"preferences"_s, JSON::object({{u"includeCompletionsForModuleExports"_s, true},
                                                           {u"includeCompletionsWithInsertText"_s, true},
                                                           {u"includeAutomaticOptionalChainCompletions"_s, true},
                                                           {u"allowIncompleteCompletions"_s, true}})}}),
        .settings = JSON::object(
            {{u"js/ts"_s,
              JSON::object({{u"suggest"_s, JSON::object({{u"autoImports"_s, true},
                                                         {u"includeAutomaticOptionalChainCompletions"_s, true}})}})},
             {u"typescript"_s, suggestAutoImports},
             {u"javascript"_s, suggestAutoImports}}),
        .hyphens = Hyphens::split,
        .completesCalls = true,
    };

    LanguageServerSpec php{
        .id = u"php"_s,
        .name = u"PHP"_s,
        .command = u"intelephense"_s,
        .arguments = {u"--stdio"_s},
        .tool = Tool::intelephense,
        .languages = {{u"php"_s, u"php"_s}},
        .initializationOptions =
            JSON::object({{u"storagePath"_s, LanguageServerSpec::cachesPath(u"intelephense"_s)},
                          {u"globalStoragePath"_s, LanguageServerSpec::cachesPath(u"intelephense-global"_s)}}),
        .settings =
            JSON::object({{u"intelephense"_s,
                           JSON::object({{u"stubs"_s, stringArray(phpStandardStubs + QStringList{u"wordpress"_s})},
                                         {u"files"_s, JSON::object({{u"maxSize"_s, 5000000}})}})}}),
        .hyphens = Hyphens::split,
        .completesCalls = true,
    };

    LanguageServerSpec css{
        .id = u"css"_s,
        .name = u"CSS"_s,
        .command = u"vscode-css-language-server"_s,
        .arguments = {u"--stdio"_s},
        .tool = Tool::web,
        .languages = {{u"css"_s, u"css"_s}, {u"scss"_s, u"scss"_s}, {u"less"_s, u"less"_s}},
        .initializationOptions = nullptr,
        .settings = JSON::object({{u"css"_s, validate}, {u"scss"_s, validate}, {u"less"_s, validate}}),
        .hyphens = Hyphens::join,
        .completesCalls = false,
    };

    LanguageServerSpec html{
        .id = u"html"_s,
        .name = u"HTML"_s,
        .command = u"vscode-html-language-server"_s,
        .arguments = {u"--stdio"_s},
        .tool = Tool::web,
        .languages = {{u"html"_s, u"html"_s}, {u"htm"_s, u"html"_s}},
        .initializationOptions =
            JSON::object({{u"provideFormatter"_s, false},
                          {u"embeddedLanguages"_s, JSON::object({{u"css"_s, true}, {u"javascript"_s, true}})}}),
        .settings = JSON::object(
            {{u"html"_s, JSON::object({{u"validate"_s, JSON::object({{u"scripts"_s, true}, {u"styles"_s, true}})},
                                       {u"suggest"_s, JSON::object({{u"html5"_s, true}})}})},
             {u"css"_s, validate},
             {u"javascript"_s, JSON::object({{u"validate"_s, JSON::object({{u"enable"_s, true}})}})}}),
        .hyphens = Hyphens::join,
        .completesCalls = false,
    };

    return {typescript, php, css, html};
}

} // namespace

const QList<LanguageServerSpec>& LanguageServerSpec::all()
{
    static const QList<LanguageServerSpec> specs = makeAll();
    return specs;
}

std::optional<LanguageServerSpec::Match> LanguageServerSpec::matching(QStringView path)
{
    const QStringView name = path.sliced(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return std::nullopt;
    const QString extension = name.sliced(dot + 1).toString().toLower();
    for (const LanguageServerSpec& spec : all()) {
        if (const auto language = spec.languages.constFind(extension); language != spec.languages.cend())
            return Match{&spec, *language};
    }
    return std::nullopt;
}

std::optional<LanguageServerSpec::ProjectTypeScript> LanguageServerSpec::projectTypeScript(const QString& root)
{
    const QString package = root + u"/node_modules/typescript"_s;
    if (QFileInfo::exists(package + u"/lib/tsserver.js"_s))
        return ProjectTypeScript{ProjectTypeScript::Kind::tsserver, {}};
    if (!isNativeTypeScript(package))
        return std::nullopt;
    for (const QString& compiler :
         {root + u"/node_modules/@typescript/typescript-linux-x64/lib/tsc"_s, package + u"/bin/tsc"_s}) {
        if (Tools::isExecutableFile(compiler))
            return ProjectTypeScript{ProjectTypeScript::Kind::native, compiler};
    }
    return std::nullopt;
}

bool LanguageServerSpec::isNativeTypeScript(const QString& packageFolder)
{
    QFile manifest(packageFolder + u"/package.json"_s);
    if (!manifest.open(QIODevice::ReadOnly))
        return false;
    const auto parsed = JSON::parse(manifest.readAll());
    if (!parsed)
        return false;
    const QString* version = parsed->stringAt(u"version"_s);
    if (!version)
        return false;
    qsizetype digits = 0;
    while (digits < version->size() && version->at(digits) >= u'0' && version->at(digits) <= u'9')
        ++digits;
    // Past nine digits the number is above 6 however it reads.
    return digits > 0 && (digits > 9 || version->first(digits).toInt() > 6);
}

QString LanguageServerSpec::cachesPath(const QString& name)
{
    QString caches = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (caches.isEmpty())
        caches = QDir::tempPath();
    return caches + u"/Tavrin/"_s + name;
}
