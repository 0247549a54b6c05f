#pragma once

// The encodings a code file is read and written in.
enum class TextEncoding { utf8, latin1 };
