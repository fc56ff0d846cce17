/*
 * Holds the static descriptions of the report types and the special reports: each one's number,
 * title, kind of input, table and viewer names, and its columns with key, header and width. Each
 * list is built once, on first use, and is then returned by reference. reportType picks an entry
 * by index. The remaining free functions cover short weekday names, "hh:mm" to minutes, period
 * length, the year list and its conversion to the day keys' years, and reading one year's holidays
 * from HolidayType in day key order.
 */
#include "reports/ReportCatalogue.h"

#include "engine/DayKeys.h"
#include "records/DayRecordModel.h"

namespace att::reports {

namespace {

// Each triple becomes a column with its key read as Latin-1 and its header as UTF-16. List order
// is kept, so the columns appear in the order listed, not in key number order.
std::vector<ColumnDef> cols(std::initializer_list<std::tuple<const char*, const char16_t*, int>> list)
{
    std::vector<ColumnDef> out;
    for (const auto& [key, header, width] : list)
        out.push_back({QString::fromLatin1(key), QString::fromUtf16(header), width});
    return out;
}

ReportType type(int n, const char16_t* name, Input input, const char* table, const char* viewer,
                std::vector<ColumnDef> columns)
{
    // special is always false here; the special reports set it on the returned value.
    return {n, false, QString::fromUtf16(name), input, QString::fromLatin1(table), QString::fromLatin1(viewer),
            std::move(columns)};
}

}  // namespace

const std::vector<ReportType>& reportTypes()
{
    // A function-local static is initialised once and lives for the whole program, so the returned
    // reference stays valid.
    static const std::vector<ReportType> types = [] {
        // Types 6 and 11 share these columns, and both use the same table and viewer.
        const auto inOut6 = cols({{"rpt1", u"ชื่อพนักงาน", 150}, {"rpt2", u"วันที่", 150}, {"rpt3", u"เวลาเข้า", 80},
                                  {"rpt4", u"หมายเหตุ", 420}});
        // Types are pushed in number order, so each type's index equals its number, which
        // reportType relies on.
        std::vector<ReportType> t;
        t.push_back(type(0, u"รายงานสรุปผลการทำงาน", Input::Period, "rptSumRecord", "rptSumReport",
                         cols({{"rpt1", u"แผนก/ตำแหน่ง", 100}, {"rpt2", u"ชื่อพนักงาน", 120}, {"rpt3", u"วันรวม", 50},
                               {"rpt4", u"วันหยุด", 50}, {"rpt5", u"ชั่วโมงรวม", 0}, {"rpt6", u"ปกติ", 50},
                               {"rpt7", u"ขาด", 50}, {"rpt8", u"ลางาน", 50}, {"rpt20", u"ลาป่วย", 50},
                               {"rpt21", u"ลาพักร้อน", 60}, {"rpt9", u"ลากิจช่วงเช้า", 60},
                               {"rpt10", u"ลากิจช่วงบ่าย", 60}, {"rpt11", u"มาสายในเวลา", 80},
                               {"rpt12", u"มาสายเกินเวลา", 85}, {"rpt13", u"ออกก่อนเวลา", 80},
                               {"rpt14", u"ปฎิบัติงาน", 60}, {"rpt15", u"ปฎิบัติงานเช้า", 80},
                               {"rpt16", u"ปฎิบัติงานบ่าย", 80}, {"rpt17", u"สัมมนา", 60}, {"rpt18", u"ล่วงเวลา", 60},
                               {"rpt19", u"ไม่ระบุ", 60}})));
        t.push_back(type(1, u"รายงานข้อมูลพนักงาน", Input::None, "rptEmp", "rptEmployee",
                         cols({{"rpt1", u"รหัสพนักงาน", 80}, {"rpt2", u"ชื่อพนักงาน", 150}, {"rpt3", u"ตำแหน่ง", 150},
                               {"rpt4", u"แผนก", 150}, {"rpt5", u"หมายเหตุ", 500}})));
        t.push_back(type(2, u"รายงานแสดงเวลาเข้าออกพนักงาน", Input::Period, "rptTimeIN_OUT", "rptTimeIN_OUT",
                         cols({{"rpt1", u"ชื่อพนักงาน", 150}, {"rpt2", u"วันที่", 150}, {"rpt3", u"เวลาเข้า/ออก", 80},
                               {"rpt4", u"สถานะ", 80}, {"rpt5", u" ประมวลผล", 70}, {"rpt6", u"หมายเหตุ", 420}})));
        t.push_back(type(3, u"รายงานวันหยุดประจำปี", Input::Year, "rptHoliday", "rptHoliday",
                         cols({{"rpt1", u"ลำดับที่", 50}, {"rpt2", u"วันที่", 100}, {"rpt3", u"ประเภทวันหยุด", 150},
                               {"rpt4", u"หมายเหตุ", 650}})));
        t.push_back(type(4, u"รายงานมาสายออกก่อนเวลา", Input::Period, "rptLateIN_OUT", "rptLateIn_Out",
                         cols({{"rpt1", u"ชื่อพนักงาน", 150}, {"rpt2", u"วันที่", 100}, {"rpt3", u"มาสายในเวลา", 90},
                               {"rpt4", u"มาสายเกินเวลา", 90}, {"rpt5", u"ออกก่อนเวลา", 90},
                               {"rpt6", u"หมายเหตุ", 430}})));
        t.push_back(type(5, u"รายงานสรุปเวลาเข้าออกพนักงาน", Input::Period, "rptSumTimeIN_OUT",
                         "rptProcessTimeIN_OUT",
                         cols({{"rpt1", u"ชื่อพนักงาน", 150}, {"rpt2", u"วันที่", 150}, {"rpt3", u"เวลาเข้า1", 80},
                               {"rpt4", u"เวลาออก1", 80}, {"rpt5", u"เวลาเข้า2", 80}, {"rpt6", u"เวลาออก2", 80},
                               {"rpt7", u"เวลาเข้า3", 80}, {"rpt8", u"เวลาออก3", 80}, {"rpt9", u"หมายเหตุ", 420}})));
        t.push_back(type(6, u"รายงานการทำงานประจำวัน", Input::Period, "rptTimeIN_OUT", "rptDaily", inOut6));
        t.push_back(type(7, u"รายงานสรุปการทำงานในวันหยุด", Input::Period, "rptSumRecord", "rptSumWorkHoliday",
                         cols({{"rpt1", u"แผนก/ตำแหน่ง", 150}, {"rpt2", u"ชื่อ-นามสกุล", 150},
                               {"rpt3", u"วันหยุดรวม", 60}, {"rpt4", u"มาทำงาน", 50}, {"rpt5", u"มาสายในเวลา", 80},
                               {"rpt6", u"มาสายนอกเวลา", 100}, {"rpt7", u"ออกก่อนเวลา", 80},
                               {"rpt8", u"หมายเหตุ", 200}})));
        t.push_back(type(8, u"รายงานการทำงานล่วงเวลา", Input::Period, "rptTimeIN_OUT", "rptOT",
                         cols({{"rpt1", u"แผนก/ตำแหน่ง", 200}, {"rpt2", u"ชื่อ-นามสกุล", 200},
                               {"rpt3", u"วัน/เดือน/ปี", 100}, {"rpt4", u"จำนวนชั่วโมง", 100}})));
        // The rpt5 and rpt6 columns come first, holding the department and position that
        // buildLateAbsence writes on each employee's heading row.
        t.push_back(type(9, u"รายงานการมาสายและขาดงานประจำวัน", Input::Period, "rptTimeIN_OUT1", "rptLoseLate",
                         cols({{"rpt5", u"แผนก/ฝ่าย", 150}, {"rpt6", u"ตำแหน่ง", 150}, {"rpt1", u"ชื่อพนักงาน", 150},
                               {"rpt2", u"วันที่", 150}, {"rpt3", u"เวลาเข้า/ออก", 80}, {"rpt4", u"หมายเหตุ", 150}})));
        t.push_back(type(10, u"รายงานสรุปสายเป็นนาที", Input::Period, "rptTimeIN_OUT", "rptLateTimeMin",
                         cols({{"rpt1", u"รหัสพนักงาน", 150}, {"rpt2", u"ชื่อพนักงาน", 150}, {"rpt3", u"วันที่", 100},
                               {"rpt4", u"สายเข้า1(นาที)", 80}, {"rpt5", u"สายเข้า2(นาที)", 80},
                               {"rpt6", u"สายเข้า3(นาที)", 80}, {"rpt7", u"สรุปสาย(นาที)", 80}})));
        t.push_back(type(11, u"รายงานสรุปการทำงานประจำวัน", Input::Period, "rptTimeIN_OUT", "rptDaily", inOut6));
        // This is the only entry with SingleDay input, which matches buildType forcing one day for
        // type 12.
        t.push_back(type(12, u"รายงานสรุปเวลาการทำงาน", Input::SingleDay, "rptSumTimeIN_OUT", "rptSumINOUT_NEW",
                         cols({{"rpt1", u"ชื่อพนักงาน", 150}, {"rpt2", u"วันที่", 150}, {"rpt3", u"เวลาเข้า1", 80},
                               {"rpt4", u"เวลาออก1", 80}, {"rpt5", u"หมายเหตุ", 420}})));
        return t;
    }();
    return types;
}

const std::vector<ReportType>& specialReports()
{
    static const std::vector<ReportType> types = [] {
        std::vector<ReportType> t;
        ReportType s0 = type(0, u"รายงานเวลาเข้าออกของพนักงาน", Input::Period, "rptRewTimeIN_OUT", "rptRewTime_IN_OUT",
                             cols({{"rpt1", u"ชื่อพนักงาน", 150}, {"rpt2", u"วัน", 30}, {"rpt3", u"วันที่", 100},
                                   {"rpt4", u"เวลาเข้า1", 80}, {"rpt5", u"เวลาออก1", 80}, {"rpt6", u"เวลาเข้า2", 80},
                                   {"rpt7", u"เวลาออก2", 80}, {"rpt8", u"เวลาเข้า3", 80}, {"rpt9", u"เวลาออก3", 80}}));
        s0.special = true;
        // This entry has no table, no viewer and no columns, and buildType writes no rows for
        // special type 1.
        ReportType s1 = type(1, u"รายงานสรุปเวลาเข้าออกพนักงาน ", Input::Period, "", "", {});
        s1.special = true;
        t.push_back(std::move(s0));
        t.push_back(std::move(s1));
        return t;
    }();
    return types;
}

const ReportType* reportType(int number, bool special)
{
    const auto& list = special ? specialReports() : reportTypes();
    // Any index out of range gives nullptr, including -1 when nothing is chosen.
    if (number < 0 || number >= int(list.size()))
        return nullptr;
    return &list[size_t(number)];
}

const std::vector<ColumnDef>& startupColumns()
{
    static const std::vector<ColumnDef> c =
        cols({{"rpt1", u"แผนก/ตำแหน่ง", 100}, {"rpt2", u"ชื่อพนักงาน", 120}, {"rpt3", u"วันรวม", 50},
              {"rpt4", u"วันหยุด", 50}, {"rpt5", u"ปกติ", 50}, {"rpt6", u"ขาด", 50}, {"rpt7", u"ลากิจ", 50},
              {"rpt8", u"ลาช่วงเช้า", 60}, {"rpt9", u"ลาช่วงบ่าย", 60}, {"rpt10", u"มาสายในเวลา", 80},
              {"rpt11", u"มาสายเกินเวลา", 85}, {"rpt12", u"ออกก่อนเวลา", 80}, {"rpt13", u"ปฎิบัติงาน", 60},
              {"rpt14", u"ปฎิบัติงานเช้า", 80}, {"rpt15", u"ปฎิบัติงานบ่าย", 80}, {"rpt16", u"สัมมนา", 60},
              {"rpt17", u"ล่วงเวลา", 60}, {"rpt18", u"ไม่ระบุ", 60}});
    return c;
}

QString DayT(const QDate& date)
{
    // QDate numbers Monday as 1 and Sunday as 7; the modulo maps Sunday to 1, Monday to 2 and
    // Saturday to 7.
    return records::shortWeekdayName(date.dayOfWeek() % 7 + 1);
}

QString findweek(const QDate& date)
{
    return engine::DayNameOf(date);
}

QString CalMinHour(const QString& sTm)
{
    const int hours = sTm.left(2).toInt();
    const int minutes = sTm.right(2).toInt();
    // "01:30" gives 90. The fields are read by position, so a field that cannot be read counts as
    // 0.
    return QString::number(qint64(hours) * 60 + minutes);
}

int periodDayCount(const QDate& begin, const QDate& end)
{
    // The count includes both ends: the same day gives 1, and an end before the begin gives 0 or
    // less.
    return int(begin.daysTo(end)) + 1;
}

QStringList yearList(const QDate& today, engine::Calendar calendar)
{
    // Buddhist years run 543 ahead of Christian ones, so the list's first entry 2003 shows as
    // 2546.
    const int shift = calendar == engine::Calendar::Buddhist ? 543 : 0;
    QStringList out;
    for (int y = 2003; y <= today.year() + 1; ++y)
        out << QString::number(y + shift);
    return out;
}

int buddhistYearOf(int listYear, engine::Calendar calendar)
{
    // A Christian list shows Christian years; a Buddhist list the day keys' own years.
    if (calendar == engine::Calendar::Christian && listYear <= 2500)
        return listYear + 543;
    return listYear;
}

std::vector<HolidayRow> holidaysOfYear(db::Connection& conn, const QString& listYear, engine::Calendar calendar)
{
    std::vector<HolidayRow> out;
    bool ok = false;
    const int y = listYear.trimmed().toInt(&ok);
    // A year that cannot be read yields an empty list and sends no query.
    if (!ok)
        return out;
    const int be = buddhistYearOf(y, calendar);
    // The day keys of that year: "yyyy/" up to (not including) the next year's.
    const auto rows = conn.readText(
        QStringLiteral("SELECT hDate, hType FROM HolidayType WHERE hDate >= ? AND hDate < ? ORDER BY hDate"),
        {QStringLiteral("%1/").arg(be), QStringLiteral("%1/").arg(be + 1)});
    int n = 0;
    for (const QStringList& r : rows) {
        const QString key = r.value(0);
        // The key's last two characters give the day and characters 5 and 6 the month, and the
        // year is shown as the list gave it. In a Christian list a Buddhist key's date is
        // therefore shown with the Christian year. Rows are numbered from 1 in date order.
        out.push_back({QString::number(++n), key.right(2) + QLatin1Char('/') + key.mid(5, 2) + QLatin1Char('/') +
                                                 listYear.trimmed(),
                       r.value(1)});
    }
    return out;
}

QString holidayTitle(const QString& listYear, engine::Calendar calendar)
{
    bool ok = false;
    const int y = listYear.trimmed().toInt(&ok);
    // An unreadable year appears in the title exactly as typed.
    const QString year = ok ? QString::number(buddhistYearOf(y, calendar)) : listYear;
    return QStringLiteral("รายงานวันหยุดประจำปี พ.ศ.  ") + year;
}

}  // namespace att::reports
