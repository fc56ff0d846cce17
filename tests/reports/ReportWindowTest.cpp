// The report window offscreen: its load, the type, special and year choices, the panels,
// a build, printing into a viewer, failures told to the user, and the company dialogs.

#include "platform/ScriptedFileChooser.h"
#include "reports/CompanyHeader.h"
#include "reports/ReportViewer.h"
#include "reports/mMainReport.h"
#include "reports/objCompany.h"
#include "tests/records/DayKeyPickers.h"
#include "tests/records/WindowTestSupport.h"
#include "tests/reports/ReportsFixture.h"
#include "tests/support/HostileTargets.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QStatusBar>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace att;
using namespace att::reports;

class ReportWindow : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        test::insertReportWorkplace(conn());
        test::saved(conn(), "E10", "2567/01/02", "ปกติ", {"08:10", "17:00"}, "01:30");
        scope.readWrite = true;
    }

    std::unique_ptr<mMainReport> open()
    {
        auto w = std::make_unique<mMainReport>(conn(), scope);
        w->show();
        return w;
    }

    template <typename T>
    static T* child(QWidget* w, const char* name)
    {
        T* c = w->findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    // The first row of a company chooser (from 0) that shows the number and the name; -1
    // when none does.
    static int rowShowing(objCompanyReport& chooser, const QString& index, const QString& name)
    {
        for (int row = 1; row <= chooser.grid()->rowCountOf(); ++row)
            if (chooser.grid()->value(row, "info1") == index && chooser.grid()->value(row, "info2") == name)
                return row - 1;
        ADD_FAILURE() << index.toStdString() << " " << name.toStdString();
        return -1;
    }

    // Selects the chooser's row that shows the number and the name and clicks `button`;
    // false when no row shows them.
    static bool clickOnEntry(objCompanyReport& chooser, const QString& index, const QString& name, const char* button)
    {
        const int row = rowShowing(chooser, index, name);
        if (row < 0)
            return false;
        chooser.view()->selectRow(row);
        QTest::mouseClick(child<QPushButton>(&chooser, button), Qt::LeftButton);
        return true;
    }

    // CompanyList as "number|name" lines ("-" for no number), in `order`.
    QStringList companyList(const char* order)
    {
        return test::tableRows(conn(), QStringLiteral("SELECT COALESCE(CAST(com_index AS CHAR), '-'), com_Name "
                                                      "FROM CompanyList ORDER BY ") +
                                           order);
    }

    static void check(QListWidget* list, const QString& text)
    {
        const auto items = list->findItems(text, Qt::MatchExactly);
        ASSERT_FALSE(items.isEmpty()) << text.toStdString();
        items.first()->setCheckState(Qt::Checked);
    }

    // Builds the work results summary of ขาย and prints it: the viewer that shows it.
    static ReportViewer* printSalesSummary(mMainReport* w)
    {
        choose(child<QComboBox>(w, "Combo9"), reportType(0)->name);
        check(child<QListWidget>(w, "List1"), "ขาย");
        QTest::mouseClick(child<QPushButton>(w, "Command1"), Qt::LeftButton);
        QTest::mouseClick(child<QToolButton>(w, "Image3"), Qt::LeftButton);
        return w->viewer("rptSumReport");
    }

    static void choose(QComboBox* combo, const QString& text)
    {
        const int at = combo->findText(text);
        ASSERT_GE(at, 0) << text.toStdString();
        combo->setCurrentIndex(at);
        emit combo->activated(at);
        emit combo->textActivated(text);
    }

    test::WindowSeams seams;  // 5 January 2023, Christian calendar
    records::UserScope scope;
};

TEST_P(ReportWindow, DatePickersStayWithinTheDaysTheKeysHold)
{
    for (auto calendar : {engine::Calendar::Christian, engine::Calendar::Buddhist}) {
        const bool buddhist = calendar == engine::Calendar::Buddhist;
        SCOPED_TRACE(buddhist ? "Buddhist" : "Christian");
        engine::CalendarScope scope(calendar);
        auto w = open();
        for (const char* name : {"dtpBegin", "dtpEnd", "dtpWork"}) {
            auto* picker = child<QDateEdit>(w.get(), name);
            picker->parentWidget()->show();  // dtpWork's frame shows for single-day types only
            test::expectDayKeyRange(picker, buddhist);
        }
    }
}

TEST_P(ReportWindow, LoadShowsTheStartUpStateWithinTheScope)
{
    auto w = open();
    EXPECT_EQ(w->windowTitle(), "รายงาน");
    EXPECT_EQ(w->grid()->columnCountOf(), 18);
    EXPECT_EQ(w->grid()->rowCountOf(), 0);
    EXPECT_EQ(child<QLabel>(w.get(), "lbSumDate")->text(), "2");
    EXPECT_EQ(w->dayCount(), 2);
    EXPECT_EQ(child<QDateEdit>(w.get(), "dtpEnd")->date(), QDate(2023, 1, 6));
    EXPECT_EQ(child<QComboBox>(w.get(), "Combo9")->count(), 13);
    EXPECT_EQ(child<QComboBox>(w.get(), "Combo10")->count(), 2);
    EXPECT_FALSE(child<QComboBox>(w.get(), "Combo10")->isVisible());
    EXPECT_EQ(child<QListWidget>(w.get(), "List1")->count(), 2);
    EXPECT_EQ(child<QListWidget>(w.get(), "lstResults")->count(), 3);
    EXPECT_EQ(child<QComboBox>(w.get(), "Combo1")->itemText(0), "แสดงข้อมูลตำแหน่งทั้งหมด");
    const QComboBox* years = child<QComboBox>(w.get(), "cmbYear");
    EXPECT_EQ(years->itemText(0), "2003");
    EXPECT_EQ(years->itemText(years->count() - 1), "2024");
    EXPECT_TRUE(child<QAction>(w.get(), "company")->isEnabled());

    // A read-only user restricted to one department sees only it, without the company menus.
    scope.readWrite = false;
    scope.department = "ผลิต";
    auto r = open();
    EXPECT_FALSE(child<QAction>(r.get(), "company")->isEnabled());
    EXPECT_FALSE(child<QAction>(r.get(), "addcompany")->isEnabled());
    EXPECT_EQ(child<QListWidget>(r.get(), "List1")->count(), 1);
    EXPECT_EQ(child<QListWidget>(r.get(), "lstResults")->count(), 1);
}

