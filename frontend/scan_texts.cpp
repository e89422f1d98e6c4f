/*
 * Turns a scan's steps, counts and times into display text, taking the words from the LanguageFile
 * passed in and formatting the numbers here. The functions keep no state between calls;
 * PartitionReadText relies on TimeLeftText for its last part once a time is known.
 */
#include "frontend/scan_texts.h"

#include <cstdio>

namespace vantrel {

std::string StepText(const LanguageFile& texts, ScanStep step) {
    switch (step) {
        case ScanStep::FindMft: return texts.LangText("General", "Step1", "Find MFT records");
        case ScanStep::ReadMft: return texts.LangText("General", "Step2", "Read MFT records");
        case ScanStep::FindFolders: return texts.LangText("General", "Step3", "Find folders");
        case ScanStep::ReadWholePartition:
            return texts.LangText("General", "StepDeep", "Read the whole partition for earlier file systems");
        // Leaves the switch for the shared return, so a value that no case names also reads as
        // finding files.
        case ScanStep::FindFiles: break;
    }
    return texts.LangText("General", "Step4", "Find files");
}

std::string TimeLeftText(const LanguageFile& texts, double secondsLeft) {
    // Rounds to the nearest second: 11.6 becomes 12, shown as 0:12. Minutes are not split into
    // hours, so 3725 seconds shows as 62:05.
    const long long whole = static_cast<long long>(secondsLeft + 0.5);
    char clock[32];
    std::snprintf(clock, sizeof clock, "%lld:%02lld ", whole / 60, whole % 60);
    return clock + texts.LangText("Drive", "TimeLeft", "left");
}

std::string PartitionReadText(const LanguageFile& texts, uint64_t done, uint64_t total,
                              std::optional<double> secondsLeft) {
    const double gib = 1024.0 * 1024 * 1024;
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "%.1f", static_cast<double>(done) / gib);
    // Copies the first number into text, which frees the buffer for the total.
    std::string text = numbers + (" " + texts.LangText("Drive", "of", "of") + " ");
    std::snprintf(numbers, sizeof numbers, "%.1f GiB, ", static_cast<double>(total) / gib);
    return text + numbers +
           (secondsLeft ? TimeLeftText(texts, *secondsLeft) : texts.LangText("Drive", "Measuring", "time left: measuring"));
}

std::string DeepScanEstimate(const LanguageFile& texts, uint64_t partitionBytes, std::optional<double> measuredBytesPerSecond) {
    // A hard disk reads some 150 MB/s along its surface; an SSD is faster.
    const double speed = measuredBytesPerSecond && *measuredBytesPerSecond > 0 ? *measuredBytesPerSecond : 150'000'000.0;
    // The cast drops the fraction; the added second keeps a small partition from showing 0 s.
    // 150,000,000,000 bytes at the default speed give 1000 + 1 seconds.
    const uint64_t seconds = static_cast<uint64_t>(static_cast<double>(partitionBytes) / speed) + 1;
    const std::string about = texts.LangText("Drive", "Roughly", "about");
    if (seconds < 120) return about + " " + std::to_string(seconds) + " s";
    // Half a unit added before the integer division rounds to the nearest: 1001 s gives 1031 / 60
    // = 17 min. Minutes last up to 7199 s, shown as 120 min.
    if (seconds < 7200) return about + " " + std::to_string((seconds + 30) / 60) + " min";
    return about + " " + std::to_string((seconds + 1800) / 3600) + " h";
}

std::string MftFoundText(const LanguageFile& texts, MftFound how) {
    switch (how) {
        case MftFound::ThroughBootSector: return texts.LangText("General", "MftFromBootSector", "MFT from the boot sector");
        case MftFound::ThroughMirror: return texts.LangText("General", "MftFromMirror", "MFT from the MFT mirror");
        case MftFound::ByProbing:
        // NotFound has no words of its own and shares those for probing.
        case MftFound::NotFound: break;
    }
    return texts.LangText("General", "MftByProbing", "MFT found by probing");
}

std::string MftRecordsText(const LanguageFile& texts, const MftReport& report) {
    std::string text = std::to_string(report.Records) + " " + texts.LangText("General", "MftRecords", "records");
    // The two notes are independent, so both can follow the count: 4221 records, incomplete, 3 on
    // unreadable sectors.
    if (!report.Complete) text += ", " + texts.LangText("General", "MftIncomplete", "incomplete");
    if (report.UnreadableRecords > 0)
        text += ", " + std::to_string(report.UnreadableRecords) + " " +
                texts.LangText("General", "MftUnreadable", "on unreadable sectors");
    return text;
}

std::string BitLockerNote(const LanguageFile& texts) {
    return texts.LangText("Drive", "BitLockerNote",
                          "encrypted with BitLocker: on Windows, once Windows has unlocked it, its files are read "
                          "through its drive letter.");
}

}  // namespace vantrel
