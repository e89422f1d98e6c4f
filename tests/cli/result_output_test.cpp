// The table vantrel-cli prints: one line per file, its fields apart by tabs,
// whatever bytes a name read from a disk holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cli/result_output.h"

namespace vantrel::cli {
namespace {

std::string Printed(const ScanResults& results, void (*print)(const ScanResults&, std::FILE*)) {
    std::FILE* out = std::tmpfile();
    print(results, out);
    std::string text(static_cast<size_t>(std::ftell(out)), '\0');
    std::rewind(out);
    text.resize(std::fread(text.data(), 1, text.size(), out));
    std::fclose(out);
    return text;
}
std::string TableOf(const ScanResults& results) { return Printed(results, PrintResultsTable); }

// Without a creation time the date and time fields stay empty, in any time zone.
FoundFile Undated(std::string name, uint64_t position, int64_t size) {
    FoundFile file{std::move(name), position, size, {}};
    file.Times.Created = -1;
    return file;
}

TEST(ResultsTable, NamesCannotBreakTheLineFormat) {
    ScanResults results;
    FoundFile tabbed = Undated("tab\there\nnew\rline.txt", 1024, 5);
    tabbed.RecoverablePercent = 80;
    results.Add("0\\Docs\\", tabbed);
    results.Add("0\\Docs\\", Undated(std::string("cut\0after.txt", 13), 2048, 7));
    FoundFile unknown = Undated("plain.txt", 3072, 9);
    unknown.RecoverablePercent = kUnknownRecoverable;
    unknown.Deleted = false;
    results.Add("0\\Tab\tFolder\\", unknown);

    FoundFile recycled = Undated("Budget.xlsx", 4096, 3);
    recycled.Recycled = std::make_shared<const RecycleBinMark>(
        RecycleBinMark{"$RKX81QZ.xlsx", 133500000000000000, "C:\\Users\\Budget.xlsx", false});
    results.Add("0\\Users\\", recycled);
    // The files that took clusters of it, and a contest: names of a disk too.
    ClusterContest contest;
    contest.OverwrittenBy = {ClusterRival{"new\tone.doc", 9, 0}, ClusterRival{"last.doc", 12, 0}};
    contest.ContestedWith = {ClusterRival{"tie.doc", 14, 0}};
    results.SetContest(0, 1024, contest);

    EXPECT_EQ(TableOf(results),
              "0\\Docs\\\ttab here new line.txt\t5\t\t\t1024\t80\tdeleted\t\tnew one.doc | last.doc\tcontested\n"
              "0\\Docs\\\tcut\t7\t\t\t2048\t100\tdeleted\t\t\t\n"
              "0\\Tab Folder\\\tplain.txt\t9\t\t\t3072\t\texisting\t\t\t\n"
              "0\\Users\\\tBudget.xlsx\t3\t\t\t4096\t100\tdeleted\t$RKX81QZ.xlsx\t\t\n");
}

// On a terminal, a name cannot steer it: control characters (an escape
// sequence that would clear the screen, C1 controls) are shown escaped;
// other text, in any script, is shown as it is.
TEST(ResultsTable, ControlCharactersAreEscapedOnATerminal) {
    EXPECT_EQ(TerminalSafe("a\x1B[2Jb"), "a\\x1B[2Jb");
    EXPECT_EQ(TerminalSafe("bell\x07 del\x7F"), "bell\\x07 del\\x7F");
    EXPECT_EQ(TerminalSafe("csi\xC2\x9B" "31m"), "csi\\xC2\\x9B31m");
    EXPECT_EQ(TerminalSafe("Привет ©\xC2\xA0😀"), "Привет ©\xC2\xA0😀");
    EXPECT_EQ(TerminalSafe("cut\xC2"), "cut\xC2");

    ScanResults results;
    results.Add("0\\Esc\x1B]0;title\x07\\", Undated("x\x1B[31mred.txt", 1024, 5));
    std::FILE* out = std::tmpfile();
    PrintResultsTable(results, out, ResultFilter(), true);
    std::string text(static_cast<size_t>(std::ftell(out)), '\0');
    std::rewind(out);
    text.resize(std::fread(text.data(), 1, text.size(), out));
    std::fclose(out);
    EXPECT_EQ(text, "0\\Esc\\x1B]0;title\\x07\\\tx\\x1B[31mred.txt\t5\t\t\t1024\t100\tdeleted\t\t\t\n");
    EXPECT_NE(TableOf(results).find('\x1B'), std::string::npos);  // a file or pipe keeps the bytes
}

// A file from the Recycle Bin says where it was kept and what its index
// told; every other file says null.
TEST(ResultsJson, RecycleBinFacts) {
    ScanResults results;
    FoundFile recycled = Undated("Budget.xlsx", 4096, 3);
    recycled.Recycled = std::make_shared<const RecycleBinMark>(
        RecycleBinMark{"$RKX81QZ.xlsx", 133500000000000000, "C:\\Users\\Budget.xlsx", true});
    results.Add("0\\Users\\", recycled);
    results.Add("0\\Users\\", Undated("plain.txt", 5120, 1));
    const std::string json = Printed(results, PrintResultsJson);
    EXPECT_NE(json.find("\"recycle_bin\": {\"stored_as\": \"$RKX81QZ.xlsx\", \"deleted\": \"2024-01-17T21:20:00Z\", "
                        "\"original_path\": \"C:\\\\Users\\\\Budget.xlsx\", \"size_mismatch\": true}, "
                        "\"overwritten_by\": [], \"contested\": false}"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"name\": \"plain.txt\"") , std::string::npos);
    EXPECT_NE(json.find("\"recycle_bin\": null, \"overwritten_by\": [], \"contested\": false}"), std::string::npos)
        << json;
}

// A name that showed U+FFFD for a lone surrogate half carries its units too;
// other names do not, even when asked.
TEST(ResultsJson, UnitsOfANameWithALoneHalf) {
    ScanResults results;
    results.Add("0\\", Undated("a\xEF\xBF\xBD.txt", 1024, 1));
    results.Add("0\\", Undated("b.txt", 2048, 1));
    std::FILE* out = std::tmpfile();
    PrintResultsJson(
        results, out, [](const FoundFile& file) { return file.RecordPosition == 1024 ? "6100" : "ffff"; }, ResultFilter());
    std::string json(static_cast<size_t>(std::ftell(out)), '\0');
    std::rewind(out);
    json.resize(std::fread(json.data(), 1, json.size(), out));
    std::fclose(out);
    EXPECT_NE(json.find("\"name\": \"a\xEF\xBF\xBD.txt\", \"name_utf16_hex\": \"6100\", \"size\""), std::string::npos) << json;
    EXPECT_EQ(json.find("ffff"), std::string::npos) << json;
}

}  // namespace
}  // namespace vantrel::cli