TEST_P(ReportWindow, TypeChoiceShowsItsInputsAndColumnsAndClearsTheRows)
{
    auto w = open();
    auto* combo9 = child<QComboBox>(w.get(), "Combo9");
    auto* frame2 = child<QFrame>(w.get(), "Frame2");
    auto* frame3 = child<QFrame>(w.get(), "Frame3");
    auto* year = child<QComboBox>(w.get(), "cmbYear");
    struct Case {
        int type;
        bool period, day, year;
        int columns;
    };
    for (const Case c : {Case{12, false, true, false, 5}, Case{1, false, false, false, 5}, Case{3, false, false, true, 4},
                         Case{0, true, false, false, 21}}) {
        w->grid()->addRow();
        choose(combo9, reportType(c.type)->name);
        EXPECT_EQ(frame2->isVisible(), c.period) << c.type;
        EXPECT_EQ(frame3->isVisible(), c.day) << c.type;
        EXPECT_EQ(year->isVisible(), c.year) << c.type;
        EXPECT_EQ(w->grid()->columnCountOf(), c.columns) << c.type;
        EXPECT_EQ(w->grid()->rowCountOf(), 0) << c.type;
    }
    EXPECT_EQ(w->findChild<QMdiSubWindow*>("frmDocumentWindow")->windowTitle(), "รายงานสรุปผลการทำงาน");
    EXPECT_TRUE(w->document()->view()->isColumnHidden(4));  // rpt5 has width 0
    // A header that its column cuts shows whole on hovering; the header has room for two lines.
    EXPECT_EQ(w->grid()->headerData(10, Qt::Horizontal, Qt::ToolTipRole).toString(), "ลากิจช่วงเช้า");
    auto* header = w->document()->view()->horizontalHeader();
    EXPECT_GE(header->height(), 2 * header->fontMetrics().lineSpacing());

    // The maximised document window puts its icon in the menu bar's corner: without an
    // icon of the program, an empty one, never the toolkit's logo.
    const QImage icon = w->findChild<QMdiSubWindow*>("frmDocumentWindow")->windowIcon().pixmap(16).toImage();
    ASSERT_FALSE(icon.isNull());
    bool blank = true;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            blank = blank && qAlpha(icon.pixel(x, y)) == 0;
    EXPECT_TRUE(blank);

    // Special mode: the rows go, the columns stay until a special report is chosen.
    w->grid()->addRow();
    child<QAction>(w.get(), "mnunew")->trigger();
    EXPECT_EQ(w->grid()->rowCountOf(), 0);
    EXPECT_EQ(w->grid()->columnCountOf(), 21);
    EXPECT_TRUE(child<QComboBox>(w.get(), "Combo10")->isVisible());
    EXPECT_FALSE(combo9->isVisible());
    choose(child<QComboBox>(w.get(), "Combo10"), reportType(1, true)->name);
    EXPECT_EQ(w->grid()->columnCountOf(), 0);

    // The day count follows the pickers.
    child<QDateEdit>(w.get(), "dtpEnd")->setDate(QDate(2023, 1, 3));
    EXPECT_EQ(child<QLabel>(w.get(), "lbSumDate")->text(), "-1");
}

TEST_P(ReportWindow, BuildPrintAndViewer)
{
    test::storeCompanyHeader(conn(), {"บริษัท ทดสอบ จำกัด", "1 ถนนสีลม", "02-111-2222"});
    auto w = open();
    choose(child<QComboBox>(w.get(), "Combo9"), reportType(0)->name);
    child<QDateEdit>(w.get(), "dtpBegin")->setDate(QDate(2024, 1, 1));
    child<QDateEdit>(w.get(), "dtpEnd")->setDate(QDate(2024, 1, 7));
    check(child<QListWidget>(w.get(), "List1"), "ขาย");
    QTest::mouseClick(child<QPushButton>(w.get(), "Command1"), Qt::LeftButton);
    ASSERT_EQ(w->grid()->rowCountOf(), 3);
    EXPECT_EQ(w->grid()->value(1, "rpt18"), "01:30");
    EXPECT_FALSE(w->busy());
    EXPECT_TRUE(child<QToolButton>(w.get(), "Image3")->isEnabled());
    EXPECT_TRUE(seams.prompt.requests().isEmpty());

    QTest::mouseClick(child<QToolButton>(w.get(), "Image3"), Qt::LeftButton);
    ReportViewer* v = w->viewer("rptSumReport");
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->isVisible());
    EXPECT_EQ(v->windowTitle(), "รายงานสรุปผลการทำงาน");
    EXPECT_EQ(v->document().rows.size(), 3u);
    EXPECT_EQ(v->document().headerLines, QStringList{"ระหว่างวันที่  01/01/2024  ถึง  07/01/2024"});
    EXPECT_EQ(v->document().company->name, "บริษัท ทดสอบ จำกัด");
    EXPECT_EQ(v->pageCount(), 1);

    // The next print shows its own rows in the same viewer.
    auto* list = child<QListWidget>(w.get(), "List1");
    list->item(0)->setCheckState(Qt::Unchecked);
    check(list, "ผลิต");
    QTest::mouseClick(child<QPushButton>(w.get(), "Command1"), Qt::LeftButton);
    QTest::mouseClick(child<QToolButton>(w.get(), "Image3"), Qt::LeftButton);
    EXPECT_EQ(w->viewer("rptSumReport"), v);
    EXPECT_EQ(v->document().rows.size(), 1u);

    // Save as PDF through the chooser; the status bar names the file until the next save,
    // a name without ".pdf" gets it, and a file that cannot be written is never told as saved.
    EXPECT_EQ(child<QLabel>(v, "lblOutcome")->text(), "");
    const QString pdf = testDb().dir() + "/viewer.pdf";
    platform::ScriptedFileChooser chooser;
    platform::FileChooserScope chooserScope(chooser);
    chooser.queueAnswer(pdf);
    child<QAction>(v, "actPdf")->trigger();
    EXPECT_EQ(chooser.last().kind, platform::ChooserKind::SaveFile);
    EXPECT_TRUE(test::pdfText(pdf).contains(test::foldThai("บริษัท ทดสอบ จำกัด")));
    EXPECT_EQ(v->outcomeText(), "บันทึกไฟล์ PDF แล้ว: " + pdf);
    EXPECT_TRUE(v->statusBar()->isVisible());
    chooser.queueAnswer(testDb().dir() + "/second");
    child<QAction>(v, "actPdf")->trigger();
    EXPECT_EQ(v->outcomeText(), "บันทึกไฟล์ PDF แล้ว: " + testDb().dir() + "/second.pdf");
    chooser.queueAnswer(testDb().dir() + "/no-such-folder/third.pdf");
    child<QAction>(v, "actPdf")->trigger();
    EXPECT_EQ(v->outcomeText(), "");
    EXPECT_EQ(seams.prompt.last().title, "ผิดพลาด");
}

