// Pictures of the records window on the demo company after a processing run over its
// month, for a look by eye:
//   records_demo_screenshot FOLDER [buddhist]
// (run on a display, e.g. under xvfb-run, for the real fonts).

#include "engine/Calendar.h"
#include "engine/MultiPeriod.h"
#include "platform/Clock.h"
#include "platform/ScriptedPrompt.h"
#include "records/Dravoler.h"
#include "records/EmployeeTree.h"
#include "tests/support/DemoDesk.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestDb.h"
#include "tools/attdb/DemoCompany.h"

#include <QApplication>
#include <QDateEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <cstdio>

using namespace att;

namespace {

// Fills a test database with the demo company, runs multi-period processing over the month that
// ends yesterday, and saves pictures of the records window. It saves one picture for each of two
// employees and then one of the window's second tab. Each employee is selected with employeeNode.
// employeeNode walks the tree model depth first and returns the first level-3 node whose column 1
// equals the code, or an invalid index if no node matches.
QModelIndex employeeNode(const QStandardItemModel& m, const QString& id, const QModelIndex& parent = {})
{
    for (int r = 0; r < m.rowCount(parent); ++r) {
        const QModelIndex n = m.index(r, 0, parent);
        if (n.data(records::kLevelRole).toInt() == 3 && n.siblingAtColumn(1).data().toString() == id)
            return n;
        if (QModelIndex f = employeeNode(m, id, n); f.isValid())
            return f;
    }
    return {};
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // An empty folder ends the program with exit code 2, which keeps it apart from the 1 of a
    // failed processing run.
    const QString out = test::screenshotFolder(argc, argv, "records_demo_screenshot FOLDER [buddhist]");
    if (out.isEmpty())
        return 2;
    // The desk answers Ok to every prompt. Here its buddhist flag is also used for the -buddhist
    // suffix of the file names.
    test::DemoDesk desk(argc, argv, platform::Button::Ok);
    const bool buddhist = desk.buddhist;
    db::Connection& conn = desk.conn();
    const QDate today = desk.today;

    tools::fillDemoCompany(conn, today, QString());
    // The run ends yesterday, so the fourteen days ending yesterday that are shown below fall
    // inside the processed range.
    const engine::RunResult run =
        engine::runMultiPeriod(conn, engine::Selection::all(), today.addMonths(-1), today.addDays(-1),
                               engine::systemCalendar());
    if (!run.ok) {
        std::fprintf(stderr, "run failed: %s\n", qPrintable(run.failure));
        return 1;
    }

    records::UserScope scope;
    scope.readWrite = true;
    records::DravolerServices services;
    // A read-write scope, so the pictures show the commands enabled as a writing user sees them.
    records::Dravoler w(conn, scope, services);
    w.resize(1366, 768);
    w.show();
    // A window that never becomes exposed is only reported; the pictures are still taken.
    if (!QTest::qWaitForWindowExposed(&w))
        std::fprintf(stderr, "the window did not show\n");

    auto* tree = w.findChild<QTreeView*>("tvwColumns");
    tree->expandAll();
    for (const char* id : {"1006", "1007"}) {  // a night-shift worker, a guard
        const QModelIndex node = employeeNode(*w.treeModel(), QString::fromLatin1(id));
        tree->setCurrentIndex(node);
        tree->scrollTo(node);
        w.findChild<QDateEdit*>("dtpBegin")->setDate(today.addDays(-14));
        w.findChild<QDateEdit*>("dtpEnd")->setDate(today.addDays(-1));
        QTest::mouseClick(w.findChild<QPushButton*>("cmdRecordTime"), Qt::LeftButton);
        // Files are named demo-1006.png and demo-1007.png, with -buddhist before the extension in
        // a Buddhist run.
        test::saveScreenshot(&w, out + QStringLiteral("/demo-%1%2.png").arg(QLatin1String(id), buddhist ? "-buddhist" : ""));
    }
    // The last picture is of the tab at index 1, saved as demo-raw.png, with the window left as
    // the second employee's loop pass left it.
    w.findChild<QTabWidget*>("TabStrip1")->setCurrentIndex(1);
    test::saveScreenshot(&w, out + QStringLiteral("/demo-raw%1.png").arg(buddhist ? "-buddhist" : ""));
    return 0;
}
