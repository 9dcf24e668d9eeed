/*
 * Registers the list and chart page kinds with the page set, each with its sheet name, a themed
 * icon from the application palette, its menu and a factory that builds the page inside a given
 * sheet.
 */
#include "app/StandardPages.h"

#include <QApplication>

#include "app/PageSet.h"
#include "icons/ThemedIcon.h"
#include "pages/ChartTab.h"
#include "pages/ListTab.h"

namespace qx {

void RegisterStandardPages(TPageSet& pages, IListPageServers* servers,
                           const TStandardPageMenus& menus,
                           std::function<void(const std::string&)> status) {
    pages.Register(TPageKind::List,
                   {"tsWatch", ThemedIcon("main/list-page", QApplication::palette()), menus.List,
                    [servers, status](QWidget* sheet) {
                        // The factory keeps its own copies of servers and status, so every list
                        // page made later gets them.
                        auto* page = new TfrmListTab(sheet, servers);
                        page->SetStatusReporter(status);
                        return TMadePage{page, page};
                    }});
    pages.Register(TPageKind::Chart,
                   {"tsGraph", ThemedIcon("main/chart-page", QApplication::palette()), menus.Chart,
                    [](QWidget* sheet) {
                        auto* page = new TfrmChartTab(sheet);
                        return TMadePage{page, page};
                    }});
}

}  // namespace qx