// A PDF that cannot be saved: an error box naming the file and the reason, no "saved"
// line, and whatever was at the target as it was (also the database itself).
TEST_P(ReportWindow, PdfSaveFailuresAreToldNeverSaved)
{
    auto w = open();
    ReportViewer* v = printSalesSummary(w.get());
    ASSERT_NE(v, nullptr);

    QTemporaryDir dir;
    const QString earlier = dir.filePath("earlier.pdf");
    test::putFile(earlier, "earlier");
    QStringList targets = {dir.filePath("pipe.pdf"), dir.filePath("folder.pdf"), dir.filePath("missing/x.pdf")};
    ASSERT_TRUE(test::makeFifo(targets[0]));
    ASSERT_TRUE(QDir().mkdir(targets[1]));
    if (test::makeFullDevice(dir.filePath("full.pdf")))
        targets << dir.filePath("full.pdf");
    if (GetParam() == test::Backend::SQLite)
        targets << testDb().dir() + "/attendance.db" << testDb().dir() + "/attendance.db-wal";
    const auto failsToSave = [&](const QString& target) {
        const qsizetype told = seams.prompt.requests().size();
        EXPECT_FALSE(v->savePdf(target)) << target.toStdString();
        EXPECT_EQ(v->outcomeText(), "") << target.toStdString();
        ASSERT_EQ(seams.prompt.requests().size(), told + 1) << target.toStdString();
        EXPECT_EQ(seams.prompt.last().title, "ผิดพลาด");
        EXPECT_EQ(seams.prompt.last().icon, platform::Icon::Critical);
        EXPECT_TRUE(seams.prompt.last().text.contains(target)) << seams.prompt.last().text.toStdString();
        EXPECT_FALSE(seams.prompt.last().text.contains("บันทึกไฟล์ PDF แล้ว"));
    };
    for (const QString& target : targets) {
        const mode_t kind = test::fileKind(target);
        failsToSave(target);
        EXPECT_EQ(test::fileKind(target), kind) << target.toStdString();
        EXPECT_FALSE(test::fileBytes(target).value_or("").startsWith("%PDF")) << target.toStdString();
    }
    EXPECT_GT(conn().scalar("SELECT COUNT(*) FROM Employee").toInt(), 0);

    // The disk takes no more than 1 KiB of the file: the earlier PDF stays.
    ASSERT_TRUE(test::withFileSizeLimit(1024, [&] { failsToSave(earlier); }));
    EXPECT_EQ(test::fileBytes(earlier), QByteArray("earlier"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"earlier.pdf"});
}

TEST_P(ReportWindow, FailuresAreToldAndNothingIsShownAsDone)
{
    auto w = open();
    choose(child<QComboBox>(w.get(), "Combo9"), reportType(0)->name);
    check(child<QListWidget>(w.get(), "List1"), "ขาย");
    conn().exec("DROP TABLE wDravole");
    QTest::mouseClick(child<QPushButton>(w.get(), "Command1"), Qt::LeftButton);
    EXPECT_EQ(w->grid()->rowCountOf(), 0);
    ASSERT_EQ(seams.prompt.requests().size(), 1);
    EXPECT_EQ(seams.prompt.last().title, "ผิดพลาด");
    EXPECT_EQ(seams.prompt.last().icon, platform::Icon::Critical);

    // A print whose table is missing shows no viewer.
    conn().exec("DROP TABLE rptSumRecord");
    QTest::mouseClick(child<QToolButton>(w.get(), "Image3"), Qt::LeftButton);
    EXPECT_EQ(w->viewer("rptSumReport"), nullptr);
    EXPECT_EQ(seams.prompt.requests().size(), 2);
    EXPECT_EQ(seams.prompt.last().title, "ผิดพลาด");
}

