#include "tools/attdb/DemoCompany.h"

#include "engine/DayKeys.h"
#include "platform/OutputFile.h"

#include <QFile>
#include <QIODevice>
#include <QStringEncoder>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>

namespace att::tools {

namespace {

struct Name {
    const char16_t* thai;
    const char* english;
};

const Name kFirstNames[] = {
    {u"สมชาย", "Somchai"},   {u"สมศรี", "Somsri"},     {u"วิชัย", "Wichai"},     {u"มาลี", "Malee"},
    {u"ประเสริฐ", "Prasert"}, {u"สุดา", "Suda"},        {u"อนันต์", "Anan"},      {u"กัลยา", "Kanlaya"},
    {u"ธนพล", "Thanaphon"},  {u"พรทิพย์", "Pornthip"},  {u"สุรชัย", "Surachai"},  {u"วันเพ็ญ", "Wanpen"},
    {u"ชัยวัฒน์", "Chaiwat"},  {u"นงลักษณ์", "Nongluck"}, {u"บุญมี", "Boonmee"},    {u"รัตนา", "Rattana"},
    {u"กิตติ", "Kitti"},      {u"อรุณี", "Arunee"},      {u"ปิยะ", "Piya"},        {u"จันทร์เพ็ญ", "Janpen"},
};

const Name kSurnames[] = {
    {u"ใจดี", "Jaidee"},       {u"รักไทย", "Rakthai"},   {u"ศรีสุข", "Srisuk"},     {u"บุญเรือง", "Boonruang"},
    {u"แก้วมณี", "Kaewmanee"}, {u"ทองดี", "Thongdee"},   {u"มั่นคง", "Mankong"},   {u"สายทอง", "Saithong"},
    {u"พูลสวัสดิ์", "Poonsawat"}, {u"เพชรงาม", "Petngam"}, {u"วงศ์ใหญ่", "Wongyai"},  {u"จันทร์หอม", "Janhom"},
};

// Fixed-date public holidays (month, day, name).
struct Holiday {
    int month, day;
    const char16_t* name;
};
const Holiday kHolidays[] = {
    {1, 1, u"วันขึ้นปีใหม่"},        {4, 6, u"วันจักรี"},             {4, 13, u"วันสงกรานต์"},
    {4, 14, u"วันสงกรานต์"},        {4, 15, u"วันสงกรานต์"},        {5, 1, u"วันแรงงานแห่งชาติ"},
    {5, 4, u"วันฉัตรมงคล"},          {6, 3, u"วันเฉลิมพระชนมพรรษาพระราชินี"}, {7, 28, u"วันเฉลิมพระชนมพรรษา"},
    {8, 12, u"วันแม่แห่งชาติ"},      {10, 13, u"วันนวมินทรมหาราช"},  {10, 23, u"วันปิยมหาราช"},
    {12, 5, u"วันพ่อแห่งชาติ"},      {12, 10, u"วันรัฐธรรมนูญ"},      {12, 31, u"วันสิ้นปี"},
};

QString text(const char16_t* s)
{
    return QString::fromUtf16(s);
}

bench::DataPlan demoPlan(const QDate& today)
{
    bench::DataPlan plan;
    auto pos = [](const char* id, const char16_t* name, const char16_t* department, QStringList times,
                  bool weekends) {
        // Late after a quarter of an hour past the first IN.
        const QTime first = QTime::fromString(times.first(), QStringLiteral("HH:mm:ss"));
        return bench::PositionPlan{QLatin1String(id), text(name), text(department), std::move(times), weekends,
                                   first.addSecs(15 * 60).toString(QStringLiteral("HH:mm:ss"))};
    };
    plan.positions = {
        pos("101", u"พนักงานธุรการ", u"สำนักงาน", {"08:00:00", "12:00:00", "13:00:00", "17:00:00"}, false),
        pos("102", u"พนักงานบัญชี", u"สำนักงาน", {"08:30:00", "12:00:00", "13:00:00", "17:30:00"}, false),
        pos("103", u"พนักงานขาย", u"ฝ่ายขาย", {"09:00:00", "13:00:00", "14:00:00", "18:00:00"}, true),
        pos("104", u"พนักงานผลิตกะเช้า", u"ฝ่ายผลิต", {"06:00:00", "10:00:00", "10:30:00", "14:00:00"}, false),
        pos("105", u"พนักงานผลิตกะบ่าย", u"ฝ่ายผลิต", {"14:00:00", "18:00:00", "18:30:00", "22:00:00"}, false),
        // The night shift takes its break after midnight.
        pos("106", u"พนักงานผลิตกะดึก", u"ฝ่ายผลิต", {"22:00:00", "02:00:00", "02:30:00", "06:30:00"}, false),
        pos("107", u"พนักงานรักษาความปลอดภัย", u"อาคารสถานที่", {"07:00:00", "19:00:00"}, true),
    };
    plan.employees = 60;
    plan.person = [](int e) {
        const Name& first = kFirstNames[size_t(e) % std::size(kFirstNames)];
        const Name& last = kSurnames[size_t(e * 7 + e / 20) % std::size(kSurnames)];
        return bench::PersonPlan{QString::number(1001 + e), text(first.thai) + QLatin1Char(' ') + text(last.thai),
                                 QLatin1String(first.english) + QLatin1Char(' ') + QLatin1String(last.english)};
    };
    plan.first = today.addMonths(-1);
    plan.days = int(plan.first.daysTo(today)) + 1;
    for (const Holiday& h : kHolidays)
        plan.holidays.emplace_back(QDate(today.year(), h.month, h.day), text(h.name));
    plan.restOnHolidays = true;
    plan.terminals = {QStringLiteral("1"), QStringLiteral("2")};
    plan.process = QStringLiteral("0");
    plan.upload = QStringLiteral("0");
    plan.heldBackFrom = today;
    plan.seed = 2569;
    return plan;
}

}  // namespace

QByteArray punchFileText(const std::vector<bench::GeneratedPunch>& punches)
{
    QString out;
    for (const bench::GeneratedPunch& p : punches) {
        // stamp "yyyy/mm/dd hh:mm:ss" -> "dd/mm/yyyy" and "hh:mm:ss"
        const QString date = p.stamp.mid(8, 2) + QLatin1Char('/') + p.stamp.mid(5, 2) + QLatin1Char('/') + p.stamp.left(4);
        out += QStringList{p.humanId, p.terminal, date, p.stamp.mid(11), p.status}.join(QLatin1Char(';'));
        out += QLatin1String("\r\n");
    }
    QStringEncoder encode("windows-874");
    return encode(out);
}

DemoSummary fillDemoCompany(db::Connection& conn, const QDate& today, const QString& todayFile)
{
    // The rows and the punch file have one outcome: the rows are committed only once the
    // file is in place, and a file put in place is removed again when the commit fails.
    db::Transaction tx(conn);
    // On an SQLite file the transaction writes at once, so that a second demo started
    // meanwhile waits for this one and then finds its employees, instead of failing on
    // the lock when both turn from reading to writing.
    if (conn.dialect() == db::Dialect::SQLite)
        conn.exec(QStringLiteral("UPDATE Employee SET HumanID = HumanID WHERE 0 = 1"));
    if (conn.scalar(QStringLiteral("SELECT COUNT(*) FROM Employee")).toInt() > 0)
        throw DemoRefused{QStringLiteral("The database already holds employees; the demo company is made only in an "
                                         "empty attendance database.")};
    const bench::DataPlan plan = demoPlan(today);

    // A file that cannot be made stops the demo before anything is written. An existing
    // file is never replaced, as with the local databases.
    std::optional<platform::OutputFile> file;
    if (!todayFile.isEmpty()) {
        file.emplace(todayFile, QStringList{}, platform::OutputFile::Mode::NewOnly);
        if (const auto error = file->open())
            throw DemoRefused{*error};
    }
    std::vector<bench::GeneratedPunch> todays = bench::writeAttendanceData(conn, plan);
    // Punches that already fall on the next day (the night shift) stay for tomorrow.
    const QString todayKey = engine::dayKeyOf(today);
    std::erase_if(todays, [&](const bench::GeneratedPunch& p) { return p.stamp.left(10) != todayKey; });
    std::sort(todays.begin(), todays.end(), [](const auto& a, const auto& b) { return a.stamp < b.stamp; });
    if (file) {
        file->device()->write(punchFileText(todays));
        // A failed write is remembered: the commit tells it and leaves no file.
        if (const auto error = file->commit())
            throw DemoRefused{*error};
    }
    try {
        tx.commit();
    } catch (const db::DbError&) {
        // The file was made new here a moment ago.
        if (file)
            QFile::remove(todayFile);
        throw;
    }

    DemoSummary summary;
    summary.employees = plan.employees;
    summary.punchesStored = conn.scalar(QStringLiteral("SELECT COUNT(*) FROM tblTransaction")).toInt();
    summary.punchesInFile = file ? int(todays.size()) : 0;
    return summary;
}

}  // namespace att::tools
