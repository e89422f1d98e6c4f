#include "frontend/scan_texts.h"

namespace vantrel {

std::string StepText(const LanguageFile& texts, ScanStep step) {
    switch (step) {
        case ScanStep::FindMft: return texts.LangText("General", "Step1", "Find MFT records");
        case ScanStep::ReadMft: return texts.LangText("General", "Step2", "Read MFT records");
        case ScanStep::FindFolders: return texts.LangText("General", "Step3", "Find folders");
        case ScanStep::ReadWholePartition:
            return texts.LangText("General", "StepDeep", "Read the whole partition for earlier file systems");
        case ScanStep::FindFiles: break;
    }
    return texts.LangText("General", "Step4", "Find files");
}

std::string MftFoundText(const LanguageFile& texts, MftFound how) {
    switch (how) {
        case MftFound::ThroughBootSector: return texts.LangText("General", "MftFromBootSector", "MFT from the boot sector");
        case MftFound::ThroughMirror: return texts.LangText("General", "MftFromMirror", "MFT from the MFT mirror");
        case MftFound::ByProbing:
        case MftFound::NotFound: break;
    }
    return texts.LangText("General", "MftByProbing", "MFT found by probing");
}

std::string MftRecordsText(const LanguageFile& texts, const MftReport& report) {
    std::string text = std::to_string(report.Records) + " " + texts.LangText("General", "MftRecords", "records");
    if (!report.Complete) text += ", " + texts.LangText("General", "MftIncomplete", "incomplete");
    return text;
}

std::string BitLockerNote(const LanguageFile& texts) {
    return texts.LangText("Drive", "BitLockerNote",
                          "encrypted with BitLocker: on Windows, once Windows has unlocked it, its files are read "
                          "through its drive letter.");
}

}  // namespace vantrel
