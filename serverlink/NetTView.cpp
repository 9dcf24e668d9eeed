/*
 * Shows the network tree that FillNetTree builds in a read-only QTreeWidget. StartFill either
 * fills it on this thread or starts a TThreadEnumNet worker, whose Filled signal carries the
 * finished TNetTree back to the view's thread. Each item stores its node's image index and
 * selected-image index in two user data roles. ImageIndex and SelectedIndex read those roles back,
 * and ExpandQuery uses them to tell shares and folders from computers. filling_ is set when a
 * worker starts and cleared when its thread finishes, just before OnDone. The destructor cancels a
 * worker that is still running and waits for it for a bounded time.
 */
#include "serverlink/NetTView.h"

#include <QHeaderView>
#include <array>

#include "icons/ThemedIcon.h"
#include "textscan/Diagnostics.h"

namespace qx {

namespace {

// MakeItem writes the node's image index under this role and its selected-image index under the
// next one. ExpandQuery classifies items only through these values, so an item built without them
// reads as 0 (ImgProvider).
constexpr int ImageRole = Qt::UserRole;
constexpr int SelectedImageRole = Qt::UserRole + 1;

// These names are indexed by the Img constants, from ImgProvider (0) to ImgOpenFolder (4), so
// their order must match NetTree.h.
const std::array<const char*, 5> ImageNames = {"net/provider", "net/workgroup", "net/computer",
                                               "net/share", "net/folder-open"};

// An out-of-range image, such as ImgNone (-1) for a note, gives a null icon. A selected index
// equal to the image, or out of range, gives the plain icon. Otherwise pixmaps at 16, 24 and 32
// pixels are added for the Normal and Selected modes. For example, a share (3) with SelectedIndex
// 4 shows the open-folder image while it is selected.
QIcon NodeIcon(int image, int selected, const QPalette& palette) {
    if (image < 0 || image >= static_cast<int>(ImageNames.size())) return {};
    const QIcon normal = ThemedIcon(ImageNames[static_cast<std::size_t>(image)], palette);
    if (selected == image || selected < 0 || selected >= static_cast<int>(ImageNames.size()))
        return normal;
    const QIcon chosen = ThemedIcon(ImageNames[static_cast<std::size_t>(selected)], palette);
    QIcon icon;
    for (const int size : {16, 24, 32}) {
        icon.addPixmap(normal.pixmap(size), QIcon::Normal);
        icon.addPixmap(chosen.pixmap(size), QIcon::Selected);
    }
    return icon;
}

}  // namespace

// With deleteLater on finished the worker deletes itself. The view keeps it only through a
// QPointer, which reads null once the object is gone.
TThreadEnumNet::TThreadEnumNet(std::shared_ptr<INetBrowser> browser, TResourceType type)
    : browser_(std::move(browser)), type_(type) {
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

// The predicate lets FillNetTree stop at its next entry after Cancel. A tree finished after
// cancellation is dropped, not emitted. Filled is emitted on the worker thread, so it reaches the
// view queued.
void TThreadEnumNet::run() {
    try {
        auto tree = std::make_shared<TNetTree>(
            FillNetTree(*browser_, type_, [this] { return cancelled_.load(); }));
        if (!cancelled_) emit Filled(std::move(tree));
    } catch (...) {
        // A browser that throws leaves the tree as it was.
        LogCaught(diagnostics::ServerLink, "TThreadEnumNet::run");
    }
}

TCustomNetTreeView::TCustomNetTreeView(QWidget* parent) : QTreeWidget(parent) {
    // This registration runs once per process. It lets the queued Filled connection carry
    // std::shared_ptr<TNetTree> between threads.
    static const int registered = qRegisterMetaType<std::shared_ptr<qx::TNetTree>>();
    (void)registered;
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAccessibleName("Network");
    // itemExpanded fires after the item has already opened. OnItemExpanded closes it again when
    // ExpandQuery answers false.
    connect(this, &QTreeWidget::itemExpanded, this, &TCustomNetTreeView::OnItemExpanded);
}

TCustomNetTreeView::~TCustomNetTreeView() {
    // What the worker finds is no longer wanted. It is let finish (a browse
    // is bounded) so that it does not outlive the bus library at program end.
    if (worker_) {
        worker_->Cancel();
        // The wait is capped at 10000 ms. If the browse has not ended by then, destruction carries
        // on anyway.
        worker_->wait(10000);
    }
}

int TCustomNetTreeView::ImageIndex(const QTreeWidgetItem* node) {
    return node ? node->data(0, ImageRole).toInt() : ImgNone;
}

int TCustomNetTreeView::SelectedIndex(const QTreeWidgetItem* node) {
    return node ? node->data(0, SelectedImageRole).toInt() : ImgNone;
}

// With InOtherThread false the fill blocks here and OnDone is not emitted. Otherwise, a call while
// filling_ is set or without a browser does nothing.
void TCustomNetTreeView::StartFill() {
    if (!InOtherThread) {
        FillTree();
        return;
    }
    if (filling_ || !browser_) return;
    // The worker gets the browser pointer and ResourceType as they are now. Later SetBrowser or
    // ResourceType changes apply only to the next fill.
    auto* worker = new TThreadEnumNet(browser_, ResourceType);
    connect(worker, &TThreadEnumNet::Filled, this,
            [this](const std::shared_ptr<TNetTree>& tree) { ShowTree(*tree); });
    // finished fires whether the fill completed, was cancelled or threw, so filling_ is always
    // cleared. Filled is emitted inside run, before finished, so the queued ShowTree runs before
    // OnDone.
    connect(worker, &QThread::finished, this, &TCustomNetTreeView::OnFillEnded);
    worker_ = worker;
    filling_ = true;
    worker->start(QThread::IdlePriority);
}

void TCustomNetTreeView::OnFillEnded() {
    filling_ = false;
    emit OnDone();
}

// A browser that throws leaves the current items and names as they are, because ShowTree is
// reached only with a complete tree.
void TCustomNetTreeView::FillTree() {
    if (!browser_) return;
    try {
        ShowTree(FillNetTree(*browser_, ResourceType));
    } catch (...) {
        LogCaught(diagnostics::ServerLink, "TCustomNetTreeView::FillTree");
    }
}

// The subtree is built recursively. The expander shows when the node reports HasChildren even
// though it has no children yet, which is how shares and folders become expandable for
// ExpandQuery.
QTreeWidgetItem* TCustomNetTreeView::MakeItem(const TNetNode& node) {
    auto* item = new QTreeWidgetItem(QStringList(QString::fromStdString(node.Text)));
    item->setToolTip(0, item->text(0));  // a note may be wider than the tree
    item->setData(0, ImageRole, node.ImageIndex);
    item->setData(0, SelectedImageRole, node.SelectedIndex);
    item->setIcon(0, NodeIcon(node.ImageIndex, node.SelectedIndex, palette()));
    for (const TNetNode& child : node.Children) item->addChild(MakeItem(child));
    item->setChildIndicatorPolicy(node.HasChildren || !node.Children.empty()
                                      ? QTreeWidgetItem::ShowIndicator
                                      : QTreeWidgetItem::DontShowIndicator);
    return item;
}

// Clears all items and replaces the computer and workgroup names together. AutoExpanding opens
// only the top-level items.
void TCustomNetTreeView::ShowTree(const TNetTree& tree) {
    clear();
    computerName_ = tree.ComputerName;
    localWorkgroup_ = tree.LocalWorkgroup;
    for (const TNetNode& node : tree.Nodes) addTopLevelItem(MakeItem(node));
    if (AutoExpanding) {
        for (int i = 0; i < topLevelItemCount(); ++i) topLevelItem(i)->setExpanded(true);
    }
}

// Only items above ImgComputer (shares and folders) with no children yet are looked up, so each is
// listed at most once. The walk up prepends each text while the index stays above ImgComputer. For
// example, folder "b" under folder "a" under share "data" on computer "PC1 main" gives {data, a,
// b}, and the path \\PC1\data\b's parent chain becomes \\PC1\data\a\b.
bool TCustomNetTreeView::ExpandQuery(QTreeWidgetItem* node) {
    if (!node) return false;
    try {
        if (ImageIndex(node) > ImgComputer && node->childCount() == 0 && browser_) {
            std::vector<std::string> parts;
            const QTreeWidgetItem* up = node;
            while (up && ImageIndex(up) > ImgComputer) {
                parts.insert(parts.begin(), up->text(0).toStdString());
                up = up->parent();
            }
            // If the walk does not stop at a computer item, for example at a share on the top
            // level, the computer text is empty and the path starts with a bare \\.
            const std::string computer =
                ImageIndex(up) == ImgComputer ? up->text(0).toStdString() : std::string();
            std::vector<TNetNode> folders;
            for (const std::string& name : browser_->ListFolders(NetResourcePath(computer, parts)))
                folders.push_back(FolderNode(name));
            SortNetNodes(folders);
            for (const TNetNode& folder : folders) node->addChild(MakeItem(folder));
            // An empty listing removes the expander. A listing that throws keeps it, so the next
            // expansion tries again.
            if (folders.empty()) node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
        }
    } catch (...) {
        LogCaught(diagnostics::ServerLink, "TCustomNetTreeView::ExpandQuery");
    }
    // This is reached even after an exception. Without OnExpanding the node stays open.
    return OnExpanding ? OnExpanding(node) : true;
}

void TCustomNetTreeView::OnItemExpanded(QTreeWidgetItem* item) {
    if (!ExpandQuery(item)) item->setExpanded(false);
}

}  // namespace qx
