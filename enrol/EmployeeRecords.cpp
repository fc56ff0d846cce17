/*
 * Employee record logic for the enrolment form: the numbering of codes, the form's field texts,
 * loading an employee and a photo, checking a chosen photo file, and saving and deleting.
 * saveEmployee checks the form first, then inside runLockedSave locks every code, refuses if the
 * stored record differs from the one loaded, resolves the position, checks duplicates, writes only
 * what changed and commits. The finger session is told only after success. Every per-employee row
 * is found through ofCode, matching the code exactly as stored.
 */
#include "enrol/EmployeeRecords.h"

#include "enrol/FingerStore.h"
#include "platform/OpenFiles.h"
#include "shared/app/ModPicture.h"
#include "shared/db/ColumnWidths.h"
#include "shared/db/Database.h"
#include "shared/db/LockedSave.h"
#include "shared/db/SchemaUpdate.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>

#include <cmath>

namespace att::enrol {

namespace {

const QString kErrorTitle = QStringLiteral("ข้อผิดพลาด");

QString stripZeros(const QString& digits)
{
    qsizetype i = 0;
    // At least one character is kept: "000" gives "0" and "007" gives "7"; an empty text stays
    // empty.
    while (i + 1 < digits.size() && digits[i] == QLatin1Char('0'))
        ++i;
    return digits.mid(i);
}

// " WHERE" the employee's own rows: the code compared as stored, so that of codes a table's
// collation takes as equal ("e01" beside "E01", "1007 " beside "1007") each keeps its
// rows; its values follow `params`.
QString ofCode(const db::Connection& conn, const QString& code, QVariantList& params)
{
    return QStringLiteral(" WHERE ") + conn.sameAsStored(QStringLiteral("HumanID"), code, params);
}

}  // namespace

bool numberLess(const QString& a, const QString& b)
{
    const QString x = stripZeros(a), y = stripZeros(b);
    // Compares digit strings as numbers of any length without converting them: the shorter one is
    // smaller, so "9" < "10". Equal lengths compare as text. "007" and "7" are neither less than
    // the other.
    return x.size() != y.size() ? x.size() < y.size() : x < y;
}

std::optional<QString> greatestNumber(const QStringList& texts)
{
    std::optional<QString> greatest;
    // Texts that are not all digits are skipped. Of equal numbers such as "007" and "7", the first
    // one found is kept.
    for (const QString& t : texts)
        if (isAllDigits(t) && (!greatest || numberLess(*greatest, t)))
            greatest = t;
    return greatest;
}

QString nextNumber(const QString& digits)
{
    QString s = stripZeros(digits);
    // Adds one with carry from the right: "129" gives "130". Leading zeros are lost first, so
    // "007" gives "8".
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        if (s[i] != QLatin1Char('9')) {
            s[i] = QChar(s[i].unicode() + 1);
            return s;
        }
        s[i] = QLatin1Char('0');
    }
    // All nines carry out of the top: "99" gives "100".
    return QLatin1Char('1') + s;
}

bool isAllDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    // Only ASCII 0 to 9 count, so spaces, signs and other scripts' digits make this false.
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool sameNumber(const QString& a, const QString& b)
{
    // "007" and "7" are the same number, while "7 " is not a number at all.
    return isAllDigits(a) && isAllDigits(b) && stripZeros(a) == stripZeros(b);
}

QString codeAfter(const std::optional<QString>& greatest)
{
    // An empty list starts at "001". Results are padded to three digits: "007" gives "008", "099"
    // gives "100", and "999" gives "1000" with no cut.
    if (!greatest)
        return QStringLiteral("001");
    const QString next = nextNumber(*greatest);
    if (next.size() == 1)
        return QStringLiteral("00") + next;
    if (next.size() == 2)
        return QStringLiteral("0") + next;
    return next;
}

QString nextEmployeeCode(db::Connection& conn)
{
    QStringList codes;
    // Every code is read, numeric or not; greatestNumber keeps only the all-digit ones.
    for (const db::Row& r : conn.rows(QStringLiteral("SELECT HumanID FROM Employee")))
        codes << r[0].toString();
    return codeAfter(greatestNumber(codes));
}

