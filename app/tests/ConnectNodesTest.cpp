// The remote node command: the dialog's rules with a fake network, its tree
// filled in the background one fill at a time, the tree without Avahi, and
// what the window does with each answer.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/Main.h"
#include "app/tests/FindControl.h"
#include "serverlink/AvahiBrowser.h"
#include "serverlink/ConnectForm.h"
#include "serverlink/NetTree.h"
#include "serverlink/VSNView.h"
#include "serverlink/tests/FakeNetBrowser.h"

namespace qx {
namespace {

using test::Find;
using test::TFakeNetBrowser;

// Runs the event loop until done() holds or ms milliseconds pass. The 20 ms timer makes
// WaitForMoreEvents wake at least that often, so done() and the deadline are checked even while no
// other event arrives.
bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
    const QDeadlineTimer deadline(ms);
    QTimer wake;
    wake.start(20);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Collects the column-0 texts of the top-level items in order, so the tree's first level can be
// compared as one list.
QStringList TopTexts(const QTreeWidget& tree) {
    QStringList texts;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) texts << tree.topLevelItem(i)->text(0);
    return texts;
}

// MatchRecursive searches every level, so a computer listed both at the top and under its
// workgroup matches twice. Returns nullptr when no item has the text.
QTreeWidgetItem* FindNode(const QTreeWidget& tree, const QString& text) {
    const QList<QTreeWidgetItem*> found =
        tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.last();  // the original, not the top copy
}

// Each test gets a fresh dialog over the sample fake browser. ErrorDialog is replaced so that OK's
// refusals land in errors_, where the tests can check them without a message box.
class ConnectDialog : public testing::Test {
protected:
    void SetUp() override {
        dialog_ = std::make_unique<TfrmConnect>(browser_);
        dialog_->ErrorDialog = [this](const QString& text) { errors_ << text; };
        dialog_->show();
    }

    // Picks a row of the list box as a click does, and waits for the fill.
    void Pick(int row) {
        auto* list = dialog_->lbxSelect;
        list->setCurrentRow(row);
        // setCurrentRow alone does not emit itemClicked, so the signal is emitted by hand to run
        // the path a mouse click takes.
        emit list->itemClicked(list->item(row));
        // An ASSERT inside a void helper only returns from the helper, so a timed-out fill ends
        // Pick but lets the test go on.
        ASSERT_TRUE(WaitFor([&] { return !Tree().Filling(); }));
    }

    TVSNetTreeView& Tree() { return *dialog_->VSNetTreeView; }

