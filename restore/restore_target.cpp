/*
 * Turns a found file's folder and name into a newly made output file below the chosen folder.
 * CreateFile asks FolderFor for the open output folder, then tries names from that folder's
 * FolderNamePlan until one is made, shortening gives out or the failure is of another kind.
 * FolderFor does the same for each folder on the way down and remembers in folderNames_ the name
 * it was made under, so later files of that folder land beside the first. Plans, names and open
 * handles last from call to call, so the order of the files decides which names come out.
 */
#include "restore/restore_target.h"

#include <utility>

#include "platform/paths.h"

namespace vantrel {
namespace {

// A name the target refused as too long is shortened and tried again; the
// limit only goes down, and a name no shorter limit helps ends the tries.
constexpr int kMostShortenings = 64;
// A long name the target refuses for another reason is taken as too long all
// the same (some file systems say so in other words); a short one is not.
constexpr size_t kSurelyFittingName = 64;

// How a refusal of a name is taken: as too long when the name is long.
platform::EntryOutcome Judged(platform::EntryOutcome outcome, const std::string& name) {
    // A failed name of length 65 comes back as TooLong and is shortened by the callers; one of
    // length 64 stays Failed and ends the attempt.
    if (outcome == platform::EntryOutcome::Failed && platform::OutputFolder::NameLength(name) > kSurelyFittingName)
        return platform::EntryOutcome::TooLong;
    return outcome;
}

}  // namespace

RestoreTarget::RestoreTarget(std::unique_ptr<platform::OutputFolder> root) : root_(std::move(root)) {}

std::unique_ptr<RestoreTarget> RestoreTarget::Open(const std::string& folder, std::string* error) {
    std::unique_ptr<platform::OutputFolder> root = platform::OutputFolder::OpenChosen(folder, error);
    if (!root) return nullptr;
    return std::unique_ptr<RestoreTarget>(new RestoreTarget(std::move(root)));
}

// The folder's name limit is read only when its plan is first made. Later calls get the same plan,
// so a limit lowered by Shorten still holds for the next name in that folder. The reference stays
// good while other plans are added, since a std::map does not move its elements.
FolderNamePlan& RestoreTarget::PlanOf(size_t found, const platform::OutputFolder& folder) {
    auto it = plans_.find(found);
    if (it == plans_.end())
        it = plans_.emplace(found, FolderNamePlan(folder.NameLimit(), &platform::OutputFolder::NameLength)).first;
    return it->second;
}

platform::OutputFolder* RestoreTarget::FolderFor(const ScanResults& results, size_t keptFolder, std::string* error) {
    const std::vector<std::pair<size_t, std::string>> chain =
        keptFolder == ScanResults::kNoFolder ? std::vector<std::pair<size_t, std::string>>{}
                                             : RestoreFolderChain(results, keptFolder);
    // Counts how much of the open path the new chain shares. With 5, 9, 12 open and a chain of 5,
    // 9, 20, same is 2: folder 12 is let go and only 20 is entered.
    size_t same = 0;
    while (same < open_.size() && same < chain.size() && open_[same].first == chain[same].first) ++same;
    // This has to come before the loop: once the folders off the new path are gone, open_.back()
    // is the parent of the next one to enter.
    open_.resize(same);
    for (size_t k = same; k < chain.size(); ++k) {
        const auto& [found, foundName] = chain[k];
        const size_t parent = k == 0 ? ScanResults::kNoFolder : chain[k - 1].first;
        platform::OutputFolder& parentFolder = k == 0 ? *root_ : *open_.back().second;
        FolderNamePlan& plan = PlanOf(parent, parentFolder);
        std::unique_ptr<platform::OutputFolder> folder;
        // A folder made earlier in this restore is entered again under its name.
        if (auto made = folderNames_.find(found); made != folderNames_.end()) {
            const platform::EntryOutcome outcome = parentFolder.OpenFolder(made->second, &folder, error);
            // Only Failed gives up here. If the folder is entered, the loop below is skipped and
            // no second rename is reported; with any other outcome that leaves it unopened, the
            // loop finds it a new name.
            if (outcome == platform::EntryOutcome::Failed) return nullptr;
        }
        unsigned reasons = 0;
        for (int shortenings = 0; !folder;) {
            const FolderNamePlan::Planned planned = plan.Next(foundName, "%");
            reasons |= planned.Reasons;
            const platform::EntryOutcome outcome = Judged(parentFolder.OpenFolder(planned.Name, &folder, error), planned.Name);
            if (outcome == platform::EntryOutcome::Failed) return nullptr;
            if (outcome == platform::EntryOutcome::TooLong) {
                // Gives up at the 65th refusal for length, or earlier when the plan already stands
                // at its shortest limit and Shorten could gain nothing.
                if (++shortenings > kMostShortenings || plan.Limit() == FolderNamePlan::kShortestLimit) {
                    if (error) *error = "the name is too long for the restore folder's file system: " + planned.Name;
                    return nullptr;
                }
                plan.Shorten(planned.Name);
                reasons |= kNameTooLong;
            } else if (outcome == platform::EntryOutcome::Taken) {
                reasons |= kNameTaken;
            } else {
                folderNames_[found] = planned.Name;
                // The reasons of all tries are gathered, so a folder first shortened and then
                // found taken reports both. No reason means it kept its own name and needs no
                // entry.
                if (reasons != 0) renames_.push_back(FolderRename{found, folder->Path(), reasons});
            }
        }
        // Added only once open, so after a failure further down open_ still holds a valid path
        // from the root, and the next call can build on it.
        open_.emplace_back(found, std::move(folder));
    }
    // An empty chain means the chosen folder itself. The target keeps ownership, and the pointer
    // holds only until a later call lets that folder go.
    return open_.empty() ? root_.get() : open_.back().second.get();
}

NewFile RestoreTarget::CreateFile(const ScanResults& results, size_t keptFolder, const std::string& name,
                                  const std::string& fallback) {
    NewFile made;
    platform::OutputFolder* folder = FolderFor(results, keptFolder, &made.Error);
    if (!folder) {
        made.FolderFailed = true;
        // FolderFor may fail without a text, and the caller should still get a reason.
        if (made.Error.empty()) made.Error = "its folder cannot be made";
        return made;
    }
    FolderNamePlan& plan = PlanOf(keptFolder, *folder);
    for (int shortenings = 0;;) {
        const FolderNamePlan::Planned planned = plan.Next(name, fallback);
        made.Reasons |= planned.Reasons;
        const platform::EntryOutcome outcome = Judged(folder->CreateFile(planned.Name, &made.File, &made.Error), planned.Name);
        switch (outcome) {
            case platform::EntryOutcome::Made:
            case platform::EntryOutcome::Entered:
                made.Path = platform::JoinPath(folder->Path(), planned.Name);
                return made;
            // A taken name only moves on to the plan's next one; it does not count towards the
            // shortenings.
            case platform::EntryOutcome::Taken: made.Reasons |= kNameTaken; break;
            case platform::EntryOutcome::TooLong:
                if (++shortenings > kMostShortenings || plan.Limit() == FolderNamePlan::kShortestLimit) {
                    made.Error = "the name is too long for the restore folder's file system";
                    return made;
                }
                plan.Shorten(planned.Name);
                made.Reasons |= kNameTooLong;
                break;
            case platform::EntryOutcome::Failed: return made;
        }
    }
}

// The list is emptied as it is handed over, so each rename is reported once.
std::vector<FolderRename> RestoreTarget::TakeFolderRenames() { return std::exchange(renames_, {}); }

}  // namespace vantrel
