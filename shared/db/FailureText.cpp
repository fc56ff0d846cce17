/*
 * Turns a failed database step into a Thai message for a window. failureReason first returns the
 * programs' own Thai refusals (isThaiText) unchanged. Otherwise it picks one cause in a fixed
 * order: a lost or silent connection, a lock wait that ran out, a deadlock, a removed write-ahead
 * log, or any other refusal. It then adds what that cause means for a save, and appends the
 * layer's English text on a last "รายละเอียด:" line. logRemoved tells the log case apart by
 * probing whether the connection can still write.
 */
#include "shared/db/FailureText.h"

#include "shared/db/LockedSave.h"

namespace att::db {

namespace {

const QString kNothingSaved = QStringLiteral("จึงยังไม่ได้บันทึกข้อมูลใด ๆ");
const QString kReconnect = QStringLiteral("โปรแกรมจะเชื่อมต่อใหม่เมื่อสั่งงานครั้งถัดไป");

// Whether the write-ahead log of the connection's SQLite file was removed under it.
bool logRemoved(const Connection& conn)
{
    // Only a DbError from checkWritable counts as the log being gone; any other exception
    // propagates to the caller.
    try {
        conn.checkWritable();
        return false;
    } catch (const DbError&) {
        return true;
    }
}

}  // namespace

bool isThaiText(const DbError& error)
{
    // A driver's SQLSTATE or native code marks the text as the layer's, so it is never taken as
    // Thai.
    if (!error.sqlState().isEmpty() || !error.nativeCode().isEmpty())
        return false;
    // The first letter or digit: a driver's text begins with its "[vendor][driver]" tags or
    // the layer's English words, a quoted value only after them.
    for (const QChar c : error.text())
        if (c.isLetterOrNumber())
            return c.unicode() >= 0x0E00 && c.unicode() <= 0x0E7F;
    // A text with no letter or digit at all, such as an empty one, is not Thai.
    return false;
}

QString failureReason(const Connection& conn, const DbError& error, FailedWork work)
{
    if (isThaiText(error))
        return error.text();
    const bool save = work == FailedWork::Save;
    QString reason;
    // The link is checked before the lock and deadlock cases, so a save whose outcome is unknown
    // is never reported as a lock wait or deadlock.
    if (error.link() != DbError::Link::Kept) {
        reason = error.link() == DbError::Link::NoAnswer
                     ? QStringLiteral("เซิร์ฟเวอร์ฐานข้อมูลไม่ตอบภายในเวลาที่กำหนดและการเชื่อมต่อถูกปิดไป")
                     : QStringLiteral("การเชื่อมต่อกับเซิร์ฟเวอร์ฐานข้อมูลขาดไป");
        // Only a save cut off while the server may have been storing it gets the "not known"
        // wording and the advice to show the data again first.
        if (save && error.outcomeUnknown())
            reason += QStringLiteral(" ก่อนเซิร์ฟเวอร์ตอบผลการบันทึก จึงไม่ทราบว่าฐานข้อมูลเก็บการบันทึกนี้ไว้แล้วหรือไม่ "
                                     "กรุณาแสดงข้อมูลอีกครั้งเพื่อตรวจดูก่อนบันทึกใหม่ ") +
                      kReconnect;
        else if (save)
            reason += QLatin1Char(' ') + kNothingSaved + QLatin1Char(' ') + kReconnect +
                      QStringLiteral(" กรุณาบันทึกอีกครั้ง");
        else
            reason += QLatin1Char(' ') + kReconnect;
    } else if (lockWaitRanOut(conn, error)) {
        reason = QStringLiteral("ข้อมูลถูกงานอื่นบนฐานข้อมูล เช่น การประมวลผลหรือโปรแกรมอื่น ล็อกไว้นานเกินเวลาที่รอได้");
        if (save)
            reason += QLatin1Char(' ') + kNothingSaved;
        reason += QStringLiteral(" กรุณาลองอีกครั้งเมื่องานนั้นเสร็จแล้ว");
    } else if (endedByDeadlock(conn, error)) {
        reason = QStringLiteral("ฐานข้อมูลยกเลิกคำสั่งนี้ เพราะมีงานอื่นใช้ข้อมูลเดียวกันอยู่ในเวลาเดียวกัน");
        if (save)
            reason += QLatin1Char(' ') + kNothingSaved;
        reason += QStringLiteral(" กรุณาลองอีกครั้ง");
    } else if (logRemoved(conn)) {
        reason = QStringLiteral("ไฟล์ -wal ของฐานข้อมูลถูกโปรแกรมอื่นลบไประหว่างที่โปรแกรมนี้เปิดฐานข้อมูลอยู่ "
                                "สิ่งที่เขียนลงฐานข้อมูลหลังจากนี้จะไม่ถูกเก็บไว้");
        if (save)
            reason += QLatin1Char(' ') + kNothingSaved;
        reason += QStringLiteral(" กรุณาปิดโปรแกรมแล้วเปิดใหม่");
    } else {
        reason = QStringLiteral("ฐานข้อมูลแจ้งข้อผิดพลาด");
        if (save)
            reason += QLatin1Char(' ') + kNothingSaved;
    }
    // For example, a Save with the link kept and no other cause gives "ฐานข้อมูลแจ้งข้อผิดพลาด
    // จึงยังไม่ได้บันทึกข้อมูลใด ๆ", then a newline, then the error's own text.
    return reason + QStringLiteral("\nรายละเอียด: ") + error.text();
}

}  // namespace att::db