std::optional<QString> NormaliseHours(const QString& text)
{
    const QString t = text.trimmed();
    // An empty entry is accepted and stored as empty text; only nullopt means a refusal.
    if (t.isEmpty())
        return QString();
    // The forms do not overlap. "8" gives "08:00", "8:30" and "0830" give "08:30", and "08:30:15"
    // keeps its seconds.
    static const QRegularExpression forms[] = {
        QRegularExpression(QStringLiteral("^(\\d{1,2})$")),
        QRegularExpression(QStringLiteral("^(\\d):(\\d\\d)$")),
        QRegularExpression(QStringLiteral("^(\\d\\d)(\\d\\d)$")),
        QRegularExpression(QStringLiteral("^(\\d\\d):(\\d\\d)$")),
        QRegularExpression(QStringLiteral("^(\\d\\d):(\\d\\d):(\\d\\d)$")),
    };
    for (const QRegularExpression& re : forms) {
        const auto m = re.match(t);
        if (!m.hasMatch())
            continue;
        const int h = m.captured(1).toInt();
        // The one-group form has lastCapturedIndex 1, so its minutes are 0.
        const int min = m.lastCapturedIndex() >= 2 ? m.captured(2).toInt() : 0;
        const bool withSeconds = m.lastCapturedIndex() == 3;
        const int sec = withSeconds ? m.captured(3).toInt() : 0;
        // "24" or "7:60" is refused, not wrapped.
        if (h > 23 || min > 59 || sec > 59)
            return std::nullopt;
        QString out = QStringLiteral("%1:%2").arg(h, 2, 10, QLatin1Char('0')).arg(min, 2, 10, QLatin1Char('0'));
        if (withSeconds)
            out += QStringLiteral(":%1").arg(sec, 2, 10, QLatin1Char('0'));
        return out;
    }
    return std::nullopt;
}

QString payTypeCode(int index, const QString& text)
{
    // A valid index decides before the text does, so index 0 gives "1" whatever the text. The text
    // matters only for other indexes such as -1, and anything unknown gives empty.
    if (index == 0 || text == QStringLiteral("รายเดือน"))
        return QStringLiteral("1");
    if (index == 1 || text == QStringLiteral("รายวัน"))
        return QStringLiteral("2");
    if (index == 2 || text == QStringLiteral("รายกะ"))
        return QStringLiteral("3");
    return QString();
}

std::optional<QString> amountText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QStringLiteral("0");
    bool ok = false;
    const double v = t.toDouble(&ok);
    // Text that is not a number, and infinities or NaN, are refused.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    // Up to 15 significant digits, so "1500.50" becomes "1500.5" and "1e3" becomes "1000".
    return QString::number(v, 'g', 15);
}

QString workStatusText(WorkStatus status, const QDate& leaving)
{
    switch (status) {
    case WorkStatus::Normal:
        return QStringLiteral("1");
    case WorkStatus::Suspended:
        return QStringLiteral("2");
    case WorkStatus::Resigned:
        // The resigned status is "3-" and the leaving date as day/month/year; an invalid date
        // leaves only "3-".
        return QStringLiteral("3-") + leaving.toString(QStringLiteral("dd/MM/yyyy"));
    case WorkStatus::None:
        break;
    }
    return QString();
}

std::pair<WorkStatus, QString> readWorkStatus(const QString& text)
{
    if (text == QLatin1String("1"))
        return {WorkStatus::Normal, {}};
    if (text == QLatin1String("2"))
        return {WorkStatus::Suspended, {}};
    // Anything after "3-" is returned as it stands, not parsed. "3" with no dash, and every other
    // text, give None.
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    if (dash >= 0 && text.left(dash) == QLatin1String("3"))
        return {WorkStatus::Resigned, text.mid(dash + 1)};
    return {WorkStatus::None, {}};
}

namespace {

// The columns an employee's save writes that a database made before them lacks.
const QStringList kBankColumn{QStringLiteral("NumBank")};
const QStringList kHoursColumn{QStringLiteral("ValueTime")};

}  // namespace