TEST_P(ReportWindow, HolidayYearAndItsViewer)
{
    auto w = open();
    choose(child<QComboBox>(w.get(), "Combo9"), reportType(3)->name);
    choose(child<QComboBox>(w.get(), "cmbYear"), "2024");
    ASSERT_EQ(w->grid()->rowCountOf(), 2);
    EXPECT_EQ(w->grid()->value(2, "rpt2"), "06/01/2024");
    EXPECT_EQ(w->grid()->value(2, "rpt3"), "วันเด็ก");
    // A show button with type 3 only clears the grid.
    QTest::mouseClick(child<QPushButton>(w.get(), "Command1"), Qt::LeftButton);
    EXPECT_EQ(w->grid()->rowCountOf(), 0);
    choose(child<QComboBox>(w.get(), "cmbYear"), "2024");
    QTest::mouseClick(child<QToolButton>(w.get(), "Image3"), Qt::LeftButton);
    ASSERT_NE(w->viewer("rptHoliday"), nullptr);
    EXPECT_EQ(w->viewer("rptHoliday")->document().headerLines, QStringList{"รายงานวันหยุดประจำปี พ.ศ.  2567"});
    EXPECT_EQ(conn().readText("SELECT rHoliday FROM rptHoliday ORDER BY rNo").size(), 2u);
}

// A print that meets its work table held by another connection past the lock wait is told
// in Thai, shows no viewer and leaves the table as it was; once the other let go it prints.
TEST_P(ReportWindow, APrintHeldPastTheLockWaitIsToldInThai)
{
    const auto printer = test::shortWaitConnection(testDb());
    mMainReport w(*printer, scope);
    w.show();
    choose(child<QComboBox>(&w, "Combo9"), reportType(3)->name);
    choose(child<QComboBox>(&w, "cmbYear"), "2024");
    ASSERT_EQ(w.grid()->rowCountOf(), 2);
    conn().beginWrite();
    conn().exec("INSERT INTO rptHoliday (rNo, rHoliday, rHolidayName) VALUES (9, 'x', 'held')");
    QTest::mouseClick(child<QToolButton>(&w, "Image3"), Qt::LeftButton);
    conn().rollback();
    EXPECT_EQ(w.viewer("rptHoliday"), nullptr);
    EXPECT_EQ(seams.prompt.last().title, "ผิดพลาด");
    EXPECT_EQ(seams.prompt.last().text, "พิมพ์รายงานไม่สำเร็จ\n" + test::lockWaitRanOutText(*printer))
        << seams.prompt.last().text.toStdString();
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM rptHoliday").toInt(), 0);
    QTest::mouseClick(child<QToolButton>(&w, "Image3"), Qt::LeftButton);
    ASSERT_NE(w.viewer("rptHoliday"), nullptr);
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM rptHoliday").toInt(), 2);
}

TEST_P(ReportWindow, SpecialReportsInTheWindow)
{
    test::storedDay(conn(), "wDravoleEmp", "E10", "2567/01/02", "ปกติ", {"08:02:41", "17:05:09"}, "");
    auto w = open();
    child<QAction>(w.get(), "mnunew")->trigger();
    auto* combo10 = child<QComboBox>(w.get(), "Combo10");
    choose(combo10, reportType(0, true)->name);
    child<QDateEdit>(w.get(), "dtpBegin")->setDate(QDate(2024, 1, 1));
    child<QDateEdit>(w.get(), "dtpEnd")->setDate(QDate(2024, 1, 7));
    check(child<QListWidget>(w.get(), "List1"), "ขาย");
    QTest::mouseClick(child<QPushButton>(w.get(), "Command1"), Qt::LeftButton);
    ASSERT_EQ(w->grid()->rowCountOf(), 1);
    EXPECT_EQ(w->grid()->value(1, "rpt3"), "02/01/2567");
    QTest::mouseClick(child<QToolButton>(w.get(), "Image3"), Qt::LeftButton);
    ReportViewer* v = w->viewer("rptRewTime_IN_OUT");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->windowTitle(), "แสดงเวลาเข้าออก");
    EXPECT_EQ(v->document().headerLines, QStringList{"ระหว่างวันที่  01/01/2024  ถึง  07/01/2024"});
    EXPECT_EQ(v->document().rows.size(), 1u);
    v->close();

    // Special 1: no rows, nothing copied, no viewer and nothing to tell.
    choose(combo10, reportType(1, true)->name);
    QTest::mouseClick(child<QPushButton>(w.get(), "Command1"), Qt::LeftButton);
    EXPECT_EQ(w->grid()->rowCountOf(), 0);
    QTest::mouseClick(child<QToolButton>(w.get(), "Image3"), Qt::LeftButton);
    EXPECT_EQ(conn().readText("SELECT Name FROM rptRewTimeIN_OUT").size(), 1u);
    EXPECT_TRUE(!w->viewer("rptRewTime_IN_OUT") || !w->viewer("rptRewTime_IN_OUT")->isVisible());
    EXPECT_TRUE(seams.prompt.requests().isEmpty());
}

TEST_P(ReportWindow, PanelsRefillWithinTheScope)
{
    auto w = open();
    auto* combo1 = child<QComboBox>(w.get(), "Combo1");
    choose(combo1, "ผลิต");
    EXPECT_EQ(child<QListWidget>(w.get(), "lstResults")->count(), 1);

    auto* combo7 = child<QComboBox>(w.get(), "Combo7");
    auto* combo8 = child<QComboBox>(w.get(), "Combo8");
    auto* list2 = child<QListWidget>(w.get(), "List2");
    choose(combo7, "แสดงข้อมูลพนักงานทุกตำแหน่ง");
    EXPECT_EQ(list2->count(), 4);  // every employee, by code
    EXPECT_EQ(list2->item(0)->text(), "สมศรี");
    EXPECT_EQ(combo8->itemText(combo8->count() - 1), "แสดงข้อมูลพนักงานทั้งแผนก");
    // A position name lists its employees in every department and sets the department.
    choose(combo8, "พนักงานขาย");
    EXPECT_EQ(list2->count(), 3);
    EXPECT_EQ(combo7->currentText(), "ขาย");

    // Nobody found: the single item, which finds no employee when checked.
    conn().exec("INSERT INTO nPosition (PosID, PositionName, DepartmentName) VALUES ('P99', 'ว่าง', 'บัญชี')");
    combo7->addItem("บัญชี");
    choose(combo7, "บัญชี");
    ASSERT_EQ(list2->count(), 1);
    EXPECT_EQ(list2->item(0)->text(), "ไม่พบข้อมูลพนักงาน");
    choose(child<QComboBox>(w.get(), "Combo9"), reportType(0)->name);
    check(list2, "ไม่พบข้อมูลพนักงาน");
    QTest::mouseClick(child<QPushButton>(w.get(), "Command2"), Qt::LeftButton);
    EXPECT_EQ(w->grid()->rowCountOf(), 0);
}

