// A picture of the day-record tab with a week of records, for a look by eye:
//   records_daygrid_screenshot FILE.png
// (run on a display, e.g. under xvfb-run, for the real fonts).

#include "tests/support/TestDb.h"
#include "engine/Calendar.h"
#include "platform/ScriptedPrompt.h"
#include "records/DayRecordView.h"
#include "tests/records/DayRecordFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace att;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: records_daygrid_screenshot FILE.png\n");
        return 2;
    }
    QTemporaryDir dir;
    qputenv("ATT_REGISTRY", dir.filePath("registry").toLocal8Bit());
    test::TestDb testDb(test::Backend::SQLite);
    db::Connection& conn = testDb.conn();
    test::insertDayWorkplace(conn);
    // Monday the holiday untouched; Tuesday on time with evening overtime; Wednesday late
    // and early; Thursday only an IN; Friday a leave; Saturday worked on a day off.
    const QString t = "wDravoleEmp";
    test::storedDay(conn, t, "E100", test::dayKey(2), "", {"07:55:00", "12:00:00", "13:00:00", "17:00:00", "18:00:00", "20:30:00"}, "");
    test::storedDay(conn, t, "E100", test::dayKey(3), "", {"08:25:00", "12:00:00", "13:00:00", "16:40:00"}, "");
    test::storedDay(conn, t, "E100", test::dayKey(4), "", {"08:00:00"}, "");
    test::storedDay(conn, t, "E100", test::dayKey(5), "ลาป่วย", {}, "");
    test::storedDay(conn, t, "E100", test::dayKey(6), "", {"09:00:00", "12:00:00"}, "");

    engine::CalendarScope calendar(engine::Calendar::Christian);
    platform::ScriptedPrompt prompt;
    platform::PromptScope promptScope(prompt);

    records::DayRecordView view(conn);
    view.resize(1180, 330);
    view.show();
    view.load(test::weekRequest());
    view.findChild<QCheckBox*>("chkOT_2")->click();
    view.model()->summarise();
    QTest::qWait(200);
    if (!view.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%s\n", argv[1]);
    return 0;
}
