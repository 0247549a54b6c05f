#pragma once

// The encodings a code file is read and written in. UTF-8 that opened with a
// byte-order mark is written with one again; the mark is no part of the text.
enum class TextEncoding { utf8, utf8WithByteOrderMark, latin1 };
