// The network tree control: a read-only tree of the network's providers,
// workgroups or domains, computers and shares, filled from a network browser
// either at once or on a worker thread, with the local workgroup's computers
// also at the top level.
#pragma once

#include <QPointer>
#include <QThread>
#include <QTreeWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "serverlink/NetBrowser.h"
#include "serverlink/NetTree.h"

namespace qx {

// Fills a tree on its own thread, at idle priority, and hands the result to
// the tree's thread; it deletes itself when it has ended.
class TThreadEnumNet final : public QThread {
    Q_OBJECT
public:
    TThreadEnumNet(std::shared_ptr<INetBrowser> browser, TResourceType type);
    // Ends the fill at the next entry; the result is then not handed over.
    void Cancel() { cancelled_ = true; }

signals:
    void Filled(std::shared_ptr<qx::TNetTree> tree);

protected:
    void run() override;

private:
    std::shared_ptr<INetBrowser> browser_;
    TResourceType type_;
    std::atomic<bool> cancelled_{false};
};

class TCustomNetTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TCustomNetTreeView(QWidget* parent = nullptr);
    ~TCustomNetTreeView() override;

    void SetBrowser(std::shared_ptr<INetBrowser> browser) { browser_ = std::move(browser); }

    bool InOtherThread = true;
    TResourceType ResourceType = TResourceType::rtAny;
    bool AutoExpanding = false;
    // Asked when a node expands, after folders below shares were looked for;
    // false keeps it collapsed.
    std::function<bool(QTreeWidgetItem*)> OnExpanding;

    // A background fill is running.
    bool Filling() const { return filling_; }
    const std::string& ComputerName() const { return computerName_; }
    const std::string& LocalWorkgroup() const { return localWorkgroup_; }

    // Fills now, or starts the background fill unless one runs.
    void StartFill();
    // The fill itself, on this thread.
    void FillTree();
    // Looks for the folders of a share or folder that has no children yet;
    // then asks OnExpanding. True lets the node expand.
    bool ExpandQuery(QTreeWidgetItem* node);

    // The node's image index (see NetTree.h); ImgNone for a note.
    static int ImageIndex(const QTreeWidgetItem* node);
    static int SelectedIndex(const QTreeWidgetItem* node);

signals:
    // A background fill has ended (on this tree's thread).
    void OnDone();

private:
    void ShowTree(const TNetTree& tree);
    QTreeWidgetItem* MakeItem(const TNetNode& node);
    void OnItemExpanded(QTreeWidgetItem* item);
    void OnFillEnded();

    std::shared_ptr<INetBrowser> browser_;
    bool filling_ = false;
    QPointer<TThreadEnumNet> worker_;
    std::string computerName_;
    std::string localWorkgroup_;
};

}  // namespace qx
