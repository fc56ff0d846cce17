#pragma once
// A small workplace for the records tests: departments, positions with their weekly
// schedules, employees, a photo and punches.

#include "shared/db/Database.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

namespace att::test {

inline const QString kWork = QStringLiteral("ทำงาน");
inline const QString kOff = QStringLiteral("วันหยุด");

// One schedule row: position, weekday name, day status, first and second pair (null
// values where a QVariant() is given).
inline void scheduleRow(db::Connection& conn, const QString& pos, const QString& day, const QVariant& status,
                        const QVariant& in1, const QVariant& out1, const QVariant& in2 = QString(),
                        const QVariant& out2 = QString())
{
    conn.exec("INSERT INTO wSetTimeEmp (PosID, wDateType, wDateStatus, wRecordIN1, wRecordOUT1, wRecordIN2, "
              "wRecordOUT2) VALUES (?, ?, ?, ?, ?, ?, ?)",
              {pos, day, status, in1, out1, in2, out2});
}

inline void position(db::Connection& conn, const QString& id, const QString& name, const QString& dep,
                     const QString& workId = QString())
{
    conn.exec("INSERT INTO nPosition (PosID, PositionName, DepartmentName, WorkID) VALUES (?, ?, ?, ?)",
              {id, name, dep, workId});
}

inline void employee(db::Connection& conn, const QString& id, const QVariant& name, const QVariant& nameEn,
                     const QString& pos)
{
    conn.exec("INSERT INTO Employee (HumanID, Name, NameEN, PosID) VALUES (?, ?, ?, ?)", {id, name, nameEn, pos});
}

// A PNG of one colour.
inline QByteArray pngOf(const QColor& colour, int size = 24)
{
    QImage img(size, size, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// Departments "ขาย" (sales), "ผลิต" (production), "บัญชี" (accounts).
//   P01 พนักงานขาย / ขาย: one pair on working days                  -> work type 1
//   P02 หัวหน้า / ขาย: two pairs                                     -> 2
//   P03 ช่าง / ผลิต: no schedule rows                                -> 0
//   P04 พนักงานขาย / ผลิต: the name of P01 in another department     -> 1
//   P05 ธุรการ / บัญชี: every row a day off                          -> keeps '2'
//   P06 สมุห์บัญชี / บัญชี: working rows with an empty first pair      -> 0
//   P07 พนักงานบัญชี / บัญชี: only IN1 filled, or times missing         -> keeps '1'
// Employees: E001 สมชาย (P01), E002 only an English name (P01), E003 no name at all
// (P01), E004 สมหญิง (P04), E005 มานะ (P02), E006 blank name (P01), E007 วิชัย (P03),
// P02 ปลอม (P03: an employee whose code equals a PosID), E008 ละเอียด (P07).
inline void insertWorkplace(db::Connection& conn)
{
    position(conn, "P01", "พนักงานขาย", "ขาย", "0");
    position(conn, "P02", "หัวหน้า", "ขาย", "0");
    position(conn, "P03", "ช่าง", "ผลิต", "9");
    position(conn, "P04", "พนักงานขาย", "ผลิต", "");
    position(conn, "P05", "ธุรการ", "บัญชี", "2");
    position(conn, "P06", "สมุห์บัญชี", "บัญชี", "1");
    position(conn, "P07", "พนักงานบัญชี", "บัญชี", "1");

    const QStringList days = {"วันอาทิตย์", "วันจันทร์", "วันอังคาร", "วันพุธ", "วันพฤหัสบดี", "วันศุกร์", "วันเสาร์"};
    for (int d = 0; d < 7; ++d) {
        const bool weekend = d == 0 || d == 6;
        scheduleRow(conn, "P01", days[d], weekend ? kOff : kWork, weekend ? "" : "08:00:00",
                    weekend ? "" : "17:00:00");
        scheduleRow(conn, "P02", days[d], weekend ? kOff : kWork, weekend ? "" : "08:00:00",
                    weekend ? "" : "12:00:00", weekend ? "" : "13:00:00", weekend ? "" : "17:00:00");
        scheduleRow(conn, "P04", days[d], weekend ? kOff : kWork, weekend ? " " : " 08:00:00 ",
                    weekend ? " " : "17:00:00");
        scheduleRow(conn, "P05", days[d], kOff, "08:00:00", "17:00:00", "18:00:00", "20:00:00");
    }
    // A decided type followed by an undecided row: the decided one stays.
    scheduleRow(conn, "P06", days[1], kWork, "08:00:00", "17:00:00");
    scheduleRow(conn, "P06", days[2], kWork, "  ", "");
    scheduleRow(conn, "P06", days[3], QVariant(), "08:00:00", "17:00:00", "18:00:00", "19:00:00");
    scheduleRow(conn, "P07", days[1], kWork, "08:00:00", "");
    scheduleRow(conn, "P07", days[2], kWork, QVariant(), QVariant());
    scheduleRow(conn, "P07", days[3], kWork, "08:00:00", QVariant(), "13:00:00", "17:00:00");

    employee(conn, "E001", "สมชาย", "Somchai", "P01");
    employee(conn, "E002", "", "John", "P01");
    employee(conn, "E003", QVariant(), QVariant(), "P01");
    employee(conn, "E004", "สมหญิง", "Somying", "P04");
    employee(conn, "E005", "มานะ", "Mana", "P02");
    employee(conn, "E006", "   ", "", "P01");
    employee(conn, "E007", "วิชัย", "Wichai", "P03");
    employee(conn, "P02", "ปลอม", "Plom", "P03");
    employee(conn, "E008", "ละเอียด", "Laiad", "P07");

    conn.exec("INSERT INTO tbl_Userimage (HumanID, USR_Image, Image_Size) VALUES (?, ?, ?)",
              {"E001", pngOf(Qt::red), pngOf(Qt::red).size()});
}

// A punch row as stored.
inline void punch(db::Connection& conn, const QVariant& terminal, const QString& human, const QString& stamp,
                  const QVariant& status, const QString& process = "0")
{
    conn.exec("INSERT INTO tblTransaction VALUES (?, ?, ?, ?, ?, '0')", {terminal, human, stamp, status, process});
}

}  // namespace att::test
