/*
 * Rebuilds the drive tree from the session's partition list: first a node for each drive, then the
 * partitions beneath them. Each node stores its partition number in Qt::UserRole, where
 * PartitionNumberOfNode reads it back.
 */
#include "app/drive_tree.h"

#include <QLocale>
#include <map>

#include "frontend/drive_captions.h"
#include "frontend/restore_texts.h"

namespace vantrel::gui {

void FillDriveTree(QTreeWidget* tree, AppContext& app) {
    // Deletes the old nodes, so a QTreeWidgetItem pointer kept from before this call must not be
    // used after it.
    tree->clear();
    const SizeUnits units = SizeUnitsOf(app.texts, QLocale().decimalPoint().toStdString());
    const std::vector<PartitionEntry>& partitions = app.session->Partitions();
    std::map<int, QTreeWidgetItem*> drives;
    // The map drops repeats and sorts by drive number; the null values are filled in by the next
    // loop. A drive with no listed partition gets no node.
    for (const PartitionEntry& e : partitions) drives[e.Drive] = nullptr;
    for (auto& [drive, node] : drives) {
        const DriveDescription d = app.session->DescribeDrive(drive);
        node = new QTreeWidgetItem(tree, QStringList(QString::fromStdString(DeviceCaption(app.texts, units, drive, d))));
        node->setToolTip(0, QString::fromStdString(DeviceTip(app.texts, drive, d)));
        node->setData(0, Qt::UserRole, 0);
    }
    // Numbers start at 1, the entry for n being partitions[n - 1], which leaves 0 free to mean a
    // drive or no node.
    for (size_t n = 1; n <= partitions.size(); ++n) {
        const PartitionEntry& e = partitions[n - 1];
        const size_t from = app.session->BitLockerPartitionOf(n);
        auto* node = new QTreeWidgetItem(drives[e.Drive],
                                         QStringList(QString::fromStdString(PartitionCaption(app.texts, units, n, e, from))));
        node->setToolTip(0, QString::fromStdString(PartitionTip(app.texts, units, n, e, from)));
        node->setData(0, Qt::UserRole, static_cast<int>(n));
    }
    tree->expandAll();
}

int PartitionNumberOfNode(const QTreeWidgetItem* node) { return node ? node->data(0, Qt::UserRole).toInt() : 0; }

}  // namespace vantrel::gui
