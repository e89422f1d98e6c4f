/*
 * Compiles a wildcard mask into tokens and matches whole names against them, with the mask's
 * letters and the name put through the same folding. Both are decoded first, so '?' stands for one
 * character however many UTF-8 bytes it takes. NameFilter wraps this for typed text and holds no
 * compiled mask when every name is to match.
 */
#include "util/mask_matcher.h"

#include "util/trim.h"

#include "platform/text_encoding.h"

namespace vantrel::util {

std::optional<FileMask> FileMask::Compile(std::string_view mask, std::string* error, CaseFolding folding) {
    std::u32string chars = platform::DecodeUtf8(mask);
    FileMask out;
    out.folding_ = std::move(folding);
    // The parameter has been moved from, so folding goes through the member.
    const CaseFolding& fold = out.folding_;
    for (size_t i = 0; i < chars.size(); ++i) {
        char32_t c = chars[i];
        if (c == '*') {
            if (out.tokens_.empty() || out.tokens_.back().kind != Token::AnyRun) out.tokens_.push_back(Token(Token::AnyRun));
        } else if (c == '?') {
            out.tokens_.push_back(Token(Token::AnyOne));
        } else if (c == '[') {
            Token set(Token::Set);
            size_t j = i + 1;
            if (j < chars.size() && chars[j] == '!') {
                set.negated = true;
                ++j;
            }
            bool closed = false;
            for (; j < chars.size(); ++j) {
                char32_t a = chars[j];
                // A ']' straight after the '[' closes an empty set, which matches no character;
                // "[!]" matches any one.
                if (a == ']') {
                    closed = true;
                    break;
                }
                if (a == '-' && set.ranges.empty()) {
                    if (error) *error = "a range in '[...]' has nothing before its '-'";
                    return std::nullopt;
                }
                // A '-' just before the ']' is a plain character: "[a-]" holds 'a' and '-'.
                if (j + 2 < chars.size() && chars[j + 1] == '-' && chars[j + 2] != ']') {
                    char32_t lo = fold.Fold(a), hi = fold.Fold(chars[j + 2]);
                    // Ordering the folded ends makes "[z-a]" the same set as "[a-z]": both become
                    // 65 to 90.
                    set.ranges.emplace_back(std::min(lo, hi), std::max(lo, hi));
                    j += 2;
                } else {
                    set.ranges.emplace_back(fold.Fold(a), fold.Fold(a));
                }
            }
            if (!closed) {
                if (error) *error = "a '[' has no closing ']'";
                return std::nullopt;
            }
            out.tokens_.push_back(std::move(set));
            // Leaves i on the ']', which the loop's own step then passes.
            i = j;
        } else {
            Token lit(Token::Literal);
            lit.ch = fold.Fold(c);
            out.tokens_.push_back(std::move(lit));
        }
    }
    return out;
}

bool FileMask::TokenMatches(const Token& t, char32_t c) const {
    switch (t.kind) {
        case Token::Literal: return t.ch == c;
        case Token::AnyOne: return true;
        case Token::Set: {
            bool in = false;
            for (auto [lo, hi] : t.ranges)
                if (c >= lo && c <= hi) in = true;
            return in != t.negated;
        }
        case Token::AnyRun: return true;
    }
    return false;
}

bool FileMask::Matches(std::string_view name) const {
    std::u32string text = platform::DecodeUtf8(name);
    for (auto& c : text) c = folding_.Fold(c);
    // Greedy match with one backtrack point per '*': linear in practice and
    // never worse than tokens x characters.
    size_t t = 0, s = 0;
    size_t starToken = std::u32string::npos, starText = 0;
    while (s < text.size()) {
        if (t < tokens_.size() && tokens_[t].kind == Token::AnyRun) {
            starToken = t++;
            starText = s;
        } else if (t < tokens_.size() && TokenMatches(tokens_[t], text[s])) {
            ++t;
            ++s;
        } else if (starToken != std::u32string::npos) {
            // The latest '*' takes one more character and the tokens after it start afresh. With
            // "*ab" on "aab", 'b' fails at index 1, so the star takes the first 'a' and "ab" fits
            // from index 1.
            t = starToken + 1;
            s = ++starText;
        } else {
            return false;
        }
    }
    while (t < tokens_.size() && tokens_[t].kind == Token::AnyRun) ++t;
    // A token still left here needs a character the name does not have: an empty name matches "*"
    // but not "?".
    return t == tokens_.size();
}

}  // namespace vantrel::util

namespace vantrel::util {

namespace {
bool IsAscii(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}
}  // namespace

NameFilter NameFilter::FromUserText(std::string_view text, CaseFolding folding) {
    NameFilter filter;
    filter.text_ = std::string(Trim(text));
    if (filter.text_.empty()) filter.text_ = kEveryNameMask;
    // Asked before the folding is moved into Compile below.
    filter.foldsByVolume_ = folding.FromVolume();
    filter.asciiMask_ = IsAscii(filter.text_);
    if (filter.text_ != kEveryNameMask) {
        // A rejected mask leaves mask_ empty, and Matches then answers true, so Valid has to be
        // asked first.
        filter.mask_ = FileMask::Compile(filter.text_, &filter.error_, std::move(folding));
        if (!filter.mask_ && filter.error_.empty()) filter.error_ = "malformed mask";
    }
    return filter;
}

bool NameFilter::AnswersAsTheVolumeWould(std::string_view name) const {
    // The ASCII case rests on CaseFolding::Fold, which maps characters below 0x80 before it looks
    // at a table.
    return !mask_ || foldsByVolume_ || (asciiMask_ && IsAscii(name));
}

}  // namespace vantrel::util
