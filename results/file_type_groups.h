#pragma once
// The kind of a file by its name's extension, for the quick filter of the
// results: pictures, documents, archives, audio, video, or anything else.
#include <string_view>

namespace vantrel {

enum class FileTypeGroup { Any, Pictures, Documents, Archives, Audio, Video, Other };

// The group of a file name (Other when its extension is in none, or it has
// none); never Any.
FileTypeGroup TypeGroupOf(std::string_view name);

}  // namespace vantrel
