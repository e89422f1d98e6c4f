#pragma once
// Wildcard masks for file names: '*' any run of characters, '?' one character,
// '[...]' one character of a set, with ranges such as a-z and a leading '!'
// for the complement. Letters match without regard to case; the whole name
// must match. A set without its closing ']' or a range with nothing before its
// '-' is malformed and rejected when the mask is compiled.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/case_folding.h"

namespace vantrel::util {

class FileMask {
public:
    // nullopt for a malformed mask, with the reason in *error. Letters
    // compare as the folding folds them.
    static std::optional<FileMask> Compile(std::string_view mask, std::string* error = nullptr,
                                           CaseFolding folding = {});

    bool Matches(std::string_view name) const;

private:
    struct Token {
        enum Kind { Literal, AnyOne, AnyRun, Set };
        explicit Token(Kind k) : kind(k) {}
        Kind kind;
        char32_t ch = 0;                                  // Literal (folded)
        std::vector<std::pair<char32_t, char32_t>> ranges;  // Set (folded)
        bool negated = false;
    };
    bool TokenMatches(const Token& t, char32_t c) const;

    std::vector<Token> tokens_;
    CaseFolding folding_;
};

}  // namespace vantrel::util

namespace vantrel::util {

inline constexpr const char* kEveryNameMask = "*.*";

// The mask a user typed, ready for matching: trimmed of blanks and control
// characters at both ends, an empty mask taken as "*.*", and "*.*" matching
// every name (with or without a dot).
class NameFilter {
public:
    static NameFilter FromUserText(std::string_view text, CaseFolding folding = {});

    const std::string& Text() const { return text_; }
    bool Valid() const { return error_.empty(); }
    // Why the mask is malformed; empty when it is not.
    const std::string& Error() const { return error_; }
    bool Matches(std::string_view name) const { return !mask_ || mask_->Matches(name); }
    bool MatchesEveryName() const { return !mask_; }
    // Whether this filter's answer for the name is the one a filter folding
    // by the volume's own case table would give: always when it folds so or
    // matches every name, else when name and mask are both ASCII (where every
    // folding agrees).
    bool AnswersAsTheVolumeWould(std::string_view name) const;

private:
    std::string text_;
    std::optional<FileMask> mask_;
    std::string error_;
    bool foldsByVolume_ = false;
    bool asciiMask_ = true;
};

}  // namespace vantrel::util
