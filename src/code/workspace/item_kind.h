#pragma once

// Whether an item of the file tree is a file or a folder.
enum class ItemKind { file, folder };
