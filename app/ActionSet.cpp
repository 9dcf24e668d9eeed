/*
 * Creates every main-window command as a QAction owned by the window, with caption, tool tip,
 * status tip and shortcut. It then places the same action objects in the menu bar, the tool bar
 * and three pop-up menus, so enabling or checking one shows in every place at once. ApplyIcons
 * draws icons for the current palette and can run again when the palette changes. Update syncs
 * enabled and checked states with the active page.
 */
#include "app/ActionSet.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <utility>

#include "icons/ThemedIcon.h"
#include "pages/WatchTab.h"

namespace qx {
namespace {

// A hint is "short|long": the short part is the tool tip, the long part the
// status bar text; a hint without "|" serves as both.
QAction* MakeAction(QObject* owner, const char* name, const QString& caption, const QString& hint) {
    auto* action = new QAction(caption, owner);
    action->setObjectName(name);
    // Only the first '|' splits. "Refresh setup parameters|Refresh setup parameters and data
    // links." gives the tool tip "Refresh setup parameters" and the rest as status tip. An empty
    // hint has no '|', so both tips stay empty.
    const qsizetype bar = hint.indexOf('|');
    action->setToolTip(bar < 0 ? hint : hint.left(bar));
    action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
    return action;
}

}  // namespace

void TActionSet::ApplyIcons(const QPalette& palette) {
    // Every action listed here must already exist, since the loop dereferences each pointer.
    // Actions left out of the table, such as FileOpenChart1 or ClearStatus, get no icon.
    const std::pair<QAction*, const char*> icons[] = {
        {FileReset1, "main/refresh"},
        {actSave, "main/save"},
        {actCopy, "main/copy"},
        {FileExit1, "main/exit"},
        {actAddIntoWatchList, "main/add"},
        {actDeleteFromWatchList, "main/delete"},
        {actPauseDisplay, "main/pause"},
        {ConnectNodes1, "main/nodes"},
        {ShowStatus, "main/status"},
        {actSettings, "main/chart"},
        {HelpZUZIndex1, "main/help"},
    };
    // setIcon replaces any earlier icon, so a second call after a palette change redraws every
    // listed action.
    for (const auto& [action, name] : icons) action->setIcon(ThemedIcon(name, palette));
    // Paused, the button shows a filled badge that reads on any theme, not
    // only the pressed frame.
    QIcon pause = ThemedIcon("main/pause", palette);
    const QIcon paused = ThemedIcon("main/paused", palette);
    // Adds the paused image in the On state at each size the paused icon has. The checkable action
    // shows it while checked and the plain pause image while unchecked.
    for (const QSize& size : paused.availableSizes())
        pause.addPixmap(paused.pixmap(size), QIcon::Normal, QIcon::On);
    // This replaces the plain pause icon that the loop above gave the action.
    actPauseDisplay->setIcon(pause);
}

TActionSet::TActionSet(QMainWindow& window) {
    // Every action and menu is parented to the window, so they are destroyed with it.
    QMainWindow* w = &window;
    FileReset1 = MakeAction(w, "FileReset1", "&Refresh",
                            "Refresh setup parameters|Refresh setup parameters and data links.");
    FileReset1->setShortcut(QKeySequence::Refresh);
    actSave = MakeAction(w, "actSave", "&Save", "Save the watch to a disk file.");
    actSave->setShortcut(QKeySequence::Save);
    actCopy = MakeAction(w, "actCopy", "&Copy", "Copy the watch window to clipboard.");
    actCopy->setShortcut(QKeySequence::Copy);
    FileOpenChart1 = MakeAction(w, "FileOpenChart1", "&Open Chart...",
                                "Open a saved chart|Open a saved chart file in a viewer window.");
    FileExit1 = MakeAction(w, "FileExit1", "&Exit", "Exit application|Exit QX ZUZ applicaton.");
    FileExit1->setShortcut(QKeySequence::Quit);
    actAddIntoWatchList =
        MakeAction(w, "actAddIntoWatchList", "&Add To Watch List", "Add sensor(s) into watch list");
    actDeleteFromWatchList = MakeAction(w, "actDeleteFromWatchList", "&Delete From Watch List",
                                        "Delete sensor(s) from watch list");
    actAddAllIntoWatchList = MakeAction(w, "actAddAllIntoWatchList", "Add A&ll To Watch List",
                                        "Add all sensors into watch list");
    actPauseDisplay = MakeAction(w, "actPauseDisplay", "&Pause Display",
                                 "Pause real time update|Pause real time update.");
    // The checked state mirrors the active page's pause state, which Update sets.
    actPauseDisplay->setCheckable(true);
    ConnectNodes1 = MakeAction(
        w, "ConnectNodes1", "&Remote Nodes",
        "Select Quintrel remote nodes|Select computer nodes where Quintrel servers are running.");
    ShowStatus = MakeAction(w, "ShowStatus", "&Show Status Messages",
                            "Toggle display of Status panel|Toggle display of Status panel.");
    ShowStatus->setCheckable(true);
    ClearStatus = MakeAction(w, "ClearStatus", "&Clear Status Messages",
                             "Clear status messages|Clear messages in Status box.");
    actSettings =
        MakeAction(w, "actSettings", "Graph Se&ttings...", "Change the graph settings...");
    actOptions =
        MakeAction(w, "actOptions", "&Application Settings...", "Change application settings...");
    // An empty hint leaves both tips empty, so these actions show no tool tip or status text.
    actRename = MakeAction(w, "actRename", "&Rename", QString());
    HelpZUZIndex1 = MakeAction(w, "HelpZUZIndex1", "QX RIRovozer &Help", QString());
    HelpZUZContents1 = MakeAction(w, "HelpZUZContents1", "QX RIRovozer &Contents", QString());
    HelpAbout1 = MakeAction(w, "HelpAbout1", "&About...", QString());
    Tracing1 = MakeAction(w, "Tracing1", "&Tracing", QString());
    Tracing1->setCheckable(true);

    // Must come after every action is created: the pointer fields have no initialisers, so calling
    // this earlier would use garbage pointers.
    ApplyIcons(w->palette());

    // This action has no caption and sits in no menu. Adding it to the window is what makes its
    // shortcut live.
    actContextHelp = new QAction(w);
    actContextHelp->setObjectName("actContextHelp");
    actContextHelp->setShortcut(QKeySequence::HelpContents);
    // With the application context the shortcut fires from any of the program's windows, not only
    // when the main window has focus.
    actContextHelp->setShortcutContext(Qt::ApplicationShortcut);
    w->addAction(actContextHelp);

    QMenu* file = w->menuBar()->addMenu("&File");
    file->setObjectName("File1");
    file->addAction(FileReset1);
    file->addAction(actSave);
    file->addAction(actCopy);
    file->addAction(FileOpenChart1);
    file->addSeparator();
    file->addAction(FileExit1);

    QMenu* watch = w->menuBar()->addMenu("&Watch");
    watch->setObjectName("Watch1");
    watch->addAction(actAddIntoWatchList);
    watch->addAction(actDeleteFromWatchList);
    watch->addAction(actAddAllIntoWatchList);
    watch->addSeparator();
    watch->addAction(actPauseDisplay);

    QMenu* opts = w->menuBar()->addMenu("&Options");
    opts->setObjectName("Options1");
    opts->addAction(ConnectNodes1);
    opts->addSeparator();
    opts->addAction(ShowStatus);
    opts->addAction(ClearStatus);
    opts->addSeparator();
    opts->addAction(actSettings);
    opts->addAction(actOptions);

    Debug1 = w->menuBar()->addMenu("&Debug");
    Debug1->setObjectName("Debug1");
    Debug1->addAction(Tracing1);
    // The Debug menu is hidden by default; its menuAction controls whether the menu bar shows it
    // at all.
    Debug1->menuAction()->setVisible(false);

    QMenu* help = w->menuBar()->addMenu("&Help");
    help->setObjectName("Help1");
    help->addAction(HelpZUZIndex1);
    help->addAction(HelpZUZContents1);
    help->addSeparator();
    help->addAction(HelpAbout1);

    ToolBar = w->addToolBar("Tool bar");
    ToolBar->setObjectName("ToolBar");
    ToolBar->setMovable(false);
    ToolBar->setIconSize(QSize(20, 20));
    ToolBar->addAction(FileReset1);
    ToolBar->addAction(actSave);
    ToolBar->addAction(actCopy);
    ToolBar->addSeparator();
    ToolBar->addAction(actAddIntoWatchList);
    ToolBar->addAction(actDeleteFromWatchList);
    ToolBar->addAction(actPauseDisplay);
    ToolBar->addSeparator();
    ToolBar->addAction(ConnectNodes1);
    ToolBar->addAction(actSettings);
    ToolBar->addAction(ShowStatus);
    ToolBar->addSeparator();
    ToolBar->addAction(HelpZUZIndex1);

    // These pop-ups are only built here; other code decides where they appear. pmDummy
    // deliberately stays empty.
    pmMain = new QMenu(w);
    pmMain->setObjectName("pmMain");
    pmMain->addAction(actAddIntoWatchList);
    pmMain->addAction(actAddAllIntoWatchList);
    pmMain->addAction(actDeleteFromWatchList);
    pmMain->addSeparator();
    pmMain->addAction(actPauseDisplay);

    pmRename = new QMenu(w);
    pmRename->setObjectName("pmRename");
    pmRename->addAction(actRename);

    pmDummy = new QMenu(w);
    pmDummy->setObjectName("pmDummy");
}

// A null page disables save, copy and settings and clears the pause check. setChecked emits
// toggled but not triggered, so syncing the check never runs the page's pause command.
void TActionSet::Update(TWatchTab* page, bool listMode) {
    actSave->setEnabled(page && page->CanSaveData());
    actCopy->setEnabled(page && page->CanCopyData());
    actSettings->setEnabled(page && page->HasSettings());
    actPauseDisplay->setChecked(page && page->IsPaused());
    // Depends only on the picker's mode, not on whether any page is active.
    actAddAllIntoWatchList->setEnabled(listMode);
}

}  // namespace qx
