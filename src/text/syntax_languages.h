#pragma once

#include "text/syntax_language.h"

// The constant language tables. Each is built once, on its first use, and is
// never changed afterwards, so any thread may read it.
namespace SyntaxLanguages {

const SyntaxLanguage& swift();
// JavaScript and TypeScript.
const SyntaxLanguage& script();
// JSX and TSX: the script table with markup tags.
const SyntaxLanguage& scriptWithMarkup();
// HTML, XML and kin.
const SyntaxLanguage& markup();
const SyntaxLanguage& python();
const SyntaxLanguage& go();
const SyntaxLanguage& rust();
const SyntaxLanguage& ruby();
// Java, Kotlin and Scala.
const SyntaxLanguage& jvm();
// C, C++, Objective-C, C# and kin.
const SyntaxLanguage& cFamily();
const SyntaxLanguage& markdown();
// Shell scripts, Dockerfiles and makefiles.
const SyntaxLanguage& shell();
const SyntaxLanguage& css();
// SCSS, Sass and Less: the CSS table with "//" comments.
const SyntaxLanguage& styleSheets();
const SyntaxLanguage& json();
// YAML and TOML.
const SyntaxLanguage& yaml();
const SyntaxLanguage& sql();
const SyntaxLanguage& php();

} // namespace SyntaxLanguages
