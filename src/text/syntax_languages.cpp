/*
 * Defines one constant colouring table per language family. Each function builds its table on the
 * first call as a local static, which C++ initialises once even when threads race, and returns a
 * reference that stays valid until the program ends. Fields a table doesn't name keep the defaults
 * from SyntaxLanguage, and the named ones must follow the order of their declaration there, or the
 * designated initialisers don't compile. Two tables start as a copy of another one, so an edit to
 * the base reaches them too.
 */
#include "text/syntax_languages.h"

using namespace Qt::StringLiterals;

namespace {

// A keyword set from a list separated by single spaces.
QSet<QString> words(QLatin1StringView list)
{
    QSet<QString> set;
    for (QLatin1StringView word : list.tokenize(u' '))
        set.insert(word.toString());
    return set;
}

// Each character of the string is a quote mark of its own: the two characters "' give a set of
// two, not one two-character delimiter.
QSet<QChar> quotes(QStringView characters)
{
    return QSet<QChar>(characters.begin(), characters.end());
}

SyntaxLanguage::BlockComment slashStar()
{
    return {u"/*"_s, u"*/"_s};
}

} // namespace

namespace SyntaxLanguages {

// Both self and Self are listed because keywords are compared exactly. The set also holds words
// such as get, set and open, which Swift allows as plain names; the table itself can't tell the
// two uses apart.
const SyntaxLanguage& swift()
{
    static const SyntaxLanguage table{
        .lineComments = {u"//"_s},
        .blockComment = slashStar(),
        .quotes = quotes(u"\""),
        .tripleQuotes = true,
        .keywords = words(
            "actor any as associatedtype async await break case catch class continue default defer deinit do else "
            "enum extension fallthrough false fileprivate final for func guard if import in init inout internal is "
            "lazy let mutating nil nonisolated open operator override private protocol public repeat rethrows return "
            "self Self some static struct subscript super switch throw throws true try typealias unowned var weak "
            "where while willSet didSet get set"_L1),
        .atWords = true,
        .capitalisedTypes = true,
    };
    return table;
}

// The backtick has to be among the quotes for multilineBackticks to matter, since that flag only
// concerns strings a backtick opens.
const SyntaxLanguage& script()
{
    static const SyntaxLanguage table{
        .lineComments = {u"//"_s},
        .blockComment = slashStar(),
        .quotes = quotes(u"\"'`"),
        .multilineBackticks = true,
        .keywords = words(
            "abstract as async await break case catch class const continue debugger declare default delete do else "
            "enum export extends false finally for from function get if implements import in instanceof interface "
            "keyof let namespace new null of private protected public readonly return satisfies set static super "
            "switch this throw true try type typeof undefined var void while yield"_L1),
        .atWords = true,
        .capitalisedTypes = true,
    };
    return table;
}

// Kept apart from the plain script table because a "<" can begin a type assertion in a .ts file,
// as in <T>value, which .tsx files don't allow.
const SyntaxLanguage& scriptWithMarkup()
{
    static const SyntaxLanguage table = [] {
        // Works on a copy; script() itself must stay without markup for the extensions that use it
        // directly.
        SyntaxLanguage language = script();
        language.markup = SyntaxLanguage::Markup::jsx;
        return language;
    }();
    return table;
}

// There are no keywords or line comments here. Joined hyphens keep a name such as data-id in one
// piece.
const SyntaxLanguage& markup()
{
    static const SyntaxLanguage table{
        .blockComment = SyntaxLanguage::BlockComment{u"<!--"_s, u"-->"_s},
        .quotes = quotes(u"\"'"),
        .hyphens = Hyphens::join,
        .markup = SyntaxLanguage::Markup::html,
    };
    return table;
}

// Triple quotes apply to both quote characters, so a docstring is a string and not a comment.
// True, False and None are listed with their capitals, so a lower-case true isn't a keyword here.
const SyntaxLanguage& python()
{
    static const SyntaxLanguage table{
        .lineComments = {u"#"_s},
        .quotes = quotes(u"\"'"),
        .tripleQuotes = true,
        .keywords = words("False None True and as assert async await break class continue def del elif else except "
                          "finally for from global if import in is lambda match case nonlocal not or pass raise "
                          "return self try while with yield"_L1),
        .atWords = true,
        .capitalisedTypes = true,
        .indentsAfterColon = true,
    };
    return table;
}

// The single quote covers rune literals and the backtick covers raw strings, which may run across
// lines. Predeclared values such as nil and true are in the set, while type names such as int and
// string are not.
const SyntaxLanguage& go()
{
    static const SyntaxLanguage table{
        .lineComments = {u"//"_s},
        .blockComment = slashStar(),
        .quotes = quotes(u"\"'`"),
        .multilineBackticks = true,
        .keywords = words("break case chan const continue default defer else fallthrough false for func go goto if "
                          "import interface map nil package range return select struct switch true type var"_L1),
        .capitalisedTypes = true,
    };
    return table;
}

// The single quote is left out of the quotes: a lifetime such as 'a has no closing mark and would
// open a string that doesn't end where it should. The price is that a literal such as 'x' isn't
// marked as a string.
const SyntaxLanguage& rust()
{
    static const SyntaxLanguage table{
        .lineComments = {u"//"_s},
        .blockComment = slashStar(),
        .quotes = quotes(u"\""),
        .keywords = words("as async await break const continue crate dyn else enum extern false fn for if impl in let "
                          "loop match mod move mut pub ref return self Self static struct super trait true type "
                          "unsafe use where while"_L1),
        .capitalisedTypes = true,
    };
    return table;
}

// SyntaxLanguage::forPath also picks this table for a Gemfile, Rakefile or Podfile, so a change
// here reaches those files.
const SyntaxLanguage& ruby()
{
    static const SyntaxLanguage table{
        .lineComments = {u"#"_s},
        .quotes = quotes(u"\"'"),
        .keywords = words("alias and begin break case class def defined? do else elsif end ensure false for if in "
                          "module next nil not or redo require rescue retry return self super then true undef unless "
                          "until when while yield"_L1),
        .capitalisedTypes = true,
    };
    return table;
}

// One set serves Java, Kotlin and Scala together, so a word of one language counts in the others:
// a Java variable named val is in the set as well. Adding a word affects all three.
const SyntaxLanguage& jvm()
{
    static const SyntaxLanguage table{
        .lineComments = {u"//"_s},
        .blockComment = slashStar(),
        .quotes = quotes(u"\"'"),
        .tripleQuotes = true,
        .keywords = words("abstract break case catch class companion const continue data default do else enum "
                          "extends false final finally for fun if implements import in interface is new null object "
                          "override package private protected public return sealed static super switch this throw "
                          "throws true try val var void when while"_L1),
        .atWords = true,
        .capitalisedTypes = true,
    };
    return table;
}

// Covers Objective-C and C# besides C and C++. The preprocessor words include and define are
// listed without their "#", and atWords takes in Objective-C forms such as @interface without
// listing them.
const SyntaxLanguage& cFamily()
{
    static const SyntaxLanguage table{
        .lineComments = {u"//"_s},
        .blockComment = slashStar(),
        .quotes = quotes(u"\"'"),
        .keywords = words("auto break case char class const continue default delete do double else enum extern "
                          "false float for if include define inline int long namespace new nil NULL nullptr private "
                          "protected public return self short signed sizeof static struct switch template this true "
                          "typedef union unsigned using var virtual void while"_L1),
        .atWords = true,
        .capitalisedTypes = true,
    };
    return table;
}

// Only the flag is set; the other rules stay at their defaults because Markdown text goes to a
// tokenizer of its own.
const SyntaxLanguage& markdown()
{
    static const SyntaxLanguage table{.isMarkdown = true};
    return table;
}

// Makefiles and .env files get this table as well. The comparison is exact, so FROM is a keyword
// and a lower-case from is not.
const SyntaxLanguage& shell()
{
    // The capitalised words are Dockerfile instructions; Dockerfiles use this table.
    static const SyntaxLanguage table{
        .lineComments = {u"#"_s},
        .quotes = quotes(u"\"'"),
        .keywords = words("case do done elif else esac export fi for function if in local return set then until "
                          "while FROM RUN COPY CMD ENV WORKDIR ENTRYPOINT EXPOSE ARG"_L1),
    };
    return table;
}

// Has no line comments, because "//" doesn't start one in plain CSS. Joined hyphens let font-size
// stand as one word before its colon and so count as one key.
const SyntaxLanguage& css()
{
    static const SyntaxLanguage table{
        .blockComment = slashStar(),
        .quotes = quotes(u"\"'"),
        .keywords = words("important inherit initial none auto"_L1),
        .atWords = true,
        .keysBeforeColon = true,
        .hyphens = Hyphens::join,
    };
    return table;
}

const SyntaxLanguage& styleSheets()
{
    static const SyntaxLanguage table = [] {
        SyntaxLanguage language = css();
        // Replaces the list, which is empty in the CSS table; the block comment and the other
        // rules carry over.
        language.lineComments = {u"//"_s};
        return language;
    }();
    return table;
}

// A string before a colon is a key and other strings stay strings: in {"a": "b"} only "a" is a
// key.
const SyntaxLanguage& json()
{
    static const SyntaxLanguage table{
        .quotes = quotes(u"\""),
        .keywords = words("true false null"_L1),
        .keysBeforeColon = true,
    };
    return table;
}

// Only the lower-case spellings are listed, so yes is a keyword and Yes is not. Joined hyphens
// keep a key such as runs-on whole.
const SyntaxLanguage& yaml()
{
    static const SyntaxLanguage table{
        .lineComments = {u"#"_s},
        .quotes = quotes(u"\"'"),
        .keywords = words("true false null yes no"_L1),
        .indentsAfterColon = true,
        .keysBeforeColon = true,
        .hyphens = Hyphens::join,
    };
    return table;
}

const SyntaxLanguage& sql()
{
    // SQL is written in either case, so every word is listed in both.
    static const SyntaxLanguage table = [] {
        SyntaxLanguage language{
            .lineComments = {u"--"_s},
            .blockComment = slashStar(),
            .quotes = quotes(u"'\""),
        };
        // A separate set, because the loop below inserts into the table's keywords and must not
        // change the set it is walking.
        const QSet<QString> small = words(
            "alter and as begin by case check commit create default delete desc distinct drop else end exists "
            "foreign from function grant group having if in index insert into is join key left limit not null on or "
            "order policy primary references returns revoke select set table then to trigger union unique update "
            "using values view when where with"_L1);
        for (const QString& word : small) {
            language.keywords.insert(word);
            // "select" adds select and SELECT; a mixed spelling such as Select matches neither.
            language.keywords.insert(word.toUpper());
        }
        return language;
    }();
    return table;
}

// Two markers open a line comment here. Neither is the start of the other, so their order in the
// list makes no difference.
const SyntaxLanguage& php()
{
    static const SyntaxLanguage table{
        .lineComments = {u"//"_s, u"#"_s},
        .blockComment = slashStar(),
        .quotes = quotes(u"\"'"),
        .keywords = words("abstract array as break case catch class const continue default do echo else elseif "
                          "extends false final finally fn for foreach function if implements interface match "
                          "namespace new null private protected public return static switch this throw true try use "
                          "while"_L1),
        .capitalisedTypes = true,
    };
    return table;
}

} // namespace SyntaxLanguages