    // The browser is shared with the dialog, so tests can change its levels, folders and gate and
    // read its counters while the dialog holds it.
    std::shared_ptr<TFakeNetBrowser> browser_ = TFakeNetBrowser::Sample();
    std::unique_ptr<TfrmConnect> dialog_;
    QStringList errors_;
};

TEST_F(ConnectDialog, StartsOnLocalWithTheTreeDisabled) {
    EXPECT_EQ(dialog_->windowTitle(), "Connect...");
    EXPECT_EQ(dialog_->lbxSelect->currentRow(), ncLocal);
    EXPECT_FALSE(Tree().isEnabled());
    EXPECT_FALSE(dialog_->edtComputer->isEnabled());
    EXPECT_EQ(Tree().ResourceType, TResourceType::rtComputer);
    EXPECT_TRUE(Tree().InOtherThread);
    // A count of 0 shows that opening on Local queries the network for nothing.
    EXPECT_EQ(browser_->RootEnumerations, 0);
    EXPECT_TRUE(dialog_->btnOk->isDefault());
    // A dialog frame: fixed size, no maximise button.
    EXPECT_EQ(dialog_->minimumSize(), dialog_->maximumSize());
    EXPECT_FALSE(dialog_->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(dialog_->windowFlags() & Qt::WindowCloseButtonHint);
}

TEST_F(ConnectDialog, RemoteFillsTheTreeWithTheWorkgroupsComputersOnTop) {
    Pick(ncRemote);
    EXPECT_TRUE(Tree().isEnabled());
    // The workgroup's computers come first at the top, followed by the network provider node,
    // which keeps them under it as well.
    EXPECT_EQ(TopTexts(Tree()), (QStringList{"alpha", "SERVER1", "Zeta", "Fake Network"}));
    // ImageIndex is read from the item, so the kind of icon is tested apart from the pixmap; the
    // next check makes sure a pixmap was set too.
    EXPECT_EQ(TCustomNetTreeView::ImageIndex(Tree().topLevelItem(1)), ImgComputer);
    EXPECT_EQ(TCustomNetTreeView::ImageIndex(Tree().topLevelItem(3)), ImgProvider);
    EXPECT_FALSE(Tree().topLevelItem(1)->icon(0).isNull());
    EXPECT_EQ(Tree().LocalWorkgroup(), "WORKGROUP");
    // Back to Local disables it again.
    Pick(ncLocal);
    EXPECT_FALSE(Tree().isEnabled());
}

TEST_F(ConnectDialog, OkAcceptsComputersAndRefusesOtherNodes) {
    Pick(ncRemote);
    // The rows cover OK's rules. A selected computer is taken as it is, while a selected workgroup
    // or provider is refused with Error968. Typed text is trimmed, so " node-7.example " becomes
    // "node-7.example", and an address passes, but two words get Error969. An empty box with
    // nothing selected is accepted with an empty computer.
    struct Case {
        const char* node;   // selected in the tree; null: none
        const char* typed;  // typed after selecting; null: nothing typed
        bool accepted;
        const char* computer;
        const char* error;
    } cases[] = {
        {"SERVER2", nullptr, true, "SERVER2", nullptr},
        {"WORKGROUP", nullptr, false, "", TfrmConnect::Error968},
        {"Fake Network", nullptr, false, "", TfrmConnect::Error968},
        {nullptr, " node-7.example ", true, "node-7.example", nullptr},
        {nullptr, "10.1.2.3", true, "10.1.2.3", nullptr},
        {nullptr, "two words", false, "", TfrmConnect::Error969},
        {nullptr, "", true, "", nullptr},
        // Typing after choosing a workgroup takes the typed name.
        {"WORKGROUP", "SERVER9", true, "SERVER9", nullptr},
    };
    for (const Case& c : cases) {
        // Labels failures by the node, or by the typed text for rows that pick no node.
        SCOPED_TRACE(c.node ? c.node : c.typed);
        // Each showing starts on Local.
        dialog_->show();
        Pick(ncRemote);
        // Resets the result to 0 (Rejected) so that result() below reflects only this row's click,
        // not an earlier acceptance.
        dialog_->setResult(0);
        errors_.clear();
        // Clearing the selection and the box keeps one row's node or typing from leaking into the
        // next row.
        Tree().clearSelection();
        dialog_->edtComputer->clear();
        if (c.node) {
            QTreeWidgetItem* node = FindNode(Tree(), c.node);
            ASSERT_NE(node, nullptr);
            // The node is made both current and selected, as a click would make it.
            Tree().setCurrentItem(node);
            node->setSelected(true);
            // The box shows the computer OK would take.
            const bool computer = TCustomNetTreeView::ImageIndex(node) == ImgComputer;
            EXPECT_EQ(dialog_->edtComputer->text(), computer ? QString(c.node) : QString());
        }
        if (c.typed) {
            // selectAll first, so the typed text replaces any text already in the box instead of
            // being appended.
            dialog_->edtComputer->selectAll();
            QTest::keyClicks(dialog_->edtComputer, c.typed);
        }
        dialog_->btnOk->click();
        // Acceptance closes the dialog and a refusal keeps it open, so visibility must be the
        // opposite of acceptance.
        EXPECT_EQ(dialog_->result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(dialog_->isVisible(), !c.accepted);
        EXPECT_EQ(errors_, c.error ? QStringList{c.error} : QStringList{});
        if (c.accepted) {
            EXPECT_EQ(dialog_->Choice, ncRemote);
            EXPECT_EQ(dialog_->Computer, c.computer);
        }
    }
}

TEST_F(ConnectDialog, NothingChosenTurnsTheListRedAndCancelAnswersNothing) {
    const QColor normal = dialog_->lbxSelect->palette().color(QPalette::Base);
    // With no row selected, OK is refused without an error text: the list's Base colour turns red
    // and the dialog stays open.
    dialog_->lbxSelect->clearSelection();
    dialog_->btnOk->click();
    EXPECT_TRUE(dialog_->isVisible());
    EXPECT_EQ(dialog_->lbxSelect->palette().color(QPalette::Base), QColor(Qt::red));

    // Choosing a row restores the Base colour saved before, and ncDoNothing closes the dialog with
    // that choice.
    dialog_->lbxSelect->setCurrentRow(ncDoNothing);
    dialog_->btnOk->click();
    EXPECT_FALSE(dialog_->isVisible());
    EXPECT_EQ(dialog_->lbxSelect->palette().color(QPalette::Base), normal);
    EXPECT_EQ(dialog_->Choice, ncDoNothing);

    dialog_->show();
    // Cancel rejects the dialog and leaves Choice at ncCancelled with an empty Computer.
    dialog_->btnCancel->click();
    EXPECT_EQ(dialog_->result(), QDialog::Rejected);
    EXPECT_EQ(dialog_->Choice, ncCancelled);
    EXPECT_EQ(dialog_->Computer, "");
}

TEST_F(ConnectDialog, OneBackgroundFillAtATimeAndTheWindowKeepsRunning) {
    // CloseGate holds the fake's enumeration so the fill stays running. Here setCurrentRow alone
    // is enough to start a fill.
    browser_->CloseGate();
    dialog_->lbxSelect->setCurrentRow(ncRemote);
    ASSERT_TRUE(WaitFor([&] { return browser_->RootEnumerations == 1; }));
    EXPECT_TRUE(Tree().Filling());
    // Clicked again while the fill runs: no second fill.
    emit dialog_->lbxSelect->itemClicked(dialog_->lbxSelect->item(ncRemote));
    // Counting three 5 ms ticks shows the window keeps handling events while the fill is held, and
    // gives a second fill time to start if one were allowed.
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(5);
    EXPECT_TRUE(WaitFor([&] { return ticks >= 3; }));
    EXPECT_EQ(browser_->RootEnumerations, 1);
    int done = 0;
    // Connected before OpenGate, so the one OnDone of the held fill cannot be missed.
    QObject::connect(&Tree(), &TCustomNetTreeView::OnDone, [&] { ++done; });
    browser_->OpenGate();
    ASSERT_TRUE(WaitFor([&] { return done == 1; }));
    EXPECT_FALSE(Tree().Filling());
    // Four top-level items, the same tree the remote test expects, so the held fill completes
    // normally.
    EXPECT_EQ(Tree().topLevelItemCount(), 4);
    // Every click on Remote fills again.
    Pick(ncRemote);
    EXPECT_EQ(browser_->RootEnumerations, 2);
}

TEST_F(ConnectDialog, SharesAndFoldersExpandThroughTheBrowser) {
    // With rtAny the tree goes below computers to shares such as DATA, which the folders below
    // hang from.
    Tree().ResourceType = TResourceType::rtAny;
    // The backslashes are doubled for C++; the key is the path \\SERVER1\DATA, whose folders the
    // fake returns.
    browser_->Folders["\\\\SERVER1\\DATA"] = {"logs", "archive"};
    Pick(ncRemote);
    QTreeWidgetItem* data = FindNode(Tree(), "DATA");
    ASSERT_NE(data, nullptr);
    // ShowIndicator offers an expand arrow before any child is known; expanding the node then asks
    // the browser.
    EXPECT_EQ(data->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    data->setExpanded(true);
    ASSERT_EQ(data->childCount(), 2);
    // The fake gives logs first, yet archive is child 0, so the tree does not keep the browser's
    // order.
    EXPECT_EQ(data->child(0)->text(0), "archive");
    EXPECT_EQ(TCustomNetTreeView::SelectedIndex(data->child(0)), ImgOpenFolder);
    // A folder with nothing inside shows it cannot be expanded.
    data->child(1)->setExpanded(true);
    // FolderPaths records each path asked for; the last one shows logs was listed by its full path
    // when it was expanded.
    EXPECT_EQ(browser_->FolderPaths.back(), "\\\\SERVER1\\DATA\\logs");
    EXPECT_EQ(data->child(1)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
}

TEST_F(ConnectDialog, ShotOfTheFilledTree) {
    const QString shot = qEnvironmentVariable("QX_SCREENSHOT");
    // GTEST_SKIP reports the test as skipped rather than passed when no file is named.
    if (shot.isEmpty()) GTEST_SKIP() << "QX_SCREENSHOT names no file";
    Pick(ncRemote);
    FindNode(Tree(), "Fake Network")->setExpanded(true);
    FindNode(Tree(), "WORKGROUP")->setExpanded(true);
    FindNode(Tree(), "OFFICE")->setExpanded(true);
    Tree().setCurrentItem(Tree().topLevelItem(1));
    QApplication::processEvents();
    // replace puts "-connect" before ".png", so one QX_SCREENSHOT name serves several pictures; a
    // name without ".png" is used unchanged.
    EXPECT_TRUE(dialog_->grab().save(QString(shot).replace(".png", "-connect.png")));
}

// Without Avahi (here: no bus where it should be) the tree says so in one
// node, at once.
TEST(ConnectDialogWithoutAvahi, TheTreeSaysSoInOneNode) {
    TAvahiBrowserOptions options;
    // A unix socket path that does not exist, so connecting fails at once instead of waiting on a
    // bus.
    options.BusAddress = "unix:path=/nonexistent/qx-no-avahi";
    TfrmConnect dialog(std::make_shared<TAvahiBrowser>(options));
    dialog.show();
    QElapsedTimer clock;
    clock.start();
    dialog.lbxSelect->setCurrentRow(ncRemote);
    ASSERT_TRUE(WaitFor([&] { return !dialog.VSNetTreeView->Filling(); }, 5000));
    // The 3 s bound, well inside the 5 s wait, tells a quick failure from a slow one.
    EXPECT_LT(clock.elapsed(), 3000);
    ASSERT_EQ(TopTexts(*dialog.VSNetTreeView), QStringList{TAvahiBrowser::Unavailable});
    if (const QString shot = qEnvironmentVariable("QX_SCREENSHOT"); !shot.isEmpty()) {
        EXPECT_TRUE(dialog.grab().save(QString(shot).replace(".png", "-connect-no-avahi.png")));
    }
    // Choosing the note is no computer.
    QStringList errors;
    dialog.ErrorDialog = [&](const QString& text) { errors << text; };
    // Selecting the note and pressing OK brings the same refusal, Error968, as selecting a
    // workgroup.
    dialog.VSNetTreeView->topLevelItem(0)->setSelected(true);
    dialog.btnOk->click();
    EXPECT_EQ(errors, QStringList{TfrmConnect::Error968});
}

// The window's command against a link whose nodes cannot be reached: what
// each answer does to the node names and whether it reconnects.
class ConnectNodesCommand : public testing::Test {
protected:
    // The link gets a named QDBusConnection that was never connected, a StartProgram that always
    // fails, and a ProbeRemote that records each address and refuses it. As a result, every node
    // the command picks is unreachable.
    void SetUp() override {
        TStartOptions o;
        o.WorkspaceFileName = dir_.filePath("qx.QFG");
        o.HomeDirectory = dir_.path() + "/";
        o.Link.emplace();
        o.Link->LocalBus = QDBusConnection(QStringLiteral("qx-no-bus"));
        o.Link->StartProgram = [](const std::string&) { return false; };
        o.Link->ProbeRemote = [this](const QString& address, QString* error) {
            probed_ << address;
            *error = "Connection refused";
            return false;
        };
        o.ErrorDialog = [this](const QString& text) { errors_ << text; };
        // Counts how often the window asks for a browser, so the test can show the dialog is made
        // only once.
        o.NetBrowser = [this] {
            ++browsersMade_;
            return browser_;
        };
        window_ = std::make_unique<TfrmQXZuz>(o);
        // Replaces running the dialog: it shows the dialog, lets answer_ click through it, and
        // returns the result that click left, so the command continues at once.
        window_->RunConnectDialog = [this](TfrmConnect& dialog) {
            dialog.show();
            answer_(dialog);
            return dialog.result();
        };
    }

    // Counts the setup-parameters line in the status memo; the tests read each new occurrence as
    // one more reconnect.
    int Connects() const {
        return static_cast<int>(Find<QPlainTextEdit>(*window_, "memStatus")
                                    ->toPlainText()
                                    .count("Retrieving setup parameters from QX Setup.."));
    }

    // Runs the command, answering the dialog with a row and, for Remote,
    // a tree node; cancel: the Cancel button.
    void Run(int row, const QString& node = {}) {
        // row and node are captured by reference; they stay alive because trigger() runs the
        // dialog before Run returns.
        answer_ = [&](TfrmConnect& dialog) {
            if (row == ncCancelled) {
                dialog.btnCancel->click();
                return;
            }
            dialog.lbxSelect->setCurrentRow(row);
            if (!node.isEmpty()) {
                // The tree fills in the background after the row changes, so the node can only be
                // found once Filling is false.
                ASSERT_TRUE(WaitFor([&] { return !dialog.VSNetTreeView->Filling(); }));
                QTreeWidgetItem* item = FindNode(*dialog.VSNetTreeView, node);
                ASSERT_NE(item, nullptr);
                item->setSelected(true);
            }
            dialog.btnOk->click();
        };
        Find<QAction>(*window_, "ConnectNodes1")->trigger();
    }

    // All four server nodes move together: a remote choice sets each one to the computer name, and
    // Local sets each one to an empty string.
    void ExpectNodes(const std::string& node) {
        EXPECT_EQ(window_->SetupNode, node);
        EXPECT_EQ(window_->DecodeNode, node);
        EXPECT_EQ(window_->RtuNode, node);
        EXPECT_EQ(window_->ZOVizNode, node);
    }

    QTemporaryDir dir_;
    std::shared_ptr<TFakeNetBrowser> browser_ = TFakeNetBrowser::Sample();
    std::unique_ptr<TfrmQXZuz> window_;
    std::function<void(TfrmConnect&)> answer_;
    QStringList errors_;
    QStringList probed_;
    int browsersMade_ = 0;
};

TEST_F(ConnectNodesCommand, EachAnswerSetsTheNodesAndReconnectsOnlyOnAChange) {
    const int start = Connects();
    struct Step {
        const char* name;
        int row;
        QString node;
        std::string nodes;
        int connects;  // since start
    } steps[] = {
        {"local while local", ncLocal, {}, "", 0},
        {"remote SERVER1", ncRemote, "SERVER1", "SERVER1", 1},
        {"SERVER1 again", ncRemote, "SERVER1", "SERVER1", 1},
        {"cancelled", ncCancelled, {}, "SERVER1", 1},
        {"do nothing", ncDoNothing, {}, "SERVER1", 1},
        {"back to local", ncLocal, {}, "", 2},
    };
    // The steps share one window and run in order, so the connect counts add up. Choosing the node
    // already in use, cancelling and doing nothing keep the count at 1; going back to Local makes
    // it 2.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        Run(s.row, s.node);
        ExpectNodes(s.nodes);
        EXPECT_EQ(Connects() - start, s.connects);
    }
    // One dialog for the program's life.
    EXPECT_EQ(browsersMade_, 1);
    // The dialog that ConnectDialog() returns is the window's child TfrmConnect, the same one
    // findChild finds.
    EXPECT_EQ(window_->ConnectDialog(), window_->findChild<TfrmConnect*>());
}

TEST_F(ConnectNodesCommand, ANodeInOtherLettersDoesNotReconnect) {
    // The nodes are preset in lower case. Choosing SERVER1 stores the new spelling but counts as
    // the same node, so node names are compared without regard to case.
    window_->SetupNode = window_->DecodeNode = window_->RtuNode = window_->ZOVizNode = "server1";
    const int start = Connects();
    Run(ncRemote, "SERVER1");
    ExpectNodes("SERVER1");
    EXPECT_EQ(Connects(), start);
}

TEST_F(ConnectNodesCommand, AnUnreachableNodeIsReportedAndTheCaptionNamesIt) {
    Run(ncRemote, "SERVER2");
    const QString status = Find<QPlainTextEdit>(*window_, "memStatus")->toPlainText();
    EXPECT_TRUE(status.contains(
        "Error 1101: The remote node SERVER2 cannot be reached: Connection refused."))
        << status.toStdString();
    EXPECT_TRUE(status.contains("Error 4:")) << status.toStdString();
    // Probed once for the sequence, though four servers live there.
    EXPECT_EQ(probed_, QStringList{"tcp:host=SERVER2,port=47011"});
    // The caption names the chosen node even though it could not be reached.
    EXPECT_EQ(window_->windowTitle(), "QX RIRovozer (SERVER2)");
    // Unreachable nodes are reported in the status memo, never through ErrorDialog.
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

}  // namespace
}  // namespace qx
