/*
 * Checks the actions that TActionSet builds on a main window: each action's caption, shortcut,
 * checkability and icon, and the order in which the menus, pop-ups and tool bar list them. It also
 * checks how ApplyIcons recolours the icons for a light and a dark palette, and which enabled and
 * checked states Update derives from a page and the list mode. Every test makes a fresh
 * QMainWindow and TActionSet, then looks actions and menus up by object name through Find. The
 * object names set on the window's children are therefore what ties these tests to the code under
 * test.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "app/ActionSet.h"
#include "app/tests/FindControl.h"
#include "pages/WatchTab.h"

namespace qx {
namespace {

using test::Find;

// Turns an action list into comparable strings. Separators become "-", so an expected list such as
// {"FileReset1", "-", "FileExit1"} checks both the order and where each separator stands.
QStringList Names(const QList<QAction*>& actions) {
    QStringList out;
    for (const QAction* a : actions) out << (a->isSeparator() ? "-" : a->objectName());
    return out;
}

TEST(ActionSet, ActionsCarryTheirNamesCaptionsShortcutsAndImages) {
    QMainWindow window;
    const TActionSet actions(window);
    // One row per action. The icon field only says whether some icon is set, so replacing an image
    // still passes but dropping one fails. An empty shortcut, written {}, expects no key at all.
    struct Case {
        const char* name;
        const char* caption;
        QKeySequence shortcut;
        bool checkable;
        bool icon;
    } cases[] = {
        {"FileReset1", "&Refresh", QKeySequence::Refresh, false, true},
        {"actSave", "&Save", QKeySequence::Save, false, true},
        {"actCopy", "&Copy", QKeySequence::Copy, false, true},
        {"FileExit1", "&Exit", QKeySequence::Quit, false, true},
        {"actAddIntoWatchList", "&Add To Watch List", {}, false, true},
        {"actDeleteFromWatchList", "&Delete From Watch List", {}, false, true},
        {"actAddAllIntoWatchList", "Add A&ll To Watch List", {}, false, false},
        {"actPauseDisplay", "&Pause Display", {}, true, true},
        {"ConnectNodes1", "&Remote Nodes", {}, false, true},
        {"ShowStatus", "&Show Status Messages", {}, true, true},
        {"ClearStatus", "&Clear Status Messages", {}, false, false},
        {"actSettings", "Graph Se&ttings...", {}, false, true},
        {"actOptions", "&Application Settings...", {}, false, false},
        {"actRename", "&Rename", {}, false, false},
        {"HelpZUZIndex1", "QX RIRovozer &Help", {}, false, true},
        {"HelpZUZContents1", "QX RIRovozer &Contents", {}, false, false},
        {"HelpAbout1", "&About...", {}, false, false},
        {"Tracing1", "&Tracing", {}, true, false},
    };
    // Streaming c.name into each expectation names the failing row, since the four checks would
    // otherwise report alike for every action.
    for (const Case& c : cases) {
        const QAction* a = Find<QAction>(window, c.name);
        EXPECT_EQ(a->text(), c.caption) << c.name;
        EXPECT_EQ(a->shortcut(), c.shortcut) << c.name;
        EXPECT_EQ(a->isCheckable(), c.checkable) << c.name;
        EXPECT_EQ(!a->icon().isNull(), c.icon) << c.name;
    }
    // The tool tip and the status tip are separate texts: the short one shows on hover, the longer
    // one in the status bar.
    EXPECT_EQ(Find<QAction>(window, "ConnectNodes1")->toolTip(), "Select Quintrel remote nodes");
    EXPECT_EQ(Find<QAction>(window, "ConnectNodes1")->statusTip(),
              "Select computer nodes where Quintrel servers are running.");
    // F1 works wherever the focus is.
    EXPECT_EQ(actions.actContextHelp->shortcut(), QKeySequence(QKeySequence::HelpContents));
    // Qt::ApplicationShortcut lets the key fire while focus is in any window of the program, a
    // dialog included; the default window context would limit it to the main window.
    EXPECT_EQ(actions.actContextHelp->shortcutContext(), Qt::ApplicationShortcut);
    // A shortcut only fires for an action added to some widget. Context help appears in none of
    // the menus or the tool bar checked below, so adding it to the window itself is what makes the
    // key live.
    EXPECT_TRUE(window.actions().contains(actions.actContextHelp));
}

TEST(ActionSet, MenusToolBarAndPopUpsShowTheActionsInOrder) {
    QMainWindow window;
    const TActionSet actions(window);
    QStringList titles;
    // menuBar()->actions() yields one action per top-level menu, whose text is the menu title, so
    // this list fixes the order of the bar.
    for (const QAction* menu : window.menuBar()->actions()) titles << menu->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Watch", "&Options", "&Debug", "&Help"}));
    // The Debug menu still counts among the titles above, but its menu action is hidden, so the
    // bar does not show it.
    EXPECT_FALSE(actions.Debug1->menuAction()->isVisible());
    struct Case {
        const char* owner;
        QStringList names;
    } cases[] = {
        {"File1", {"FileReset1", "actSave", "actCopy", "FileOpenChart1", "-", "FileExit1"}},
        {"Watch1",
         {"actAddIntoWatchList", "actDeleteFromWatchList", "actAddAllIntoWatchList", "-",
          "actPauseDisplay"}},
        {"Options1",
         {"ConnectNodes1", "-", "ShowStatus", "ClearStatus", "-", "actSettings", "actOptions"}},
        {"Debug1", {"Tracing1"}},
        {"Help1", {"HelpZUZIndex1", "HelpZUZContents1", "-", "HelpAbout1"}},
        {"pmMain",
         {"actAddIntoWatchList", "actAddAllIntoWatchList", "actDeleteFromWatchList", "-",
          "actPauseDisplay"}},
        {"pmRename", {"actRename"}},
        {"pmDummy", {}},
    };
    // The pop-ups pmMain, pmRename and pmDummy are QMenu objects found the same way as the bar's
    // menus. pmMain holds the Watch commands with Add All before Delete, and pmDummy must stay
    // empty.
    for (const Case& c : cases)
        EXPECT_EQ(Names(Find<QMenu>(window, c.owner)->actions()), c.names) << c.owner;
    // The tool bar shows only some of the menu commands; Exit, Add All and Clear Status, among
    // others, are left out. Separators group the file, watch, options and help buttons.
    EXPECT_EQ(Names(Find<QToolBar>(window, "ToolBar")->actions()),
              (QStringList{"FileReset1", "actSave", "actCopy", "-", "actAddIntoWatchList",
                           "actDeleteFromWatchList", "actPauseDisplay", "-", "ConnectNodes1",
                           "actSettings", "ShowStatus", "-", "HelpZUZIndex1"}));
    // With isMovable false the bar cannot be dragged to another edge or floated.
    EXPECT_FALSE(actions.ToolBar->isMovable());
}

// A page with fixed abilities.
class TAblePage : public TWatchTab {
public:
    // Each flag is returned unchanged by the matching override, so a test row fixes what Update
    // reads from the page.
    TAblePage(bool save, bool copy, bool settings, bool paused)
        : save_(save), copy_(copy), settings_(settings), paused_(paused) {}
    bool CanSaveData() override { return save_; }
    bool CanCopyData() override { return copy_; }
    bool HasSettings() override { return settings_; }
    bool IsPaused() override { return paused_; }

private:
    bool save_, copy_, settings_, paused_;
};

// The icons are drawn in the palette's text colour, so they read on light
// and dark themes; paused, the pause button shows a filled badge, plainly
// different from the running state even where a pressed frame hardly shows.
TEST(ActionSet, IconsFollowThePaletteAndPauseShowsItsState) {
    // Both Text and WindowText are set in each palette, so the check holds whichever of the two
    // roles ApplyIcons draws with.
    QPalette light;
    light.setColor(QPalette::Window, Qt::white);
    light.setColor(QPalette::WindowText, Qt::black);
    light.setColor(QPalette::Text, Qt::black);
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(35, 35, 38));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    QMainWindow window;
    TActionSet actions(window);
    // Renders the icon at 20×20 pixels with a device pixel ratio of 1 in the given state.
    // Converting to ARGB32 gives pixelColor a known format with an alpha channel, whatever format
    // the pixmap came in.
    auto image = [](const QAction* a, QIcon::State state) {
        return a->icon()
            .pixmap(QSize(20, 20), 1.0, QIcon::Normal, state)
            .toImage()
            .convertToFormat(QImage::Format_ARGB32);
    };
    // Averages HSL lightness (0 to 255) over the pixels that are at least half opaque, skipping
    // the transparent background. With no opaque pixel it returns -1, which fails the dark-palette
    // check.
    auto meanLightness = [](const QImage& img) {
        double sum = 0;
        int n = 0;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.alpha() < 128) continue;
                sum += c.lightness();
                ++n;
            }
        }
        return n ? sum / n : -1;
    };
    // The same action's icon is read again after each ApplyIcons call, so an icon that keeps its
    // first colour fails one of the two checks.
    actions.ApplyIcons(light);
    const double helpOnLight = meanLightness(image(actions.HelpZUZIndex1, QIcon::Off));
    actions.ApplyIcons(dark);
    const double helpOnDark = meanLightness(image(actions.HelpZUZIndex1, QIcon::Off));
    // The thresholds leave room for antialiased edges: black strokes have lightness 0 and the dark
    // palette's strokes about 230, well clear of 80 and 170.
    EXPECT_LT(helpOnLight, 80);
    EXPECT_GT(helpOnDark, 170);
    // For a checkable action QIcon uses Off when unchecked and On when checked, so these are the
    // running and the paused pictures.
    const QImage running = image(actions.actPauseDisplay, QIcon::Off);
    const QImage paused = image(actions.actPauseDisplay, QIcon::On);
    EXPECT_NE(running, paused);
    // The badge covers most of the button in a saturated colour.
    int badge = 0;
    for (int y = 0; y < paused.height(); ++y) {
        for (int x = 0; x < paused.width(); ++x)
            badge +=
                paused.pixelColor(x, y).alpha() > 200 && paused.pixelColor(x, y).saturation() > 150;
    }
    // 20 * 20 / 3 is 133 of the 400 pixels, so more than a third of the image must be nearly
    // opaque (alpha over 200) and strongly coloured (saturation over 150 of 255). Grey strokes
    // have saturation near 0 and do not count.
    EXPECT_GT(badge, 20 * 20 / 3);
    // Pictures are saved only when QX_SHOT_DIR is set. Each palette goes to the window, the icons
    // and the bar, and pause is checked so the badge shows. autoFillBackground makes the bar paint
    // its Window colour behind the buttons.
    if (const QByteArray dir = qgetenv("QX_SHOT_DIR"); !dir.isEmpty()) {
        for (const auto& [palette, name] : {std::pair{light, "light"}, std::pair{dark, "dark"}}) {
            window.setPalette(palette);
            actions.ApplyIcons(palette);
            actions.actPauseDisplay->setChecked(true);
            actions.ToolBar->setPalette(palette);
            actions.ToolBar->setAutoFillBackground(true);
            // The bar was never shown or laid out, so adjustSize sizes it to its buttons before
            // grab.
            actions.ToolBar->adjustSize();
            actions.ToolBar->grab().save(QString::fromLocal8Bit(dir) + "/toolbar-" + name + ".png");
        }
    }
}

TEST(ActionSet, PageCommandsFollowThePageAndAddAllTheListMode) {
    QMainWindow window;
    TActionSet actions(window);
    TAblePage list(true, true, false, true);
    TAblePage chart(false, false, true, false);
    struct Case {
        TWatchTab* page;
        bool listMode;
        bool save, copy, settings, paused, addAll;
    } cases[] = {
        {&list, true, true, true, false, true, true},
        {&chart, false, false, false, true, false, false},
        {nullptr, true, false, false, false, false, true},
    };
    // The rows run in order on one TActionSet, so each row also checks that Update overwrites the
    // previous page's states; for example, pause goes from checked to unchecked.
    for (const Case& c : cases) {
        actions.Update(c.page, c.listMode);
        EXPECT_EQ(actions.actSave->isEnabled(), c.save);
        EXPECT_EQ(actions.actCopy->isEnabled(), c.copy);
        EXPECT_EQ(actions.actSettings->isEnabled(), c.settings);
        EXPECT_EQ(actions.actPauseDisplay->isChecked(), c.paused);
        EXPECT_EQ(actions.actAddAllIntoWatchList->isEnabled(), c.addAll);
    }
}

}  // namespace
}  // namespace qx