std::optional<EmployeeForm> loadEmployee(db::Connection& conn, const QString& code)
{
    // A database made before the bank account and hours columns shows them empty.
    const bool bankStored = db::missingColumns(conn, QStringLiteral("Employee"), kBankColumn).isEmpty();
    const bool hoursStored = db::missingColumns(conn, QStringLiteral("Salary"), kHoursColumn).isEmpty();
    QVariantList employeeOf;
    // The LEFT JOIN still loads an employee whose PosID matches no position, with empty department
    // and position names.
    const auto rows = conn.rows(
        QStringLiteral("SELECT e.HumanID, e.InidialTH, e.Name, e.InidialEN, e.NameEN, e.Address, e.Country, e.Post, "
                       "e.Tel, e.NumPeople, e.BirthDay, e.Blood, e.WorkStatus, e.WorkStart, e.UseKeys, %1, "
                       "e.PosID, p.DepartmentName, p.PositionName "
                       "FROM Employee e LEFT JOIN nPosition p ON p.PosID = e.PosID WHERE %2")
            .arg(bankStored ? QStringLiteral("e.NumBank") : QStringLiteral("NULL"),
                 conn.sameAsStored(QStringLiteral("e.HumanID"), code, employeeOf)),
        employeeOf);
    if (rows.empty())
        return std::nullopt;
    const db::Row& r = rows.front();
    EmployeeForm f;
    // Each index follows the SELECT list's order; a column added to the query shifts the later
    // indexes.
    f.code = r[0].toString();
    f.titleTh = r[1].toString();
    f.name = r[2].toString();
    f.titleEn = r[3].toString();
    f.nameEn = r[4].toString();
    f.address = r[5].toString();
    f.province = r[6].toString();
    f.post = r[7].toString();
    f.tel = r[8].toString();
    f.idCard = r[9].toString();
    f.birthDay = r[10].toString();
    f.blood = r[11].toString();
    f.workStatus = r[12].toString();
    f.workStart = r[13].toString();
    // Only a stored 1 counts as using keys; 0, NULL or other values read as false.
    f.useKeys = r[14].toInt() == 1;
    f.bank = r[15].toString();
    f.posId = r[16].toString();
    f.department = r[17].toString();
    f.position = r[18].toString();
    // The employee's own rows, by its code as stored (another code a table's collation
    // takes as equal has rows of its own).
    QVariantList payOf;
    const auto pay = conn.rows(QStringLiteral("SELECT Salary, Type_Work, %1 FROM Salary")
                                       .arg(hoursStored ? QStringLiteral("ValueTime") : QStringLiteral("NULL")) +
                                   ofCode(conn, code, payOf),
                               payOf);
    // With no Salary row, hasSalary stays false, and saveEmployee then checks and writes amount
    // and hours as new entries.
    if (!pay.empty()) {
        f.hasSalary = true;
        f.amount = pay.front()[0].toString();
        f.payType = pay.front()[1].toString();
        f.hours = pay.front()[2].toString();
    }
    QVariantList relaxOf;
    const auto relax = conn.rows(QStringLiteral("SELECT dRelax FROM DateRelax") + ofCode(conn, code, relaxOf), relaxOf);
    if (!relax.empty())
        f.vacationDays = relax.front()[0].toString();
    return f;
}

std::optional<QByteArray> loadPhoto(db::Connection& conn, const QString& code)
{
    QVariantList params;
    const auto rows =
        conn.rows(QStringLiteral("SELECT USR_Image, Image_Size FROM tbl_Userimage") + ofCode(conn, code, params), params);
    if (rows.empty())
        return std::nullopt;
    const QByteArray bytes = rows.front()[0].toByteArray();
    // The blob must have exactly the stored Image_Size. An empty blob or a size mismatch reads as
    // no photo.
    if (bytes.isEmpty() || bytes.size() != rows.front()[1].toLongLong())
        return std::nullopt;
    return bytes;
}

