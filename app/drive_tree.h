#pragma once
// The drive tree of the main window: a node for each drive, in the order of
// their numbers, and under it the drive's partitions, each node keeping the
// partition's number (which stays the partition's for the session, whatever
// is listed after it), with a tip that says what a cut caption leaves out.
#include <QTreeWidget>

#include "app/app_context.h"

namespace vantrel::gui {

void FillDriveTree(QTreeWidget* tree, AppContext& app);

// The partition number a node stands for; 0 for a drive's node.
int PartitionNumberOfNode(const QTreeWidgetItem* node);

}  // namespace vantrel::gui
