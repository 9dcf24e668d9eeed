/*
 * Dialog that asks whether to use the local computer, a remote one or neither. The remote computer
 * is taken from the network tree or typed into the edit box. Choosing Remote enables the tree and
 * the box and starts a tree fill. Typing clears the tree's selection, and picking a tree node
 * fills the box. OK checks the answer, stores it in Choice and Computer, then accepts. Cancel,
 * Escape and the close button all record a cancelled answer. Every showing starts again at the
 * first row.
 */
#include "serverlink/ConnectForm.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "serverlink/VSNView.h"

namespace qx {

TfrmConnect::TfrmConnect(std::shared_ptr<INetBrowser> browser, QWidget* parent) : QDialog(parent) {
    setObjectName("frmConnect");
    setWindowTitle("Connect...");
    // A dialog frame: a title and a close button, nothing to resize,
    // maximise, minimise or ask for help with.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                    Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                    Qt::MSWindowsFixedSizeDialogHint) &
                   ~(Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint |
                     Qt::WindowContextHelpButtonHint));

    Label1 = new QLabel("Would you like to...", this);
    lbxSelect = new QListWidget(this);
    lbxSelect->setObjectName("lbxSelect");
    lbxSelect->addItems({"Local", "Remote", "Do Nothing"});
    lbxSelect->setAccessibleName("Would you like to...");
    // Exactly three rows high: three row heights plus the top and bottom frame and a small margin,
    // so no scroll bar appears.
    lbxSelect->setFixedHeight(lbxSelect->sizeHintForRow(0) * 3 + 2 * lbxSelect->frameWidth() + 4);
    Label1->setBuddy(lbxSelect);

    Label2 = new QLabel("Select remote node:", this);
    VSNetTreeView = new TVSNetTreeView(this);
    VSNetTreeView->setObjectName("VSNetTreeView");
    VSNetTreeView->setAccessibleName("Select remote node:");
    VSNetTreeView->SetBrowser(std::move(browser));
    VSNetTreeView->InOtherThread = true;
    VSNetTreeView->ResourceType = TResourceType::rtComputer;
    VSNetTreeView->AutoExpanding = false;
    Label2->setBuddy(VSNetTreeView);

    Label3 = new QLabel("Computer name or address:", this);
    edtComputer = new QLineEdit(this);
    edtComputer->setObjectName("edtComputer");
    edtComputer->setAccessibleName("Computer name or address:");
    edtComputer->setMaxLength(253);
    Label3->setBuddy(edtComputer);

    btnOk = new QPushButton("OK", this);
    btnOk->setObjectName("btnOk");
    btnOk->setDefault(true);
    btnCancel = new QPushButton("Cancel", this);
    btnCancel->setObjectName("btnCancel");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(lbxSelect);
    layout->addWidget(Label2);
    layout->addWidget(VSNetTreeView, 1);
    layout->addWidget(Label3);
    layout->addWidget(edtComputer);
    layout->addLayout(buttons);
    // Fixed size matches the frame flags above, which offer no resize or maximise.
    setFixedSize(330, 420);

    connect(lbxSelect, &QListWidget::itemClicked, this, &TfrmConnect::lbxSelectClick);
    // Also bound to the current row so that moving with the keyboard enables or disables the
    // remote controls just as a click does.
    connect(lbxSelect, &QListWidget::currentRowChanged, this, &TfrmConnect::lbxSelectClick);
    connect(VSNetTreeView, &TCustomNetTreeView::OnDone, this, &TfrmConnect::VSNetTreeViewDone);
    connect(VSNetTreeView, &QTreeWidget::itemSelectionChanged, this,
            &TfrmConnect::TreeSelectionChanged);
    // Typing a name takes the place of the tree's choice.
    connect(edtComputer, &QLineEdit::textEdited, this, [this] { VSNetTreeView->clearSelection(); });
    connect(btnOk, &QPushButton::clicked, this, &TfrmConnect::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmConnect::btnCancelClick);
}