TEST_P(ReportWindow, CompanyEditorAndChooser)
{
    objCompany editor(conn());
    child<QLineEdit>(&editor, "txtCompany_Name")->setText("บริษัท \"ทดสอบ\" O'Neil");
    child<QPlainTextEdit>(&editor, "txtCompany_Address")->setPlainText("1 ถนนสีลม\nบางรัก");
    child<QLineEdit>(&editor, "txtCompany_Tel")->setText("02-111-2222");
    QTest::mouseClick(child<QPushButton>(&editor, "Command1"), Qt::LeftButton);
    EXPECT_EQ(seams.prompt.last().text, "บันทึกข้อมูลบริษัทเรียบร้อยแล้ว");
    EXPECT_EQ(seams.prompt.last().title, "ผลการทำงาน");
    EXPECT_TRUE(child<QLineEdit>(&editor, "txtCompany_Name")->text().isEmpty());
    child<QLineEdit>(&editor, "txtCompany_Name")->setText("Second");
    QTest::mouseClick(child<QPushButton>(&editor, "Command1"), Qt::LeftButton);

    objCompanyReport chooser(conn());
    EXPECT_EQ(chooser.grid()->rowCountOf(), 2);
    EXPECT_EQ(chooser.grid()->columnDefs()[0].header, " ลำดับที่");
    // Nothing selected: the warning, and the header stays.
    QTest::mouseClick(child<QPushButton>(&chooser, "cmdChoose"), Qt::LeftButton);
    EXPECT_EQ(seams.prompt.last().text, "กรุณาเลือกข้อมูลที่ต้องการ");
    EXPECT_EQ(seams.prompt.last().title, "คำเตือน");
    EXPECT_FALSE(readCompanyHeader(conn()).has_value());
    QTest::mouseClick(child<QPushButton>(&chooser, "cmdDel"), Qt::LeftButton);
    EXPECT_EQ(seams.prompt.last().text, "กรุณาเลือกข้อมูลที่ต้องการจะลบก่อน");

    chooser.view()->selectRow(0);
    QTest::mouseClick(child<QPushButton>(&chooser, "cmdChoose"), Qt::LeftButton);
    EXPECT_EQ(seams.prompt.last().text, "เลือกข้อมูลบริษัทเรียบร้อยแล้ว");
    EXPECT_EQ(readCompanyHeader(conn())->name, "บริษัท \"ทดสอบ\" O'Neil");
    EXPECT_EQ(readCompanyHeader(conn())->address, "1 ถนนสีลม\nบางรัก");

    objCompanyReport again(conn());
    again.view()->selectRow(1);
    QTest::mouseClick(child<QPushButton>(&again, "cmdDel"), Qt::LeftButton);
    EXPECT_EQ(seams.prompt.last().text, "ลบข้อมูลบริษัทที่ต้องการเสร็จสมบูรณ์");
    EXPECT_EQ(again.grid()->rowCountOf(), 1);
}

// The chooser on an entry that another window deleted, and whose number another entry then
// took: the choice and the delete are refused, the header and the list stay as stored,
// and the chooser shows the list again.
TEST_P(ReportWindow, TheChooserRefusesAnEntryChangedSinceItShowedIt)
{
    saveCompanyEntry(conn(), {"บริษัท หนึ่ง", "1 ถนนสีลม", "02-111-2222"});
    saveCompanyEntry(conn(), {"บริษัท สอง", "2 ถนนสาทร", "02-333-4444"});
    test::storeCompanyHeader(conn(), {"บริษัท หนึ่ง", "1 ถนนสีลม", "02-111-2222"});
    objCompanyReport forChoice(conn()), forDelete(conn());
    conn().exec("DELETE FROM CompanyList WHERE com_index = 2");
    saveCompanyEntry(conn(), {"บริษัท สาม", "3 ถนนพระราม 4", "02-555-6666"});

    for (auto [chooser, button] : {std::pair{&forChoice, "cmdChoose"}, std::pair{&forDelete, "cmdDel"}}) {
        SCOPED_TRACE(button);
        chooser->show();
        ASSERT_EQ(chooser->grid()->value(2, "info2"), "บริษัท สอง");
        chooser->view()->selectRow(1);
        QTest::mouseClick(child<QPushButton>(chooser, button), Qt::LeftButton);
        EXPECT_EQ(seams.prompt.last().title, "คำเตือน");
        EXPECT_TRUE(seams.prompt.last().text.startsWith(
            "ข้อมูลบริษัทลำดับที่ 2 \"บริษัท สอง\" ถูกเปลี่ยนแปลง ลำดับที่ 2 ขณะนี้เป็น \"บริษัท สาม\""))
            << seams.prompt.last().text.toStdString();
        EXPECT_TRUE(seams.prompt.last().text.endsWith("รายชื่อบริษัทแสดงตามข้อมูลล่าสุดแล้ว กรุณาเลือกอีกครั้ง"));
        EXPECT_TRUE(chooser->isVisible());
        EXPECT_EQ(readCompanyHeader(conn())->name, "บริษัท หนึ่ง");
        EXPECT_EQ(test::tableRows(conn(), "SELECT com_index, com_Name FROM CompanyList ORDER BY com_index"),
                  (QStringList{"1|บริษัท หนึ่ง", "2|บริษัท สาม"}));
        EXPECT_EQ(chooser->grid()->value(2, "info2"), "บริษัท สาม");  // the list as stored now
    }
    // The list shown again: its entry 2 can be chosen.
    forChoice.view()->selectRow(1);
    QTest::mouseClick(child<QPushButton>(&forChoice, "cmdChoose"), Qt::LeftButton);
    EXPECT_EQ(seams.prompt.last().text, "เลือกข้อมูลบริษัทเรียบร้อยแล้ว");
    EXPECT_EQ(readCompanyHeader(conn())->name, "บริษัท สาม");
}

