// Pictures of the demo road as a new clerk walks it, for a look by eye: the import of
// today's punches, the processing run over the month, the day records, the report window,
// the viewer and its PDF save, a question box and the file dialog, the terminal tool's
// export window at the shell's default size and Pellisar's holiday window:
//   desk_walk_screenshots FOLDER [buddhist]
// (run on a display, e.g. under xvfb-run, for the real fonts).

#include "engine/Calendar.h"
#include "enrol/objHoliday.h"
#include "export/ExportWindows.h"
#include "platform/Clock.h"
#include "platform/QtPrompt.h"
#include "platform/ScriptedFileChooser.h"
#include "platform/ScriptedPrompt.h"
#include "records/Dravoler.h"
#include "records/EmployeeTree.h"
#include "records/frmtextfile.h"
#include "records/objChooseDep.h"
#include "records/objSelectTime.h"
#include "reports/ReportCatalogue.h"
#include "reports/ReportViewer.h"
#include "reports/mMainReport.h"
#include "shared/ui/QtThaiTexts.h"
#include "terminaltool/MDIForm1.h"
#include "tests/records/WindowTestSupport.h"
#include "tests/support/DemoDesk.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestDb.h"
#include "tools/attdb/DemoCompany.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <cstdio>

using namespace att;

namespace {

// Presses the named button of `parent` with a left click. A missing button is only reported on
// standard error, so the walk goes on and the later pictures are still taken.
void click(QWidget* parent, const char* name)
{
    if (auto* b = parent->findChild<QAbstractButton*>(QLatin1String(name)))
        QTest::mouseClick(b, Qt::LeftButton);
    else
        std::fprintf(stderr, "no button %s\n", name);
}

}  // namespace

