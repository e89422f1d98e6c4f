#pragma once
// Every text the user reads comes from the language file chosen by the
// "Language" setting, with a built-in English default per text. The file is
// read afresh at every lookup, so texts edited while the program runs reach
// windows opened afterwards.
#include <string>
#include <string_view>

namespace vantrel {

class LanguageFile {
public:
    LanguageFile() = default;  // no file: every lookup gives its default
    explicit LanguageFile(std::string path) : path_(std::move(path)) {}

    // The language file name for a "Language" setting: 1 English, 2 German,
    // 3 French, 4 Spanish, 5 Italian, anything else English.
    static const char* FileNameFor(int language);
    static LanguageFile ForLanguage(const std::string& programFolder, int language);

    // The value of the key in the section; the default when the file, the
    // section or the key is missing. A key present with an empty value gives "".
    std::string LangText(std::string_view section, std::string_view key, std::string_view fallback) const;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace vantrel