// Entries written by hand: one without a number, two under number 2, two alike under 3.
// The chooser chooses and deletes each as its row shows it; the delete of one of two
// alike leaves the other. Only the entry another window changed is refused.
TEST_P(ReportWindow, TheChooserWorksOnEntriesWithoutANumberOrSharingOne)
{
    conn().exec("INSERT INTO CompanyList (com_index, com_Name, com_Address, com_Tel) VALUES "
                "(NULL, 'ไม่มีลำดับ', '9 ถนนเพชรบุรี', ''), (2, 'B', '', ''), (2, 'C', '', ''), "
                "(3, 'D', '', ''), (3, 'D', '', '')");
    const auto list = [&] { return companyList("com_index, com_Name"); };
    const QString done = "เลือกข้อมูลบริษัทเรียบร้อยแล้ว", deleted = "ลบข้อมูลบริษัทที่ต้องการเสร็จสมบูรณ์";
    {
        objCompanyReport chooser(conn());
        chooser.show();
        ASSERT_TRUE(clickOnEntry(chooser, "", "ไม่มีลำดับ", "cmdChoose"));
        EXPECT_EQ(seams.prompt.last().text, done);
        EXPECT_EQ(readCompanyHeader(conn())->address, "9 ถนนเพชรบุรี");
    }
    objCompanyReport chooser(conn());
    chooser.show();
    const struct {
        const char* meanwhile;  // another window, before the click
        const char* index;
        const char* name;
        const char* button;
        QString said;  // the start of the message
        QStringList after;
    } steps[] = {
        {"", "2", "C", "cmdDel", deleted, {"-|ไม่มีลำดับ", "2|B", "3|D", "3|D"}},
        {"UPDATE CompanyList SET com_Address = 'ใหม่' WHERE com_Name = 'B'", "3", "D", "cmdDel", deleted,
         {"-|ไม่มีลำดับ", "2|B", "3|D"}},
        {"UPDATE CompanyList SET com_Address = 'ใหม่กว่า' WHERE com_Name = 'B'", "2", "B", "cmdDel",
         "ข้อมูลบริษัทลำดับที่ 2 \"B\" ถูกเปลี่ยนแปลง ลำดับที่ 2 ขณะนี้เป็น \"B\"",
         {"-|ไม่มีลำดับ", "2|B", "3|D"}},
        {"", "", "ไม่มีลำดับ", "cmdDel", deleted, {"2|B", "3|D"}},
        {"", "3", "D", "cmdChoose", done, {"2|B", "3|D"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.button) + " " + step.name);
        if (*step.meanwhile)
            conn().exec(step.meanwhile);
        ASSERT_TRUE(clickOnEntry(chooser, step.index, step.name, step.button));
        EXPECT_TRUE(seams.prompt.last().text.startsWith(step.said)) << seams.prompt.last().text.toStdString();
        EXPECT_EQ(list(), step.after);
    }
    EXPECT_EQ(readCompanyHeader(conn())->name, "D");
}

// On an SQLite file, entries whose number was stored as a word, an empty text or a fraction
// (which a plain read gives back as NULL, NULL and 2): the chooser shows each number as
// stored, and deletes and chooses the very row it shows, beside a NULL and a 2 that would
// read alike; a new entry then takes the number after the highest stored number.
TEST_P(ReportWindow, TheChooserWorksOnNumbersStoredAsAWordOrAFraction)
{
    if (GetParam() != test::Backend::SQLite)
        GTEST_SKIP() << "a server's INT column holds only whole numbers";
    conn().exec("INSERT INTO CompanyList (com_index, com_Name, com_Address, com_Tel) VALUES "
                "('x', 'X', '1 ถนนสีลม', ''), ('', 'G', '', ''), (NULL, 'G', '', ''), "
                "(2.5, 'F', '5 ถนนสาทร', '02-555-5555'), (2, 'F', '5 ถนนสาทร', '02-555-5555')");
    const auto list = [&] { return companyList("rowid"); };
    objCompanyReport chooser(conn());
    chooser.show();
    QStringList shown;
    for (int row = 1; row <= chooser.grid()->rowCountOf(); ++row)
        shown << chooser.grid()->value(row, "info1") + "|" + chooser.grid()->value(row, "info2");
    EXPECT_EQ(shown, (QStringList{"x|X", "|G", "|G", "2.5|F", "2|F"}));

    const struct {
        const char* index;
        const char* name;
        QStringList after;
    } deletes[] = {
        {"x", "X", {"|G", "-|G", "2.5|F", "2|F"}},
        {"", "G", {"-|G", "2.5|F", "2|F"}},  // the first G, the empty text
        {"2.5", "F", {"-|G", "2|F"}},
    };
    for (const auto& step : deletes) {
        SCOPED_TRACE(step.index);
        ASSERT_TRUE(clickOnEntry(chooser, step.index, step.name, "cmdDel"));
        EXPECT_EQ(seams.prompt.last().text, "ลบข้อมูลบริษัทที่ต้องการเสร็จสมบูรณ์");
        EXPECT_EQ(list(), step.after);
    }

    conn().exec("INSERT INTO CompanyList (com_index, com_Name, com_Address, com_Tel) VALUES "
                "(7.5, 'H', '9 ถนนพระราม 4', '02-777-7777'), ('y', 'Y', '', '')");
    objCompanyReport again(conn());
    again.show();
    ASSERT_TRUE(clickOnEntry(again, "7.5", "H", "cmdChoose"));
    EXPECT_EQ(seams.prompt.last().text, "เลือกข้อมูลบริษัทเรียบร้อยแล้ว");
    EXPECT_EQ(readCompanyHeader(conn()), (Company{"H", "9 ถนนพระราม 4", "02-777-7777"}));

    objCompany editor(conn());
    child<QLineEdit>(&editor, "txtCompany_Name")->setText("ใหม่");
    QTest::mouseClick(child<QPushButton>(&editor, "Command1"), Qt::LeftButton);
    EXPECT_EQ(seams.prompt.last().text, "บันทึกข้อมูลบริษัทเรียบร้อยแล้ว");
    EXPECT_EQ(list(), (QStringList{"-|G", "2|F", "7.5|H", "y|Y", "8|ใหม่"}));
}