int main(int argc, char** argv)
{
    // The application object comes first because Qt widgets need one, and the Thai texts are
    // installed on it before any window is made.
    QApplication app(argc, argv);
    shared::installQtThaiTexts(app);
    const QString out = test::screenshotFolder(argc, argv, "desk_walk_screenshots FOLDER [buddhist]");
    // An empty folder from screenshotFolder ends the run with exit code 2 before any database or
    // window exists.
    if (out.isEmpty())
        return 2;
    test::DemoDesk desk(argc, argv, platform::Button::Yes);
    const bool buddhist = desk.buddhist;
    // Pictures of a Buddhist run get the suffix in their names, for example
    // "walk-1-tree-buddhist.png", so the runs of both calendars can share one folder.
    const QString suffix = buddhist ? QStringLiteral("-buddhist") : QString();
    const auto shot = [&](QWidget* w, const char* name) {
        test::saveScreenshot(w, out + QStringLiteral("/walk-%1%2.png").arg(QLatin1String(name), suffix));
    };
    const QTemporaryDir& dir = desk.dir;
    db::Connection& conn = desk.conn();
    const QDate today = desk.today;
    platform::ScriptedFileChooser chooser;
    // The scope keeps the scripted chooser in place for the rest of main. The PDF save further
    // down takes the path queued on it.
    platform::FileChooserScope chooserScope(chooser);
    const QString todayFile = dir.filePath("punches-today.txt");
    // Fills the demo company through the connection and writes today's punches to the file that
    // the import step reads.
    tools::fillDemoCompany(conn, today, todayFile);

    records::UserScope scope;
    scope.readWrite = true;
    std::unique_ptr<reports::mMainReport> reportWindow;
    records::DravolerServices services;
    // The records window's report button runs this callback. It keeps the new report window in
    // reportWindow so the walk can reach it after the click, and a second call would replace the
    // first window.
    services.showReports = [&](QWidget*) {
        reportWindow = std::make_unique<reports::mMainReport>(conn, scope);
        reportWindow->resize(1366, 768);
        reportWindow->show();
    };
    records::Dravoler w(conn, scope, services);
    w.resize(1366, 768);
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        std::fprintf(stderr, "the window did not show\n");
    // Every branch is expanded so the first picture shows the whole tree.
    w.findChild<QTreeView*>("tvwColumns")->expandAll();
    shot(&w, "1-tree");

    // Import today's punches.
    test::onModal<records::frmtextfile>([&](records::frmtextfile* d) {
        d->findChild<QLineEdit*>("txtDataPath")->setText(todayFile);
        shot(d, "2-import-dialog");
        click(d, "bltOk");
    });
    // The handler above is set before the menu action fires, so it is in place when the import
    // dialog opens modally inside trigger().
    w.findChild<QAction*>("mnuinput")->trigger();
    shot(&w, "3-imported");

    // Process the month for everybody.
    test::onModal<records::objChooseDep>([&](records::objChooseDep* d) {
        shot(d, "4-choose");
        // The period dialog opens from within the choose dialog, so its handler is set inside the
        // outer one before cmdSumit is clicked.
        test::onModal<records::objSelectTime>([&](records::objSelectTime* t) {
            t->findChild<QDateEdit*>("dtpBegin")->setDate(today.addMonths(-1));
            t->findChild<QDateEdit*>("dtpEnd")->setDate(today);
            click(t, "Check3");
            shot(t, "5-period");
            click(t, "cmdProcess");
        });
        click(d, "cmdSumit");
    });
    QTest::mouseClick(w.findChild<QToolButton*>("btnProcess"), Qt::LeftButton);
    shot(&w, "6-processed");

    // A guard's day records.
    auto* tree = w.findChild<QTreeView*>("tvwColumns");
    // The node of code "1007" is selected and scrolled into view so its records appear in the
    // picture.
    const QModelIndex node = records::findInTree(*w.treeModel(), QStringLiteral("1007"));
    tree->setCurrentIndex(node);
    tree->scrollTo(node);
    w.findChild<QRadioButton*>("opAllProcess")->setChecked(true);
    // Today minus 13 through today is a period of 14 days.
    w.findChild<QDateEdit*>("dtpBegin")->setDate(today.addDays(-13));
    w.findChild<QDateEdit*>("dtpEnd")->setDate(today);
    QTest::mouseClick(w.findChild<QPushButton*>("cmdRecordTime"), Qt::LeftButton);
    shot(&w, "7-day-records");

    // The work results summary of the month, its viewer and its PDF.
    QTest::mouseClick(w.findChild<QToolButton*>("btnReport"), Qt::LeftButton);
    // The click above ran the showReports callback, which filled reportWindow.
    reports::mMainReport& r = *reportWindow;
    if (!QTest::qWaitForWindowExposed(&r))
        std::fprintf(stderr, "the report window was not shown\n");
    auto* combo = r.findChild<QComboBox*>("Combo9");
    combo->setCurrentIndex(0);
    // setCurrentIndex alone does not send activated, which Qt emits only on user interaction, so
    // the signal is sent by hand for the window to react as to a choice.
    emit combo->activated(0);
    r.findChild<QDateEdit*>("dtpBegin")->setDate(today.addMonths(-1));
    r.findChild<QDateEdit*>("dtpEnd")->setDate(today);
    auto* list = r.findChild<QListWidget*>("List1");
    // Every item of List1 is checked so the report covers all of them.
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(Qt::Checked);
    r.showReport(reports::Tab::Department);
    shot(&r, "8-report-window");
    r.printReport();
    // If no viewer of that name exists, the preview and PDF steps are skipped.
    if (reports::ReportViewer* v = r.viewer(QStringLiteral("rptSumReport"))) {
        v->resize(1366, 768);
        shot(v, "9-preview");
        const QString pdf = out + QStringLiteral("/walk-work-summary%1.pdf").arg(suffix);
        // The answer is queued before actPdf fires so the save takes this path, which is then
        // printed on standard output.
        chooser.queueAnswer(pdf);
        v->findChild<QAction*>(QStringLiteral("actPdf"))->trigger();
        shot(v, "10-pdf-saved");
        std::printf("%s\n", qPrintable(pdf));
    }

    // The toolkit's own question box and file dialog.
    {
        platform::QtPrompt qtPrompt;
        platform::PromptScope qtScope(qtPrompt);
        // The question blocks in its own event loop, so this timer fires inside it after 400 ms,
        // takes the picture and answers No. If no modal message box is active by then, nothing is
        // pressed.
        QTimer::singleShot(400, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shot(box, "11-question");
                box->button(QMessageBox::No)->click();
            }
        });
        platform::question(QStringLiteral("ยืนยัน"),
                           QStringLiteral("ต้องการประมวลผลข้อมูลจากตารางบันทึกเวลาเข้าออกของพนักงานใช่หรือไม่"),
                           platform::Button::Yes);
        QFileDialog files(&w, QStringLiteral("บันทึกเป็น PDF"), dir.path(), QStringLiteral("PDF (*.pdf)"));
        // Qt draws its own dialog here, so the widget grab can capture it.
        files.setOption(QFileDialog::DontUseNativeDialog);
        files.setAcceptMode(QFileDialog::AcceptSave);
        files.show();
        shot(&files, "12-file-dialog");
        files.close();
    }

    // The terminal tool at its default size with the export window.
    {
        QTemporaryDir tool;
        test::createLocalFile(db::LocalFile::TerminalWorkDatabase, tool.path());
        terminaltool::MDIForm1 shell{terminaltool::ToolFolder(tool.path())};
        // Ownership of the host moves to the shell. The raw pointer, kept for showExport, stays
        // valid while the shell lives.
        auto host = std::make_unique<exports::ExportWindows>(shell);
        exports::ExportWindows* exportWindows = host.get();
        shell.setExportHost(std::move(host));
        shell.show();
        if (!QTest::qWaitForWindowExposed(&shell))
            std::fprintf(stderr, "the terminal tool was not shown\n");
        exportWindows->showExport(terminaltool::ExportMode::TerminalText);
        shot(&shell, "13-export-window");
    }

    // Pellisar's holiday window and its calendar.
    {
        enrol::objHoliday holidays(conn, true);
        holidays.show();
        shot(&holidays, "14-holidays");
    }
    // Resetting destroys the report window here, before w, the desk and the application, which go
    // in reverse order of declaration when main returns.
    reportWindow.reset();
    return 0;
}
