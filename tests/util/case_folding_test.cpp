// Names compare by the volume's own case table when the scan has it, by the
// system's simple case mapping otherwise; masks and the one-name-per-folder
// rule follow the same folding.
#include <gtest/gtest.h>

#include "results/scan_results.h"
#include "util/case_folding.h"
#include "util/mask_matcher.h"

namespace vantrel::util {
namespace {

// A case table as NTFS keeps it: identity, ASCII letters to their capitals,
// plus the given mappings.
std::vector<unsigned char> Table(std::initializer_list<std::pair<char16_t, char16_t>> mappings) {
    std::vector<char16_t> units(65536);
    for (size_t i = 0; i < units.size(); ++i) units[i] = static_cast<char16_t>(i);
    for (char16_t c = u'a'; c <= u'z'; ++c) units[c] = static_cast<char16_t>(c - 32);
    for (auto [from, to] : mappings) units[from] = to;
    std::vector<unsigned char> bytes;
    for (char16_t u : units) bytes.insert(bytes.end(), {static_cast<unsigned char>(u & 0xFF), static_cast<unsigned char>(u >> 8)});
    return bytes;
}

// This table folds "ё" onto "Е" (not "Ё"), and leaves "ä" as it is: a
// system's own mapping would answer otherwise for both.
CaseFolding Volume() {
    const auto bytes = Table({{u'ё', u'Е'}, {u'е', u'Е'}, {u'ж', u'Ж'}, {u'ф', u'Ф'}, {u'о', u'О'}, {u'т', u'Т'}});
    return *CaseFolding::FromUpcaseTable(bytes.data(), bytes.size());
}

TEST(CaseFolding, TheVolumesTableDecides) {
    const CaseFolding volume = Volume();
    EXPECT_TRUE(volume.FromVolume());
    EXPECT_FALSE(CaseFolding().FromVolume());
    EXPECT_EQ(volume.Fold("ёлка"), volume.Fold("Елка"));
    EXPECT_EQ(volume.Fold(U'ё'), U'Е');
    EXPECT_EQ(volume.Fold(U'ä'), U'ä');            // the table keeps it
    EXPECT_EQ(CaseFolding().Fold(U'ä'), U'Ä');     // the system's mapping does not
    EXPECT_EQ(volume.Fold(U'\U0001F600'), U'\U0001F600');
    EXPECT_EQ(volume.Fold("report.doc"), "REPORT.DOC");
}

TEST(CaseFolding, WhatIsNoCaseTableIsRefused) {
    auto table = Table({});
    EXPECT_FALSE(CaseFolding::FromUpcaseTable(table.data(), table.size() - 2));
    EXPECT_FALSE(CaseFolding::FromUpcaseTable(nullptr, 0));
    table[2 * 'q'] = 'q';  // 'q' left lower case: not a table NTFS writes
    EXPECT_FALSE(CaseFolding::FromUpcaseTable(table.data(), table.size()));
    const std::vector<unsigned char> zeros(2 * 65536, 0);
    EXPECT_FALSE(CaseFolding::FromUpcaseTable(zeros.data(), zeros.size()));
}

TEST(CaseFolding, MasksFoldByTheVolume) {
    const NameFilter volume = NameFilter::FromUserText("ё*.txt", Volume());
    EXPECT_TRUE(volume.Matches("Ель.TXT"));
    EXPECT_FALSE(NameFilter::FromUserText("ё*.txt").Matches("Ель.TXT"));
    // Which answers stand whatever the folding: the volume's always; the
    // system's for ASCII masks and names only.
    const NameFilter ascii = NameFilter::FromUserText("*.doc"), cyrillic = NameFilter::FromUserText("ф*");
    EXPECT_TRUE(volume.AnswersAsTheVolumeWould("Ель.txt"));
    EXPECT_TRUE(ascii.AnswersAsTheVolumeWould("report.doc"));
    EXPECT_FALSE(ascii.AnswersAsTheVolumeWould("фото.doc"));
    EXPECT_FALSE(cyrillic.AnswersAsTheVolumeWould("report.doc"));
    EXPECT_TRUE(NameFilter::FromUserText("*.*").AnswersAsTheVolumeWould("фото.doc"));
}

TEST(CaseFolding, OneNamePerFolderByTheVolume) {
    ScanResults results;
    results.Start("0", Volume());
    const size_t folder = results.FolderIn(ScanResults::kDriveFolder, FolderKey{FolderKind::Record, 40}, "Фото");
    EXPECT_TRUE(results.Add(folder, FoundFile{"ёж.jpg", 1024, 1, {}}));
    EXPECT_FALSE(results.Add(folder, FoundFile{"ЕЖ.JPG", 2048, 1, {}}));  // the same name on this volume
    EXPECT_TRUE(results.Add(folder, FoundFile{"Ёж.jpg", 3072, 1, {}}));   // another letter on this volume
    EXPECT_NE(results.Find("0\\фото\\", "еж.jpg"), nullptr);
    EXPECT_EQ(results.FileCount(), 2u);
}

}  // namespace
}  // namespace vantrel::util