PhotoChoice preparePhoto(const QString& path)
{
    PhotoChoice choice;
    const QString notPicture = QStringLiteral("ไฟล์ที่เลือกไม่ใช่รูปภาพ กรุณาเลือกรูปภาพใหม่");
    // A file this program holds open (its database) is never a photo: reading it would
    // release the database's locks.
    QFile file(path);
    if (platform::isOpenInThisProcess(path)) {
        choice.refusal = notPicture;
        return choice;
    }
    // The size comes from the file system, so an oversized file is refused before any of it is
    // read.
    const qint64 size = QFileInfo(file).size();
    if (size > kMaxPhotoBytes) {
        choice.refusal = QStringLiteral("ไฟล์รูปภาพมีขนาด %1 MB เกิน 5 MB กรุณาเลือกรูปภาพใหม่")
                             .arg(double(size) / (1024 * 1024), 0, 'f', 1);
        return choice;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        choice.refusal = QStringLiteral("เปิดไฟล์รูปภาพไม่ได้: %1").arg(file.errorString());
        return choice;
    }
    const QByteArray bytes = file.readAll();
    QBuffer buffer;
    buffer.setData(bytes);
    // The format is taken from the bytes, not the file name, and size() reads only the header.
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QSize pixels = reader.size();
    if (bytes.isEmpty() || !reader.canRead() || !pixels.isValid() || pixels.isEmpty()) {
        choice.refusal = notPicture;
        return choice;
    }
    // The product is taken in 64 bits: 50000 by 50000 is 2.5 billion, which would overflow an int.
    if (qint64(pixels.width()) * pixels.height() > kMaxPhotoPixels) {
        choice.refusal = QStringLiteral("รูปภาพมีขนาด %1 x %2 จุด เกิน 100 ล้านจุด กรุณาเลือกรูปภาพใหม่")
                             .arg(pixels.width())
                             .arg(pixels.height());
        return choice;
    }
    QImage picture;
    // A picture that decodes is stored byte for byte as chosen, not re-encoded.
    if (picture.loadFromData(bytes)) {
        choice.bytes = bytes;  // shown as it is wherever photos are shown
        return choice;
    }
    // Too many pixels for the programs that show photos: decode it scaled, with room for
    // the whole picture, and store the smaller picture.
    QBuffer again;
    again.setData(bytes);
    QImageReader scaled(&again);
    scaled.setDecideFormatFromContent(true);
    // Only a picture with a side over kStoredPhotoSide is scaled. One twice as wide as it is high
    // becomes kStoredPhotoSide wide and half that high.
    if (pixels.width() > kStoredPhotoSide || pixels.height() > kStoredPhotoSide)
        scaled.setScaledSize(pixels.scaled(kStoredPhotoSide, kStoredPhotoSide, Qt::KeepAspectRatio));
    // The memory limit is the whole program's: raised for this one read only.
    const int limit = QImageReader::allocationLimit();
    // The limit is in MB: four bytes a pixel for the full picture, plus 16. For 10000 by 8000
    // pixels that is 305 + 16 = 321.
    QImageReader::setAllocationLimit(int(qint64(pixels.width()) * pixels.height() * 4 / (1024 * 1024)) + 16);
    const QImage small = scaled.read();
    // The old limit comes back right after the read, before any return.
    QImageReader::setAllocationLimit(limit);
    QByteArray stored;
    QBuffer out(&stored);
    // The smaller picture is saved as JPEG at quality 90 and decoded once more, so the stored
    // bytes are known to load.
    if (small.isNull() || !out.open(QIODevice::WriteOnly) || !small.save(&out, "JPG", 90) ||
        !picture.loadFromData(stored)) {
        choice.refusal = QStringLiteral("อ่านรูปภาพไม่ได้ ไฟล์รูปภาพอาจเสียหาย กรุณาเลือกรูปภาพใหม่");
        return choice;
    }
    choice.bytes = stored;
    return choice;
}

