// Pictures of the report window, the company chooser and the viewer with a small
// workplace, and the viewer's PDF, for a look by eye:
//   reports_screenshots FOLDER
// (run on a display, e.g. under xvfb-run, for the real fonts).

#include "platform/Clock.h"
#include "platform/ScriptedPrompt.h"
#include "reports/CompanyHeader.h"
#include "reports/ReportViewer.h"
#include "reports/mMainReport.h"
#include "reports/objCompany.h"
#include "tests/reports/ReportsFixture.h"
#include "tests/support/Screenshot.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cstdio>

using namespace att;

// Renders the report window, the company chooser and the summary viewer to image files in the
// folder named on the command line, returning 2 when no folder is given. A scripted prompt and a
// test clock fixed at 2024-01-31 09:00 are installed first; their scopes outlive every window. An
// SQLite database is filled with the fixture workplace, E10's days 2567/01/02 to 01/05 (07:58 or,
// on the 3rd, 08:12 in; 02:00 overtime on the 4th), one absence, one sick leave, two company
// entries and a header. The first report type is then shown for all of January with every list
// item checked, per department. Printing opens the viewer; only if it exists are its picture and
// PDF saved and the PDF path printed.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString out = test::screenshotFolder(argc, argv, "reports_screenshots FOLDER");
    if (out.isEmpty())
        return 2;
    platform::ScriptedPrompt prompt;
    platform::PromptScope promptScope(prompt);
    platform::TestClock clock(QDateTime(QDate(2024, 1, 31), QTime(9, 0)));
    platform::ClockScope clockScope(clock);

    test::TestDb tdb(test::Backend::SQLite);
    db::Connection& conn = tdb.conn();
    test::insertReportWorkplace(conn);
    for (int d = 2; d <= 5; ++d)
        test::saved(conn, "E10", QStringLiteral("2567/01/%1").arg(d, 2, 10, QLatin1Char('0')), "ปกติ",
                    {d == 3 ? "08:12" : "07:58", "17:02"}, d == 4 ? "02:00" : "");
    test::saved(conn, "E11", "2567/01/03", "ขาดงาน", {});
    test::saved(conn, "E13", "2567/01/04", "ลาป่วย", {});
    reports::saveCompanyEntry(conn, {"บริษัท ตัวอย่าง จำกัด", "123 ถนนสุขุมวิท แขวงคลองเตย กรุงเทพฯ", "02-123-4567"});
    reports::saveCompanyEntry(conn, {"บริษัท สาขาเหนือ จำกัด", "9 ถนนห้วยแก้ว เชียงใหม่", "053-000-000"});
    test::storeCompanyHeader(conn, {"บริษัท ตัวอย่าง จำกัด", "123 ถนนสุขุมวิท แขวงคลองเตย กรุงเทพฯ", "02-123-4567"});

    records::UserScope scope;
    scope.readWrite = true;
    reports::mMainReport w(conn, scope);
    w.resize(1400, 760);
    w.show();
    auto* combo9 = w.findChild<QComboBox*>("Combo9");
    combo9->setCurrentIndex(0);
    w.chooseType(0);
    w.findChild<QDateEdit*>("dtpBegin")->setDate(QDate(2024, 1, 1));
    w.findChild<QDateEdit*>("dtpEnd")->setDate(QDate(2024, 1, 31));
    auto* list = w.findChild<QListWidget*>("List1");
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(Qt::Checked);
    w.showReport(reports::Tab::Department);
    test::saveScreenshot(&w, out + "/report_window.png");

    reports::objCompanyReport chooser(conn, &w);
    chooser.show();
    test::saveScreenshot(&chooser, out + "/company_chooser.png");
    chooser.close();

    w.printReport();
    if (reports::ReportViewer* v = w.viewer("rptSumReport")) {
        v->resize(1200, 800);
        test::saveScreenshot(v, out + "/viewer_sum.png");
        v->savePdf(out + "/work_summary.pdf");
        std::printf("%s\n", qPrintable(out + "/work_summary.pdf"));
    }
    return 0;
}