// A save of the company dialogs that meets rows another connection keeps locked past the
// lock wait (a processing run, another program; on a server its row lock, on an SQLite file
// its write lock): the user is told in Thai that nothing was saved, nothing is, the dialog
// keeps what it showed, and the same click goes through once the other let go.
TEST_P(ReportWindow, CompanySavesHeldPastTheLockWaitAreToldInThai)
{
    saveCompanyEntry(conn(), {"บริษัท หนึ่ง", "1 ถนนสีลม", "02-111-2222"});
    saveCompanyEntry(conn(), {"บริษัท สอง", "2 ถนนสาทร", "02-333-4444"});
    test::storeCompanyHeader(conn(), {"บริษัท หนึ่ง", "1 ถนนสีลม", "02-111-2222"});
    const auto saver = test::shortWaitConnection(testDb());
    objCompany editor(*saver);
    editor.show();
    child<QLineEdit>(&editor, "txtCompany_Name")->setText("บริษัท สาม");
    child<QPlainTextEdit>(&editor, "txtCompany_Address")->setPlainText("3 ถนนพระราม 4\nคลองเตย");
    child<QLineEdit>(&editor, "txtCompany_Tel")->setText("02-555-6666");
    objCompanyReport forChoice(*saver), forDelete(*saver);
    forChoice.show();
    forDelete.show();
    forChoice.view()->selectRow(1);
    forDelete.view()->selectRow(0);

    const auto editorKept = [&] {
        EXPECT_EQ(child<QLineEdit>(&editor, "txtCompany_Name")->text(), "บริษัท สาม");
        EXPECT_EQ(child<QPlainTextEdit>(&editor, "txtCompany_Address")->toPlainText(), "3 ถนนพระราม 4\nคลองเตย");
        EXPECT_EQ(child<QLineEdit>(&editor, "txtCompany_Tel")->text(), "02-555-6666");
    };
    const auto chooserKept = [](objCompanyReport& chooser, int row) {
        return [&chooser, row] {
            EXPECT_TRUE(chooser.isVisible());
            EXPECT_EQ(chooser.currentRow(), row);
            EXPECT_EQ(chooser.grid()->rowCountOf(), 2);
        };
    };
    const struct {
        const char* name;
        const char* held;  // what the other connection keeps locked
        QWidget* dialog;
        const char* button;
        QString title, headline;
        std::function<void()> kept;
        QString done;  // told of the click once the other let go
        QStringList list;
        QString header;
    } cases[] = {
        {"the editor's save", "INSERT INTO CompanyList (com_index, com_Name, com_Address, com_Tel) VALUES (7, 'x', '', '')",
         &editor, "Command1", "ผิดพลาด", "บันทึกข้อมูลบริษัทไม่สำเร็จ", editorKept, "บันทึกข้อมูลบริษัทเรียบร้อยแล้ว",
         {"1|บริษัท หนึ่ง", "2|บริษัท สอง", "3|บริษัท สาม"}, "บริษัท หนึ่ง"},
        {"the chooser's choice", "UPDATE Company SET com_Tel = 'x'", &forChoice, "cmdChoose", "คำเตือน",
         "เลือกข้อมูลบริษัทไม่สำเร็จ", chooserKept(forChoice, 2), "เลือกข้อมูลบริษัทเรียบร้อยแล้ว",
         {"1|บริษัท หนึ่ง", "2|บริษัท สอง", "3|บริษัท สาม"}, "บริษัท สอง"},
        {"the chooser's delete", "UPDATE CompanyList SET com_Tel = 'x' WHERE com_index = 1", &forDelete, "cmdDel",
         "คำเตือน", "ลบข้อมูลบริษัทไม่สำเร็จ", chooserKept(forDelete, 1), "ลบข้อมูลบริษัทที่ต้องการเสร็จสมบูรณ์",
         {"2|บริษัท สอง", "3|บริษัท สาม"}, "บริษัท สอง"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList listBefore = companyList("com_index");
        const std::optional<Company> headerBefore = readCompanyHeader(conn());
        conn().beginWrite();
        conn().exec(c.held);
        QTest::mouseClick(child<QPushButton>(c.dialog, c.button), Qt::LeftButton);
        conn().rollback();
        const platform::PromptRequest told = seams.prompt.last();
        EXPECT_EQ(told.title, c.title);
        EXPECT_EQ(told.text, c.headline + "\n" + test::lockWaitRanOutText(*saver)) << told.text.toStdString();
        for (const char* english : {"Statement failed", "QODBC", "Lock wait", "locked"})
            EXPECT_FALSE(told.text.contains(english, Qt::CaseInsensitive)) << english;
        EXPECT_EQ(companyList("com_index"), listBefore);
        EXPECT_EQ(readCompanyHeader(conn()), headerBefore);
        c.kept();

        QTest::mouseClick(child<QPushButton>(c.dialog, c.button), Qt::LeftButton);
        EXPECT_EQ(seams.prompt.last().text, c.done);
        EXPECT_EQ(companyList("com_index"), c.list);
        EXPECT_EQ(readCompanyHeader(conn())->name, c.header);
    }
}

// What is typed or pasted into the editor stops at the width of the column it is saved to,
// and is saved as it stands, on an SQLite file as on a server.
TEST_P(ReportWindow, TheCompanyEditorTakesNoMoreThanItsColumnsHold)
{
    objCompany editor(conn());
    editor.show();
    auto* name = child<QLineEdit>(&editor, "txtCompany_Name");
    auto* address = child<QPlainTextEdit>(&editor, "txtCompany_Address");
    auto* tel = child<QLineEdit>(&editor, "txtCompany_Tel");
    QTest::keyClicks(name, QString(260, 'n'));
    QTest::keyClicks(tel, QString(260, '1'));
    address->setFocus();
    QApplication::clipboard()->setText(QString(16390, u'ก'));
    address->paste();
    EXPECT_EQ(name->text(), QString(255, 'n'));
    EXPECT_EQ(tel->text(), QString(255, '1'));
    EXPECT_EQ(address->toPlainText(), QString(16383, u'ก'));

    QTest::mouseClick(child<QPushButton>(&editor, "Command1"), Qt::LeftButton);
    EXPECT_EQ(seams.prompt.last().text, "บันทึกข้อมูลบริษัทเรียบร้อยแล้ว");
    const std::vector<CompanyEntry> stored = companyEntries(conn());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].company, (Company{QString(255, 'n'), QString(16383, u'ก'), QString(255, '1')}));
}