namespace {

SaveResult refused(SaveOutcome outcome, const QString& title, const QString& text)
{
    SaveResult r;
    r.outcome = outcome;
    r.title = title;
    r.text = text;
    return r;
}

// The refusal of the first text of `form` longer than its column holds, among those the
// form changed from `loaded` (all of them when there is none).
std::optional<QString> tooLongText(const EmployeeForm& form, const std::optional<EmployeeForm>& loaded)
{
    const struct {
        const char* field;  // as the form captions it
        const char* table;
        const char* column;
        QString EmployeeForm::*text;
    } texts[] = {
        {"รหัสพนักงาน", "Employee", "HumanID", &EmployeeForm::code},
        {"คำนำหน้า", "Employee", "InidialTH", &EmployeeForm::titleTh},
        {"ชื่อ-สกุล", "Employee", "Name", &EmployeeForm::name},
        {"Title", "Employee", "InidialEN", &EmployeeForm::titleEn},
        {"Name", "Employee", "NameEN", &EmployeeForm::nameEn},
        {"ที่อยู่", "Employee", "Address", &EmployeeForm::address},
        {"จังหวัด", "Employee", "Country", &EmployeeForm::province},
        {"รหัสไปรษณีย์", "Employee", "Post", &EmployeeForm::post},
        {"โทรศัพท์", "Employee", "Tel", &EmployeeForm::tel},
        {"เลขบัตรประชาชน", "Employee", "NumPeople", &EmployeeForm::idCard},
        {"วันเกิด", "Employee", "BirthDay", &EmployeeForm::birthDay},
        {"กรุ๊ปเลือด", "Employee", "Blood", &EmployeeForm::blood},
        {"วันเริ่มงาน", "Employee", "WorkStart", &EmployeeForm::workStart},
        {"วันลาพักร้อน", "DateRelax", "dRelax", &EmployeeForm::vacationDays},
    };
    for (const auto& t : texts) {
        const QString& text = form.*t.text;
        // An unchanged field is skipped, so a stored value already too long does not block saving
        // other fields.
        if (loaded && text == (*loaded).*t.text)
            continue;
        // The captions are UTF-8 text; the first field in the array's order that fails gives the
        // refusal.
        if (auto refusal = db::tooLongFor(QString::fromUtf8(t.field), QLatin1String(t.table), QLatin1String(t.column), text))
            return refusal;
    }
    return std::nullopt;
}

}  // namespace

