/*
 * Reads and writes ddrescue map files and works out which parts of an image were not rescued.
 * Parsing takes the state line first and then the areas, and stops at the first line that breaks a
 * rule. The areas it accepts are in rising order, do not overlap and have ends that fit in 64
 * bits. The search for unrescued parts adds offsets and lengths without checking again, so a map
 * built by hand must keep these rules too.
 */
#include "disk/rescue_map.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace vantrel {
namespace {

constexpr std::string_view kAreaStatuses = "?*/-+";
constexpr std::string_view kRescueStatuses = "?*/-FG+";

// The line's fields, split at blanks, up to a comment.
std::vector<std::string> Fields(std::string_view line) {
    std::vector<std::string> fields;
    std::string field;
    for (char c : line) {
        if (c == '#') break;
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!field.empty()) fields.push_back(std::move(field));
            // The string may have been moved from, so it is cleared before it is used again.
            field.clear();
        } else {
            field += c;
        }
    }
    if (!field.empty()) fields.push_back(std::move(field));
    return fields;
}

// A number as ddrescue writes it: "0x" and hexadecimal digits, or decimal.
std::optional<uint64_t> Number(const std::string& text) {
    // strtoull accepts a minus sign and wraps the value, so "-1" would become the largest number;
    // signs are refused beforehand.
    if (text.empty() || text[0] == '-' || text[0] == '+') return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    // errno catches a number too large for the type, and the end pointer catches trailing
    // characters, as in "12k".
    if (errno != 0 || end != text.c_str() + text.size()) return std::nullopt;
    return value;
}

bool OneOf(const std::string& text, std::string_view statuses) {
    return text.size() == 1 && statuses.find(text[0]) != std::string_view::npos;
}

}  // namespace

std::optional<RescueMap> ParseRescueMap(std::string_view text, std::string* error) {
    RescueMap map;
    bool stateRead = false;
    size_t lineNumber = 0;
    // lineNumber is captured by reference, so the message names the line being read. Blank and
    // comment lines are counted too, which makes the number match the file.
    auto fail = [&](const std::string& why) -> std::optional<RescueMap> {
        if (error) *error = "line " + std::to_string(lineNumber) + ": " + why;
        return std::nullopt;
    };
    while (!text.empty()) {
        const size_t newline = text.find('\n');
        const std::string_view line = text.substr(0, newline);
        // A last line without a newline is still parsed; the empty rest then ends the loop.
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        ++lineNumber;
        const std::vector<std::string> fields = Fields(line);
        if (fields.empty()) continue;
        if (!stateRead) {
            // The rescue's state: where it was, in which phase, and (since ddrescue 1.21) which pass.
            if (fields.size() < 2 || fields.size() > 3) return fail("the rescue's state is two or three fields");
            const std::optional<uint64_t> position = Number(fields[0]);
            if (!position || !OneOf(fields[1], kRescueStatuses)) return fail("the rescue's state cannot be read");
            map.CurrentPosition = *position;
            map.CurrentStatus = fields[1][0];
            if (fields.size() == 3) {
                const std::optional<uint64_t> pass = Number(fields[2]);
                if (!pass || *pass < 1 || *pass > 5) return fail("the rescue's pass is 1 to 5");
                map.CurrentPass = static_cast<int>(*pass);
            }
            stateRead = true;
            continue;
        }
        if (fields.size() != 3) return fail("an area is three fields: position, size, status");
        const std::optional<uint64_t> offset = Number(fields[0]), length = Number(fields[1]);
        if (!offset || !length || !OneOf(fields[2], kAreaStatuses)) return fail("an area cannot be read");
        if (*length == 0) return fail("an area of no bytes");
        // Keeps offset plus length from wrapping, which the comparison below and UnrescuedAreas
        // depend on.
        if (*offset > UINT64_MAX - *length) return fail("an area past the largest position");
        // An area may touch the one above it or leave a gap, but may not overlap it or go back.
        if (!map.Areas.empty() && *offset < map.Areas.back().Offset + map.Areas.back().Length)
            return fail("an area before the end of the one above it");
        map.Areas.push_back(RescueMapArea{*offset, *length, fields[2][0]});
    }
    if (!stateRead) {
        if (error) *error = "no rescue's state: this is no rescue map";
        return std::nullopt;
    }
    return map;
}

std::string FormatRescueMap(const RescueMap& map, const std::vector<std::string>& comments) {
    std::string text;
    char line[96];
    // A comment must be a single line: text after a newline inside it would have no "#" and would
    // be read as data.
    for (const std::string& comment : comments) text += "# " + comment + "\n";
    text += "# current_pos  current_status  current_pass\n";
    // The numbers are padded to 8 hexadecimal digits and grow to 16 when needed, which still fits
    // in line.
    std::snprintf(line, sizeof line, "0x%08llX     %c               %d\n",
                  static_cast<unsigned long long>(map.CurrentPosition), map.CurrentStatus, map.CurrentPass);
    text += line;
    text += "#      pos        size  status\n";
    for (const RescueMapArea& area : map.Areas) {
        std::snprintf(line, sizeof line, "0x%08llX  0x%08llX  %c\n", static_cast<unsigned long long>(area.Offset),
                      static_cast<unsigned long long>(area.Length), area.Status);
        text += line;
    }
    return text;
}

// Whatever is not marked '+' counts as unrescued, gaps included. For an image of 1,000 bytes with
// areas 0+400 '+', 500+200 '-' and 700+100 '+', the result is 400+300 and 800+200.
std::vector<DriveStretch> UnrescuedAreas(const RescueMap& map, uint64_t imageBytes) {
    std::vector<DriveStretch> out;
    auto add = [&out](uint64_t from, uint64_t to) {
        if (from >= to) return;
        // A stretch that begins where the last one ended is joined to it, so a gap followed by a
        // bad area comes out as one piece.
        if (!out.empty() && out.back().End() == from) out.back().Length += to - from;
        else out.push_back(DriveStretch{from, to - from});
    };
    uint64_t at = 0;
    for (const RescueMapArea& area : map.Areas) {
        if (at >= imageBytes) break;
        const uint64_t end = std::min(area.Offset + area.Length, imageBytes);
        add(at, std::min(area.Offset, imageBytes));  // a gap: never tried
        if (area.Status != '+') add(std::min(area.Offset, imageBytes), end);
        at = std::max(at, end);
    }
    // The part after the last area is unrescued as well; a map without areas gives the whole image
    // as one stretch.
    add(at, imageBytes);
    return out;
}

}  // namespace vantrel
