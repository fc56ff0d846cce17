// Pictures of the records windows with a small workplace, for a look by eye:
//   records_screenshots FOLDER
// (run on a display, e.g. under xvfb-run, for the real fonts).

#include "engine/Calendar.h"
#include "platform/Clock.h"
#include "platform/ScriptedPrompt.h"
#include "records/Dravoler.h"
#include "records/EmployeeTree.h"
#include "records/frmtextfile.h"
#include "records/objChooseDep.h"
#include "records/objSelectTime.h"
#include "tests/records/RecordsFixture.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestDb.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <cstdio>

using namespace att;

namespace {

// Renders the records windows to image files so they can be checked by eye. main takes the output
// folder from the arguments and fills an SQLite test database with the fixture workplace and six
// punches of E001 over two days. Scope objects install a fixed clock, the Christian calendar and a
// scripted prompt, so the pictures do not depend on the real date. The main window, the selection
// dialog, the period dialog and the import dialog are then driven through child widgets found by
// object name, and each is saved with saveScreenshot. employeeNode finds E001's node in the
// window's tree.
QModelIndex employeeNode(const QStandardItemModel& m, const QString& id, const QModelIndex& parent = {})
{
    // The search is depth-first: each row is tested before its children, so the first match in
    // tree order wins, and an invalid index means the code is nowhere in the tree.
    for (int r = 0; r < m.rowCount(parent); ++r) {
        const QModelIndex n = m.index(r, 0, parent);
        // Requiring level 3 stops a node of another level with the same text in column 1 from
        // matching, such as the position P02 beside the employee coded P02.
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
    const QString out = test::screenshotFolder(argc, argv, "records_screenshots FOLDER");
    // Without a folder, the program returns 2 before any database is made.
    if (out.isEmpty())
        return 2;
    QTemporaryDir dir;
    // ATT_REGISTRY points into the temporary folder, which QTemporaryDir deletes when main
    // returns.
    qputenv("ATT_REGISTRY", dir.filePath("registry").toLocal8Bit());
    test::TestDb testDb(test::Backend::SQLite);
    db::Connection& conn = testDb.conn();
    test::insertWorkplace(conn);
    const char* stamps[][3] = {{"1", "2566/01/05 07:58:12", "IN"}, {"1", "2566/01/05 12:01:40", "OUT"},
                               {"2", "2566/01/05 12:58:02", "IN"}, {"2", "2566/01/05 17:05:33", "OUT"},
                               {"1", "2566/01/06 08:03:00", "IN"}, {"1", "2566/01/06 17:00:09", "OUT"}};
    for (const auto& s : stamps)
        test::punch(conn, s[0], "E001", s[1], s[2]);

    // The fixed clock falls on the first day of the punches, whose stamps carry Buddhist years.
    platform::TestClock clock(QDateTime(QDate(2023, 1, 5), QTime(9, 0)));
    platform::ClockScope clockScope(clock);
    engine::CalendarScope calendar(engine::Calendar::Christian);
    platform::ScriptedPrompt prompt;
    platform::PromptScope promptScope(prompt);

    records::UserScope scope;
    scope.readWrite = true;
    records::Dravoler window(conn, scope);
    window.show();
    auto* tree = window.findChild<QTreeView*>("tvwColumns");
    tree->expandAll();
    // E001 is selected and the end date set to the punches' second day before cmdRecordTime is
    // clicked and the second tab is shown.
    tree->setCurrentIndex(employeeNode(*window.treeModel(), "E001"));
    window.findChild<QDateEdit*>("dtpEnd")->setDate(QDate(2023, 1, 6));
    window.findChild<QPushButton*>("cmdRecordTime")->click();
    window.findChild<QTabWidget*>("TabStrip1")->setCurrentIndex(1);
    test::saveScreenshot(&window, out + "/records-main-window.png", 200);

    records::objChooseDep choose(conn, scope, &window);
    choose.show();
    choose.findChild<QAbstractButton*>("cmbdep_1")->click();
    choose.findChild<QTabBar*>("Tab1")->setCurrentIndex(2);
    auto* com1 = choose.findChild<QComboBox*>("com1");
    com1->setCurrentIndex(com1->findText("ขาย"));
    // QComboBox emits activated only on user interaction, not on setCurrentIndex, so it is emitted
    // here by hand for each combo.
    emit com1->activated(com1->currentIndex());
    auto* com2 = choose.findChild<QComboBox*>("com2");
    com2->setCurrentIndex(com2->findText("พนักงานขาย"));
    emit com2->activated(com2->currentIndex());
    auto* lv3 = choose.findChild<QTreeWidget*>("ListView3");
    lv3->setCurrentItem(lv3->topLevelItem(0));
    choose.findChild<QAbstractButton*>("cmdSelect_2")->click();
    test::saveScreenshot(&choose, out + "/records-selection-dialog.png", 200);
    choose.close();

    records::objSelectTime period(&window);
    period.show();
    period.findChild<QDateEdit*>("dtpEnd")->setDate(QDate(2023, 1, 31));
    period.findChild<QAbstractButton*>("Check3")->click();
    test::saveScreenshot(&period, out + "/records-period-dialog.png", 200);
    period.close();

    records::frmtextfile import(QStringLiteral("/home/supervisor/punches/2566-01.txt"), &window);
    import.show();
    test::saveScreenshot(&import, out + "/records-import-dialog.png", 200);
    // main returns right after the last picture and never enters the event loop.
    return 0;
}