SaveResult saveEmployee(db::Connection& conn, FingerSession& session, const SaveRequest& request, const QDateTime& now)
{
    const EmployeeForm& f = request.form;
    // A read-only session is refused before anything is checked or written.
    if (!session.readWrite())
        return refused(SaveOutcome::ReadOnly, kErrorTitle, kReadOnlyText);
    const QString code = f.code.trimmed();
    // A name is required only for a new employee; an edit may save an empty name.
    if (code.isEmpty() || (request.isNew && f.name.trimmed().isEmpty()))
        return refused(SaveOutcome::MissingCodeOrName, kErrorTitle, QStringLiteral("ไม่ได้กำหนดชื่อหรือรหัสพนักงาน"));
    // The employee as the form loaded it: a field still shown so is none the user gave, and
    // keeps what is stored, in the form it is stored in (NULL, a blob another program left, a
    // word in a number column); it is neither checked nor written.
    const std::optional<EmployeeForm> was = request.isNew ? std::nullopt : request.loaded;
    const bool hadSalary = was && was->hasSalary;
    const bool hoursAsLoaded = hadSalary && f.hours == was->hours;
    const bool amountAsLoaded = hadSalary && f.amount == was->amount;
    // Unchanged hours skip NormaliseHours, so stored text in another form is neither refused nor
    // rewritten.
    const std::optional<QString> hours = hoursAsLoaded ? std::optional(f.hours) : NormaliseHours(f.hours);
    if (!hours)
        return refused(SaveOutcome::BadHours, QStringLiteral("Error Formatting"),
                       QStringLiteral("กรุณากำหนดรูปแบบข้อมูลช่วงเวลาทำงาน  (HH:mm) ตัวอย่าง 08:00 ใหม่อีกครั้ง"));
    EmployeeForm written = f;
    // The trimmed code is what is checked, compared and written.
    written.code = code;
    if (const std::optional<QString> text = tooLongText(written, request.isNew ? std::nullopt : request.loaded))
        return refused(SaveOutcome::TooLong, QStringLiteral("แจ้งเตือน"), *text);
    const std::optional<QString> amount = amountAsLoaded ? std::optional(f.amount) : amountText(f.amount);
    if (!amount)
        return refused(SaveOutcome::BadAmount, kErrorTitle, QStringLiteral("จำนวนเงินต้องเป็นตัวเลข"));
    if (request.photo) {
        QImage picture;
        // Any photo bytes given are checked again here: bytes over kMaxPhotoBytes, or bytes that
        // do not decode, refuse the save.
        if (request.photo->size() > kMaxPhotoBytes || !picture.loadFromData(*request.photo))
            return refused(SaveOutcome::BadPhoto, kErrorTitle,
                           QStringLiteral("ไฟล์รูปภาพไม่ถูกต้องหรือมีขนาดเกิน 5 MB กรุณาเลือกรูปภาพใหม่"));
    }

    // The save never changes a table (that would wait for every transaction on it).
    if (const QStringList missing = db::missingColumns(conn, QStringLiteral("Employee"), kBankColumn) +
                                    db::missingColumns(conn, QStringLiteral("Salary"), kHoursColumn);
        !missing.isEmpty())
        return refused(SaveOutcome::MissingColumns, kErrorTitle, db::missingSchemaText(missing));

    // For a new employee, oldCode equals code, so the rename steps below are skipped.
    const QString oldCode = request.isNew ? code : request.loadedCode;
    const SaveResult result = db::runLockedSave(conn, [&](db::LockedSave& save) -> SaveResult {
        // Every code, locked until the save ends: the employee it changes, and the codes a
        // new code must not repeat (a new employee waits for another's save of the same code).
        const std::vector<db::Row> codes = save.lockedRows(QStringLiteral("SELECT HumanID FROM Employee"));
        // The record is reloaded and compared with the loaded form. The stored photo is compared
        // only when a new photo replaces it.
        if (!request.isNew && request.loaded &&
            (loadEmployee(conn, request.loadedCode) != request.loaded ||
             (request.photo && loadPhoto(conn, request.loadedCode) != request.loadedPhoto)))
            return refused(SaveOutcome::ChangedSinceLoad, kErrorTitle,
                           QStringLiteral("ข้อมูลพนักงานรหัส %1 ในฐานข้อมูลถูกเปลี่ยนแปลงหรือลบไปหลังจากเปิดขึ้นมาแสดง "
                                          "(เช่น ย้ายแผนกตำแหน่งหรือบันทึกจากหน้าต่างอื่น) จึงไม่ได้บันทึกข้อมูลใด ๆ "
                                          "กรุณาเลือกพนักงานจากรายชื่ออีกครั้ง")
                               .arg(request.loadedCode));
        QString posId;
        // An unchanged department and position keep the loaded PosID, even if those names now
        // match several positions or none.
        if (!request.isNew && request.loaded && f.department == request.loaded->department &&
            f.position == request.loaded->position) {
            posId = request.loaded->posId;  // the position it had: not looked up again by its names
        } else {
            // Locked, so that the position is not deleted before the employee is in it.
            // The names as stored: a table's collation may take "Sales" and "sales" for one.
            QVariantList named;
            // Each sameAsStored call appends its values to `named` in order, position first, which
            // matches the %1 and %2 order of the query.
            const QString position = conn.sameAsStored(QStringLiteral("PositionName"), f.position, named);
            const QString department = conn.sameAsStored(QStringLiteral("DepartmentName"), f.department, named);
            const QString byName = QStringLiteral("SELECT PosID FROM nPosition WHERE %1 AND %2").arg(position, department);
            const auto pos = save.lockedRows(byName, named);
            if (pos.empty())
                return refused(SaveOutcome::PositionNotFound, kErrorTitle,
                               QStringLiteral("ไม่พบตำแหน่งงานที่เลือกในแผนกนี้"));
            // If several positions match, the first row returned is used.
            posId = pos.front()[0].toString();
        }

        for (const db::Row& r : codes) {
            const QString other = r[0].toString();
            // An edit skips its own row by the loaded code, so keeping one's own code is not a
            // duplicate.
            if (!request.isNew && other == request.loadedCode)
                continue;
            // An exact match, or the same number such as "7" beside "007", refuses the code.
            if (other == code || sameNumber(other, code))
                return refused(SaveOutcome::DuplicateCode, kErrorTitle, QStringLiteral("รหัสพนักงานซ้ำกับข้อมูลเดิม"));
        }
        // A name is taken only by the same text as stored: a table's collation may take
        // names that differ in case, trailing spaces or tone marks for one.
        QVariantList nameOf;
        // Names are checked for new employees only; renaming an existing employee to a taken name
        // is not refused here.
        if (request.isNew
            && conn.scalar(QStringLiteral("SELECT COUNT(*) FROM Employee WHERE ") +
                               conn.sameAsStored(QStringLiteral("Name"), f.name, nameOf),
                           nameOf)
                       .toLongLong() > 0)
            return refused(SaveOutcome::DuplicateName, QStringLiteral("ขอบเขตข้อมูลซ้ำ"),
                           QStringLiteral("ชื่อพนักงานนี้มีอยู่แล้วในฐานข้อมูลกรุณากำหนดใหม่อีกครั้ง"));

        // values, columns and asLoaded are paired by index and must keep one order.
        const QVariantList values = {code,       f.titleTh,  f.name,     posId,   request.photo ? QStringLiteral("0") : QString(),
                                     QStringLiteral("0"), QStringLiteral("1"), f.titleEn, f.nameEn,  f.address,
                                     f.province, f.post,     f.tel,      f.idCard, f.birthDay,
                                     f.blood,    f.workStatus, f.workStart, f.useKeys ? 1 : 0, f.bank};
        static const QStringList columns = {
            QStringLiteral("HumanID"),   QStringLiteral("InidialTH"),  QStringLiteral("Name"),      QStringLiteral("PosID"),
            QStringLiteral("PathPicture"), QStringLiteral("StampID"),  QStringLiteral("TypeWorkID"), QStringLiteral("InidialEN"),
            QStringLiteral("NameEN"),    QStringLiteral("Address"),    QStringLiteral("Country"),   QStringLiteral("Post"),
            QStringLiteral("Tel"),       QStringLiteral("NumPeople"),  QStringLiteral("BirthDay"),  QStringLiteral("Blood"),
            QStringLiteral("WorkStatus"), QStringLiteral("WorkStart"), QStringLiteral("UseKeys"),   QStringLiteral("NumBank")};
        if (request.isNew) {
            QStringList marks;
            for (qsizetype i = 0; i < columns.size(); ++i)
                marks << QStringLiteral("?");
            conn.exec(QStringLiteral("INSERT INTO Employee (%1) VALUES (%2)")
                          .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                      values);
        } else {
            // A field the form shows as loaded keeps what is stored.
            const bool asLoaded[] = {false, was && f.titleTh == was->titleTh, was && f.name == was->name,
                                     was && posId == was->posId, false, false, false,
                                     was && f.titleEn == was->titleEn, was && f.nameEn == was->nameEn,
                                     was && f.address == was->address, was && f.province == was->province,
                                     was && f.post == was->post, was && f.tel == was->tel, was && f.idCard == was->idCard,
                                     was && f.birthDay == was->birthDay, was && f.blood == was->blood,
                                     was && f.workStatus == was->workStatus, was && f.workStart == was->workStart,
                                     was && f.useKeys == was->useKeys, was && f.bank == was->bank};
            static_assert(std::size(asLoaded) == 20);
            QStringList set;
            QVariantList params;
            // HumanID is always in the list, so the SET clause is never empty.
            for (qsizetype i = 0; i < columns.size(); ++i)
                if (!asLoaded[i]) {
                    set << columns[i] + QStringLiteral(" = ?");
                    params << values[i];
                }
            // The row is found by the old code, and ofCode appends its values after the SET
            // values, matching the order of the question marks.
            conn.exec(QStringLiteral("UPDATE Employee SET ") + set.join(QStringLiteral(", ")) + ofCode(conn, oldCode, params),
                      params);
            // The child rows follow a changed code here; the lookups below use the new code.
            if (oldCode != code)
                for (const char* table : {"Salary", "DateRelax", "tbl_Userimage", "DataFinger2"}) {
                    QVariantList renamed{code};
                    conn.exec(QStringLiteral("UPDATE %1 SET HumanID = ?").arg(QLatin1String(table)) +
                                  ofCode(conn, oldCode, renamed),
                              renamed);
                }
        }
        // The employee's own rows of each table, by its code as stored.
        const auto countOf = [&](const char* table) {
            QVariantList params;
            return conn.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)) + ofCode(conn, code, params),
                               params)
                .toLongLong();
        };
        // params is taken by value, so ofCode appends to the caller's copy.
        const auto updateOf = [&](const QString& update, QVariantList params) {
            conn.exec(update + ofCode(conn, code, params), params);
        };
        // Of the rows the employee has, only what the form changed is written.
        const auto changedOf = [&](const std::vector<std::pair<const char*, bool>>& named, const QVariantList& given) {
            QStringList set;
            QVariantList params;
            // named and given are parallel: each column that is not unchanged gets its value at
            // the same index.
            for (size_t i = 0; i < named.size(); ++i)
                if (!named[i].second) {
                    set << QLatin1String(named[i].first) + QStringLiteral(" = ?");
                    params << given[qsizetype(i)];
                }
            return std::pair{set.join(QStringLiteral(", ")), params};
        };
        // An existing Salary row gets only its changed columns, and none if nothing changed. A row
        // that appeared after the load has hadSalary false, so all its columns are written.
        if (countOf("Salary") > 0) {
            const auto [set, params] = changedOf({{"Salary", amountAsLoaded},
                                                  {"Type_Work", hadSalary && f.payType == was->payType},
                                                  {"ValueTime", hoursAsLoaded}},
                                                 {*amount, f.payType, *hours});
            if (!set.isEmpty())
                updateOf(QStringLiteral("UPDATE Salary SET ") + set, params);
        } else
            conn.exec(QStringLiteral("INSERT INTO Salary (HumanID, Salary, Type_Work, ValueTime) VALUES (?, ?, ?, ?)"),
                      {code, *amount, f.payType, *hours});
        if (request.photo) {
            // Every photo row of the code is deleted, and one row goes in with the byte length
            // that loadPhoto checks.
            updateOf(QStringLiteral("DELETE FROM tbl_Userimage"), {});
            conn.exec(QStringLiteral("INSERT INTO tbl_Userimage (HumanID, USR_Image, Image_Size) VALUES (?, ?, ?)"),
                      {code, *request.photo, qint64(request.photo->size())});
        }
        if (countOf("DateRelax") > 0) {
            // A new employee, or a changed number of vacation days, writes dRelax.
            if (!was || f.vacationDays != was->vacationDays)
                updateOf(QStringLiteral("UPDATE DateRelax SET dRelax = ?"), {f.vacationDays});
        } else
            conn.exec(QStringLiteral("INSERT INTO DateRelax (HumanID, dRelax) VALUES (?, ?)"), {code, f.vacationDays});
        SaveResult saved;
        saved.hours = *hours;
        // The finger templates and the update stamp are written before the commit, so they land
        // together with the employee.
        saved.fingersWritten = storeFingerTemplates(conn, code, session.filedFingers(request.fingerNames));
        StampFingerUpdate(conn, now);
        save.commit();
        return saved;
    });
    if (result.outcome != SaveOutcome::Saved)
        return result;

    // The session store is renamed only after a successful commit, keeping its codes in step with
    // the database.
    if (oldCode != code)
        session.store().renameCode(oldCode, code);
    session.saved();
    return result;
}

bool deleteEmployee(db::Connection& conn, FingerSession& session, const QString& code)
{
    if (!session.readWrite())
        return false;
    {
        db::Transaction tx(conn);
        // All five tables lose the code's rows in one transaction, committed together.
        for (const char* table : {"Employee", "Salary", "DateRelax", "tbl_Userimage", "DataFinger2"}) {
            QVariantList params;
            conn.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)) + ofCode(conn, code, params), params);
        }
        tx.commit();
    }
    // The session's templates are blanked only after the deletes have committed.
    session.store().BlankEmployeeTemplates(code);
    session.employeeChanged();
    return true;
}

}  // namespace att::enrol