void TfrmConnect::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the desktop.
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    // Runs on every showing of the kept dialog, so each showing starts again with the first row
    // chosen.
    FormShow();
}

void TfrmConnect::FormShow() {
    lbxSelect->setCurrentRow(0);
    lbxSelectClick();
}

void TfrmConnect::lbxSelectClick() {
    // Remote only counts when its row is both current and selected; a current row that was
    // deselected leaves the tree and the box disabled.
    const bool remote = lbxSelect->currentRow() == ncRemote && lbxSelect->currentItem() &&
                        lbxSelect->currentItem()->isSelected();
    VSNetTreeView->setEnabled(remote);
    edtComputer->setEnabled(remote);
    if (!remote) return;
    // A background fill returns at once; the tree shows it is busy until done.
    VSNetTreeView->StartFill();
    // The busy cursor is set only if the fill is still running when StartFill returns;
    // VSNetTreeViewDone removes it.
    if (VSNetTreeView->Filling()) VSNetTreeView->setCursor(Qt::BusyCursor);
}

void TfrmConnect::VSNetTreeViewDone() {
    VSNetTreeView->unsetCursor();
}

void TfrmConnect::TreeSelectionChanged() {
    // The box shows the computer OK would use; another kind of node, none.
    const QList<QTreeWidgetItem*> selected = VSNetTreeView->selectedItems();
    // An empty selection leaves the box alone, so the text the operator just typed survives the
    // clearSelection that typing causes.
    if (selected.isEmpty()) return;
    const QTreeWidgetItem* node = selected.first();
    edtComputer->setText(TCustomNetTreeView::ImageIndex(node) == ImgComputer ? node->text(0)
                                                                             : QString());
}

void TfrmConnect::MarkSelectMissing(bool missing) {
    QPalette palette = lbxSelect->palette();
    palette.setColor(QPalette::Base,
                     missing ? QColor(Qt::red) : QApplication::palette().color(QPalette::Base));
    lbxSelect->setPalette(palette);
}

void TfrmConnect::btnOKClick() {
    const QListWidgetItem* current = lbxSelect->currentItem();
    // With no selected row the list turns red and the dialog stays open; the next OK with a row
    // clears the red.
    if (!current || !current->isSelected()) {
        MarkSelectMissing(true);
        return;
    }
    MarkSelectMissing(false);
    const int choice = lbxSelect->currentRow();
    std::string computer;
    if (choice == ncRemote) {
        const QList<QTreeWidgetItem*> selected = VSNetTreeView->selectedItems();
        if (!selected.isEmpty()) {
            const QTreeWidgetItem* node = selected.first();
            if (TCustomNetTreeView::ImageIndex(node) != ImgComputer) {
                ShowError(Error968);
                return;
            }
            computer = node->text(0).toStdString();
            // A computer node with empty text makes OK do nothing, without closing and without an
            // error.
            if (computer.empty()) return;
        } else if (!edtComputer->text().trimmed().isEmpty()) {
            // ParseNodeName checks the typed name and writes the result into computer; a failure
            // keeps the dialog open, reports the error and puts focus back in the box.
            if (!ParseNodeName(edtComputer->text().toStdString(), computer)) {
                ShowError(Error969);
                edtComputer->setFocus();
                return;
            }
        }
    }
    // Remote with neither a tree node nor typed text is accepted with an empty Computer, as are
    // Local and Do Nothing.
    Choice = choice;
    Computer = computer;
    accept();
}

void TfrmConnect::btnCancelClick() {
    Choice = ncCancelled;
    Computer.clear();
    // Calls the base reject directly, because the overridden reject calls this method and would
    // loop forever.
    QDialog::reject();
}

void TfrmConnect::reject() {
    // Escape and the window's close button cancel as the button does.
    btnCancelClick();
}

void TfrmConnect::ShowError(const QString& text) {
    // A set ErrorDialog replaces the message box completely, so no modal box blocks the caller.
    if (ErrorDialog) {
        ErrorDialog(text);
        return;
    }
    QMessageBox::critical(this, QApplication::applicationName(), text);
}

}  // namespace qx
