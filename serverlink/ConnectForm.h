// The remote node dialog: the local computer, a remote computer picked from
// the network tree or typed in, or no change. Made once and kept, with its
// tree, for the program's life.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "serverlink/NetBrowser.h"
#include "serverlink/NodeChoice.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace qx {

class TVSNetTreeView;

class TfrmConnect final : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* Error968 = "Error 968: Please select a valid computer node";
    static constexpr const char* Error969 =
        "Error 969: Please enter a valid computer name or address";

    explicit TfrmConnect(std::shared_ptr<INetBrowser> browser, QWidget* parent = nullptr);

    // The answer of the last showing: ncLocal, ncRemote, ncDoNothing or
    // ncCancelled, and the chosen computer (empty unless Remote named one).
    int Choice = ncCancelled;
    std::string Computer;

    // Shows an error; by default a message box. Tests observe errors here.
    std::function<void(const QString&)> ErrorDialog;

    QLabel* Label1;
    QListWidget* lbxSelect;
    QLabel* Label2;
    TVSNetTreeView* VSNetTreeView;
    QLabel* Label3;
    QLineEdit* edtComputer;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    void FormShow();
    void lbxSelectClick();
    void btnOKClick();
    void btnCancelClick();
    void VSNetTreeViewDone();

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void ShowError(const QString& text);
    void TreeSelectionChanged();
    // The list box's look: red while the operator must choose in it.
    void MarkSelectMissing(bool missing);
};

}  // namespace qx
