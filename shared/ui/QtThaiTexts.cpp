/*
 * Gives the toolkit's own texts Thai wording and puts calendar widgets into the Thai locale. A
 * translator looks each request up in a fixed table. The table becomes a hash on the first lookup.
 * A text missing from it comes back empty, so the toolkit keeps its own wording.
 * installQtThaiTexts gives the translator to the application, which owns and uses it. thaiCalendar
 * sets the calendar's locale. For a nonzero year offset it also rewrites the year button, once at
 * once and again after each page change.
 */
#include "shared/ui/QtThaiTexts.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QHash>
#include <QToolButton>

#include <cstring>

namespace att::shared {

namespace {

// One row of the table: the toolkit's context and source text as plain literals, and the Thai text
// as a UTF-16 literal. All three point at literals that live as long as the program.
struct Text {
    const char* context;
    const char* source;
    const char16_t* thai;
};

// Keyed by the toolkit's context and source text; its disambiguations are not needed to
// tell these apart.
const Text kTexts[] = {
    // Buttons of message boxes and button boxes.
    {"QPlatformTheme", "OK", u"ตกลง"},
    {"QPlatformTheme", "Save", u"บันทึก"},
    {"QPlatformTheme", "Save All", u"บันทึกทั้งหมด"},
    {"QPlatformTheme", "Open", u"เปิด"},
    {"QPlatformTheme", "&Yes", u"ใช่"},
    {"QPlatformTheme", "Yes to &All", u"ใช่ทั้งหมด"},
    {"QPlatformTheme", "&No", u"ไม่ใช่"},
    {"QPlatformTheme", "N&o to All", u"ไม่ใช่ทั้งหมด"},
    {"QPlatformTheme", "Abort", u"ยกเลิกการทำงาน"},
    {"QPlatformTheme", "Retry", u"ลองอีกครั้ง"},
    {"QPlatformTheme", "Ignore", u"ข้าม"},
    {"QPlatformTheme", "Close", u"ปิด"},
    {"QPlatformTheme", "Cancel", u"ยกเลิก"},
    {"QPlatformTheme", "Discard", u"ไม่บันทึก"},
    {"QPlatformTheme", "Don't Save", u"ไม่บันทึก"},
    {"QPlatformTheme", "Help", u"วิธีใช้"},
    {"QPlatformTheme", "Apply", u"นำไปใช้"},
    {"QPlatformTheme", "Reset", u"ตั้งค่าใหม่"},
    {"QPlatformTheme", "Restore Defaults", u"คืนค่าเริ่มต้น"},
    {"QMessageBox", "Show Details...", u"แสดงรายละเอียด..."},
    {"QMessageBox", "Hide Details...", u"ซ่อนรายละเอียด..."},
    // The file dialog.
    {"QFileDialog", "Look in:", u"ค้นหาใน:"},
    {"QFileDialog", "File &name:", u"ชื่อไฟล์:"},
    {"QFileDialog", "Files of type:", u"ชนิดไฟล์:"},
    {"QFileDialog", "Directory:", u"โฟลเดอร์:"},
    {"QFileDialog", "&Open", u"เปิด"},
    {"QFileDialog", "&Save", u"บันทึก"},
    {"QFileDialog", "&Choose", u"เลือก"},
    {"QFileDialog", "Open", u"เปิด"},
    {"QFileDialog", "Save As", u"บันทึกเป็น"},
    {"QFileDialog", "Find Directory", u"เลือกโฟลเดอร์"},
    {"QFileDialog", "Back", u"ย้อนกลับ"},
    {"QFileDialog", "Forward", u"ไปข้างหน้า"},
    {"QFileDialog", "Parent Directory", u"โฟลเดอร์ระดับบน"},
    {"QFileDialog", "Create New Folder", u"สร้างโฟลเดอร์ใหม่"},
    {"QFileDialog", "List View", u"แสดงเป็นรายการ"},
    {"QFileDialog", "Detail View", u"แสดงรายละเอียด"},
    {"QFileDialog", "Go back", u"ย้อนกลับ"},
    {"QFileDialog", "Go forward", u"ไปข้างหน้า"},
    {"QFileDialog", "Go to the parent directory", u"ไปยังโฟลเดอร์ระดับบน"},
    {"QFileDialog", "Create a New Folder", u"สร้างโฟลเดอร์ใหม่"},
    {"QFileDialog", "Change to list view mode", u"แสดงเป็นรายการ"},
    {"QFileDialog", "Change to detail view mode", u"แสดงรายละเอียด"},
    {"QFileDialog", "Sidebar", u"แถบด้านข้าง"},
    {"QFileDialog", "List of places and bookmarks", u"รายการตำแหน่งและที่คั่นหน้า"},
    {"QFileDialog", "Files", u"ไฟล์"},
    {"QFileDialog", "All Files (*)", u"ทุกไฟล์ (*)"},
    {"QFileDialog", "Recent Places", u"ตำแหน่งล่าสุด"},
    {"QFileDialog", "&Rename", u"เปลี่ยนชื่อ"},
    {"QFileDialog", "&Delete", u"ลบ"},
    {"QFileDialog", "Show &hidden files", u"แสดงไฟล์ที่ซ่อนอยู่"},
    {"QFileDialog", "&New Folder", u"โฟลเดอร์ใหม่"},
    {"QFileDialog", "New Folder", u"โฟลเดอร์ใหม่"},
    {"QFileDialog", "%1 already exists.\nDo you want to replace it?", u"%1 มีอยู่แล้ว\nต้องการเขียนทับหรือไม่"},
    {"QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given.",
     u"%1\nไม่พบไฟล์\nกรุณาตรวจสอบชื่อไฟล์"},
    {"QFileDialog", "%1\nDirectory not found.\nPlease verify the correct directory name was given.",
     u"%1\nไม่พบโฟลเดอร์\nกรุณาตรวจสอบชื่อโฟลเดอร์"},
    {"QFileDialog", "Are you sure you want to delete '%1'?", u"ต้องการลบ '%1' ใช่หรือไม่"},
    {"QFileDialog", "Could not delete directory.", u"ลบโฟลเดอร์ไม่ได้"},
    {"QFileSystemModel", "Name", u"ชื่อ"},
    {"QFileSystemModel", "Size", u"ขนาด"},
    {"QFileSystemModel", "Type", u"ชนิด"},
    {"QFileSystemModel", "Date Modified", u"วันที่แก้ไข"},
    {"QFileSystemModel", "Computer", u"เครื่องนี้"},
    {"QFileSystemModel", "My Computer", u"เครื่องนี้"},
    {"QAbstractFileIconProvider", "Folder", u"โฟลเดอร์"},
    {"QAbstractFileIconProvider", "Drive", u"ไดรฟ์"},
    {"QAbstractFileIconProvider", "File", u"ไฟล์"},
};

// A function-local static, so the hash is built once, on the first lookup. C++ makes that first
// initialisation safe when several threads race to it. Every later call returns the same hash.
const QHash<QString, QString>& table()
{
    static const QHash<QString, QString> all = [] {
        // Key is the context, a zero character, then the source text. The separator keeps context
        // "AB" with source "C" apart from context "A" with source "BC". A pair that appeared twice
        // would keep its later row.
        QHash<QString, QString> h;
        for (const Text& t : kTexts)
            h.insert(QLatin1String(t.context) + QChar(0) + QString::fromUtf8(t.source), QString::fromUtf16(t.thai));
        return h;
    }();
    return all;
}

}  // namespace

// The disambiguation and the plural count are ignored, so every variant of one source text in one
// context gets the same Thai text.
QString QtThaiTranslator::translate(const char* context, const char* sourceText, const char*, int) const
{
    // A missing context or source gives an empty string, which the toolkit reads as "no
    // translation".
    if (!context || !sourceText)
        return {};
    // The key must be built exactly as table() builds it (context as Latin-1, source as UTF-8).
    // For example, ("QPlatformTheme", "Cancel") finds its row. "Cancel " with a trailing space
    // finds nothing and yields an empty string.
    return table().value(QLatin1String(context) + QChar(0) + QString::fromUtf8(sourceText));
}

void installQtThaiTexts(QCoreApplication& app)
{
    // Parented to the application, which deletes it. The toolkit searches translators from the
    // most recently installed, so this one answers before any installed earlier.
    auto* translator = new QtThaiTranslator(&app);
    app.installTranslator(translator);
}

// Relies on the toolkit's internal object name of the year button; without such a child nothing
// changes. Example: page year 2024 with offset 543 shows 2567. While the offset is nonzero, clicks
// pass through the button. Offset 0 makes it clickable again.
void showEraYear(QCalendarWidget* calendar, int yearOffset)
{
    if (auto* year = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"))) {
        year->setText(QString::number(calendar->yearShown() + yearOffset));
        year->setAttribute(Qt::WA_TransparentForMouseEvents, yearOffset != 0);
    }
}

void thaiCalendar(QCalendarWidget* calendar, int yearOffset)
{
    // Month and day names follow the widget's locale; with offset 0 the year button is left as the
    // widget writes it.
    calendar->setLocale(QLocale(QLocale::Thai, QLocale::Thailand));
    if (yearOffset == 0)
        return;
    // The widget writes the year anew when its page changes; the era follows after it.
    QObject::connect(calendar, &QCalendarWidget::currentPageChanged, calendar,
                     [calendar, yearOffset] { showEraYear(calendar, yearOffset); }, Qt::QueuedConnection);
    // Covers the page shown now, before any page change has fired. The connection has the calendar
    // as context, so it ends with the calendar.
    showEraYear(calendar, yearOffset);
}

}  // namespace att::shared