// An SQLite file keeps a text longer than a server's column holds (written by another
// program): the chooser shows such an entry whole and makes it the header as stored, and
// the editor adds entries beside it.
TEST_P(ReportWindow, AStoredEntryLongerThanItsColumnIsShownAndChosenWhole)
{
    if (GetParam() != test::Backend::SQLite)
        GTEST_SKIP() << "a server does not store a text longer than its column";
    const Company longer{QString(300, u'ข'), "1 ถนนสีลม", QString(300, '2')};
    conn().exec("INSERT INTO CompanyList (com_index, com_Name, com_Address, com_Tel) VALUES (1, ?, ?, ?)",
                {longer.name, longer.address, longer.tel});

    objCompany editor(conn());
    child<QLineEdit>(&editor, "txtCompany_Name")->setText("ใหม่");
    QTest::mouseClick(child<QPushButton>(&editor, "Command1"), Qt::LeftButton);
    EXPECT_EQ(seams.prompt.last().text, "บันทึกข้อมูลบริษัทเรียบร้อยแล้ว");

    objCompanyReport chooser(conn());
    chooser.show();
    ASSERT_EQ(chooser.grid()->rowCountOf(), 2);
    EXPECT_EQ(chooser.grid()->value(1, "info2"), longer.name);
    EXPECT_EQ(chooser.grid()->value(1, "info4"), longer.tel);
    chooser.view()->selectRow(0);
    QTest::mouseClick(child<QPushButton>(&chooser, "cmdChoose"), Qt::LeftButton);
    EXPECT_EQ(seams.prompt.last().text, "เลือกข้อมูลบริษัทเรียบร้อยแล้ว");
    EXPECT_EQ(readCompanyHeader(conn()), longer);
    EXPECT_EQ(companyList("com_index"), (QStringList{"1|" + longer.name, "2|ใหม่"}));
}

ATT_INSTANTIATE_DB_TEST(ReportWindow);

// Save as PDF asks before it replaces the file it will really write, also when the name
// typed lacks ".pdf"; the chooser itself is not asked to, since ".pdf" comes after it.
TEST_P(ReportWindow, PdfSaveAsksBeforeReplacingTheFileItWrites)
{
    auto w = open();
    ReportViewer* v = printSalesSummary(w.get());
    ASSERT_NE(v, nullptr);
    platform::ScriptedFileChooser chooser;
    platform::FileChooserScope chooserScope(chooser);
    QTemporaryDir dir;
    const QString rep = dir.filePath("rep.pdf");

    const struct {
        const char* typed;
        std::optional<platform::Button> answer;  // nullopt: no question expected
        bool written;
    } cases[] = {
        {"rep", platform::Button::No, false},
        {"rep.pdf", platform::Button::No, false},
        {"rep", platform::Button::Yes, true},
        {"rep.pdf", platform::Button::Yes, true},
        {"new", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.answer == platform::Button::Yes ? " yes" : " no"));
        test::putFile(rep, "earlier");
        QFile::remove(dir.filePath("new.pdf"));
        seams.prompt.clear();
        if (c.answer)
            seams.prompt.queueAnswer(*c.answer);
        chooser.queueAnswer(dir.filePath(c.typed));
        child<QAction>(v, "actPdf")->trigger();
        EXPECT_FALSE(chooser.last().confirmOverwrite);

        const QString target = QString(c.typed).endsWith(".pdf", Qt::CaseInsensitive) ? dir.filePath(c.typed)
                                                                                        : dir.filePath(c.typed) + ".pdf";
        if (c.answer) {
            ASSERT_EQ(seams.prompt.requests().size(), 1);
            EXPECT_EQ(seams.prompt.last().title, "ยืนยัน");
            EXPECT_TRUE(seams.prompt.last().text.contains(QDir::toNativeSeparators(target)))
                << seams.prompt.last().text.toStdString();
        } else {
            EXPECT_TRUE(seams.prompt.requests().isEmpty());
        }
        if (c.written) {
            EXPECT_TRUE(test::fileBytes(target).value_or(QByteArray()).startsWith("%PDF"));
            EXPECT_EQ(v->outcomeText(), "บันทึกไฟล์ PDF แล้ว: " + QDir::toNativeSeparators(target));
        } else {
            EXPECT_EQ(test::fileBytes(rep), QByteArray("earlier"));
            EXPECT_EQ(v->outcomeText(), "");
        }
    }
}
