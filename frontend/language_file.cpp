/*
 * Maps a language number to an INI file in the program folder and looks texts up there, loading
 * the file again for each text.
 */
#include "frontend/language_file.h"

#include "util/ini_file.h"
#include "platform/paths.h"

namespace vantrel {

const char* LanguageFile::FileNameFor(int language) {
    switch (language) {
        case 2: return "German.ini";
        case 3: return "French.ini";
        case 4: return "Spanish.ini";
        case 5: return "Italian.ini";
        default: return "English.ini";
    }
}

LanguageFile LanguageFile::ForLanguage(const std::string& programFolder, int language) {
    return LanguageFile(platform::JoinPath(programFolder, FileNameFor(language)));
}

std::string LanguageFile::LangText(std::string_view section, std::string_view key, std::string_view fallback) const {
    // A default-constructed object has no path and answers without touching the disk.
    if (path_.empty()) return std::string(fallback);
    return util::IniDocument::Load(path_).ReadString(section, key, fallback);
}

}  // namespace vantrel
