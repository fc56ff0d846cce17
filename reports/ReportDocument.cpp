/*
 * Defines a fixed table of viewer layouts, turns a layout into a ReportDocument, and paints that
 * document onto any paged device. Each layout names a work table, its columns with width weights
 * and alignment, an optional ordering and a page orientation. loadReportDocument selects those
 * columns from the table and adds company, title and count lines that depend on the viewer.
 * geometryOf measures the header, row and footer heights and splits the width by weight. pagesFor
 * derives the page count, and paintPage draws one page. renderReport and pageCountOf share the
 * same geometry, so their page counts agree, and writeReportPdf keeps the PDF file only when at
 * least one page was drawn.
 */
#include "reports/ReportDocument.h"

#include "engine/DayKeys.h"
#include "platform/OutputFile.h"
#include "reports/ReportCatalogue.h"
#include "shared/lang/ThaiBreaks.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace att::reports {

namespace {

// Columns of a layout; the first `leftAligned` show their texts from the left.
std::vector<LayoutColumn> columns(std::initializer_list<std::tuple<const char*, const char16_t*, int>> list,
                                  std::initializer_list<const char*> leftAligned)
{
    // Left alignment is matched by field name, not by position. Columns not named in leftAligned
    // keep LayoutColumn's default alignment.
    std::vector<LayoutColumn> out;
    for (const auto& [field, header, weight] : list) {
        LayoutColumn c{QString::fromLatin1(field), QString::fromUtf16(header), weight};
        for (const char* l : leftAligned)
            if (c.field == QLatin1String(l))
                c.align = Qt::AlignLeft;
        out.push_back(c);
    }
    return out;
}

const std::vector<ViewerLayout>& layouts()
{
    // The table is built once, on the first call. Each entry gives the viewer, caption, work
    // table, ORDER BY text (empty for none), columns and orientation. Several viewers read the
    // same table with different fields; rptTimeIN_OUT, for example, feeds four of them.
    static const std::vector<ViewerLayout> all = [] {
        std::vector<ViewerLayout> l;
        // With no ORDER BY, the summary rows appear in whatever order the database returns them.
        l.push_back({QStringLiteral("rptSumReport"), QStringLiteral("รายงานสรุปผลการทำงาน"),
                     QStringLiteral("rptSumRecord"), QString(),
                     columns({{"rDep_Pos", u"แผนก/ตำแหน่ง", 9},    {"rName", u"ชื่อพนักงาน", 12},
                              {"rTotalDate", u"วันรวม", 4},       {"rHoliday", u"วันหยุด", 4},
                              {"rUsual", u"ปกติ", 4},             {"rLose", u"ขาด", 4},
                              {"rBisAll", u"ลางาน", 4},           {"rSick", u"ลาป่วย", 4},
                              {"rSummer", u"ลาพักร้อน", 5},        {"rBisMor", u"ลากิจช่วงเช้า", 5},
                              {"rBisAfter", u"ลากิจช่วงบ่าย", 5},   {"rLateIn", u"มาสายในเวลา", 5},
                              {"rLateOver", u"มาสายเกินเวลา", 5},  {"rLateOut", u"ออกก่อนเวลา", 5},
                              {"rDisAll", u"ปฎิบัติงาน", 5},        {"rDisMor", u"ปฎิบัติงานเช้า", 6},
                              {"rDisAfter", u"ปฎิบัติงานบ่าย", 6},  {"rSeminar", u"สัมมนา", 4},
                              {"rOverTime", u"ล่วงเวลา", 5},       {"rNoRec", u"ไม่ระบุ", 4}},
                             {"rDep_Pos", "rName"}),
                     QPageLayout::Landscape});
        // Weights are shares of the page width. Here they total 2 + 3 + 8 + 6 = 19, so rNo gets
        // 2/19 of the width and rHolidayName 8/19.
        l.push_back({QStringLiteral("rptHoliday"), QStringLiteral("รายงานวันหยุดประจำปี"), QStringLiteral("rptHoliday"),
                     QStringLiteral("rNo"),
                     columns({{"rNo", u"ลำดับที่", 2}, {"rHoliday", u"วันที่", 3}, {"rHolidayName", u"ประเภทวันหยุด", 8},
                              {"rComm", u"หมายเหตุ", 6}},
                             {"rHolidayName", "rComm"}),
                     QPageLayout::Portrait});
        l.push_back({QStringLiteral("rptEmployee"), QStringLiteral("รายงานแสดงข้อมูลพนักงาน"), QStringLiteral("rptEmp"),
                     QString(),
                     columns({{"rHumanID", u"รหัสพนักงาน", 3}, {"rName", u"ชื่อพนักงาน", 6}, {"rPos", u"ตำแหน่ง", 5},
                              {"rDep", u"แผนก", 5}, {"rComm", u"หมายเหตุ", 5}},
                             {"rHumanID", "rName", "rPos", "rDep", "rComm"}),
                     QPageLayout::Portrait});
        l.push_back({QStringLiteral("rptTimeIN_OUT"), QStringLiteral("รายงานแสดงเวลาเข้าออก"),
                     QStringLiteral("rptTimeIN_OUT"), QStringLiteral("rID"),
                     columns({{"rEmpName", u"ชื่อพนักงาน", 7}, {"rDate", u"วันที่", 4}, {"rIN_OUT", u"เวลาเข้า/ออก", 4},
                              {"rProcess", u"สถานะ", 3}, {"rComm", u"หมายเหตุ", 6}},
                             {"rEmpName", "rComm"}),
                     QPageLayout::Portrait});
        l.push_back({QStringLiteral("rptProcessTimeIN_OUT"), QStringLiteral("รายงานสรุปผลเวลาเข้าออก"),
                     QStringLiteral("rptSumTimeIN_OUT"), QStringLiteral("rID"),
                     columns({{"Name", u"ชื่อพนักงาน", 8}, {"sDate", u"วันที่", 4}, {"sTimeIN1", u"เวลาเข้า1", 3},
                              {"sTimeOUT1", u"เวลาออก1", 3}, {"sTimeIN2", u"เวลาเข้า2", 3}, {"sTimeOUT2", u"เวลาออก2", 3},
                              {"sTimeIN3", u"เวลาเข้า3", 3}, {"sTimeOUT3", u"เวลาออก3", 3}, {"Comment", u"หมายเหตุ", 6}},
                             {"Name", "Comment"}),
                     QPageLayout::Landscape});
        // rptDaily reads the same table and fields as rptTimeIN_OUT but drops rProcess. Its title
        // lines are set in loadReportDocument.
        l.push_back({QStringLiteral("rptDaily"), QStringLiteral("รายงานประจำวัน"), QStringLiteral("rptTimeIN_OUT"),
                     QStringLiteral("rID"),
                     columns({{"rEmpName", u"ชื่อพนักงาน", 7}, {"rDate", u"วันที่", 4}, {"rIN_OUT", u"เวลาเข้า", 4},
                              {"rComm", u"หมายเหตุ", 6}},
                             {"rEmpName", "rComm"}),
                     QPageLayout::Portrait});
        l.push_back({QStringLiteral("rptSumINOUT_NEW"), QStringLiteral("รายงานสรุปผลเวลาเข้าออก2"),
                     QStringLiteral("rptSumTimeIN_OUT"), QStringLiteral("rID"),
                     columns({{"Name", u"ชื่อพนักงาน", 8}, {"sDate", u"วันที่", 4}, {"sTimeIN1", u"เวลาเข้า1", 3},
                              {"sTimeOUT1", u"เวลาออก1", 3}, {"Comment", u"หมายเหตุ", 6}},
                             {"Name", "Comment"}),
                     QPageLayout::Portrait});
        l.push_back({QStringLiteral("rptLateIn_Out"), QStringLiteral("รายงานแสดงเวลาเข้าเวลาออก"),
                     QStringLiteral("rptLateIN_OUT"), QStringLiteral("rID"),
                     columns({{"Late_Emp", u"ชื่อพนักงาน", 8}, {"Late_Date", u"วันที่", 4}, {"Late_IN", u"มาสายในเวลา", 4},
                              {"Late_Over", u"มาสายเกินเวลา", 4}, {"Late_OUT", u"ออกก่อนเวลา", 4},
                              {"Late_Comm", u"หมายเหตุ", 8}},
                             {"Late_Emp", "Late_Comm"}),
                     QPageLayout::Portrait});
        l.push_back({QStringLiteral("rptOT"), QStringLiteral("รายงานสรุปการทำงานล่วงเวลา"), QStringLiteral("rptTimeIN_OUT"),
                     QStringLiteral("rID"),
                     columns({{"rComm", u"แผนก/ตำแหน่ง", 6}, {"rEmpName", u"ชื่อ-นามสกุล", 7}, {"rDate", u"วัน/เดือน/ปี", 4},
                              {"rIN_OUT", u"จำนวนชั่วโมง", 4}, {"rProcess", u"รวมสะสม", 4}},
                             {"rComm", "rEmpName"}),
                     QPageLayout::Portrait});
        // The last column, rComm, is the remark column that lateAbsenceCounts scans for this
        // viewer, so it must stay last.
        l.push_back({QStringLiteral("rptLoseLate"), QStringLiteral("รายงานการมาสายและขาดงานประจำวัน"),
                     QStringLiteral("rptTimeIN_OUT1"), QStringLiteral("rID"),
                     columns({{"rEmpName", u"ชื่อพนักงาน", 8}, {"rDate", u"วันที่", 4}, {"rIN_OUT", u"เวลาเข้า/ออก", 4},
                              {"rComm", u"หมายเหตุ", 5}},
                             {"rEmpName", "rComm"}),
                     QPageLayout::Portrait});
        l.push_back({QStringLiteral("rptLateTimeMin"), QStringLiteral("รายงานสรุปมาสายเป็นนาที"),
                     QStringLiteral("rptTimeIN_OUT"), QStringLiteral("rID"),
                     columns({{"HumanID", u"รหัสพนักงาน", 4}, {"rEmpName", u"ชื่อพนักงาน", 8}, {"rDate", u"วันที่", 4},
                              {"rLate1", u"สายเข้า1(นาที)", 3}, {"rLate2", u"สายเข้า2(นาที)", 3},
                              {"rLate3", u"สายเข้า3(นาที)", 3}, {"rSumLate", u"สรุปสาย(นาที)", 3}},
                             {"HumanID", "rEmpName"}),
                     QPageLayout::Portrait});
        l.push_back({QStringLiteral("rptSumWorkHoliday"), QStringLiteral("รายงานสรุปการทำงานในวันหยุด"),
                     QStringLiteral("rptSumRecord"), QStringLiteral("rID"),
                     columns({{"rDep_Pos", u"แผนก/ตำแหน่ง", 7}, {"rName", u"ชื่อ-นามสกุล", 8},
                              {"rHoliday", u"วันหยุดรวม", 3}, {"rUsual", u"มาทำงาน", 3}, {"rLateIn", u"มาสายในเวลา", 3},
                              {"rLateOver", u"มาสายนอกเวลา", 3}, {"rLateOut", u"ออกก่อนเวลา", 3}},
                             {"rDep_Pos", "rName"}),
                     QPageLayout::Portrait});
        // This is the special report's viewer. loadReportDocument gives it no company header, and
        // it has no ordering.
        l.push_back({QStringLiteral("rptRewTime_IN_OUT"), QStringLiteral("แสดงเวลาเข้าออก"),
                     QStringLiteral("rptRewTimeIN_OUT"), QString(),
                     columns({{"Name", u"ชื่อพนักงาน", 8}, {"tDate", u"วัน", 2}, {"sDate", u"วันที่", 4},
                              {"sTimeIN1", u"เวลาเข้า1", 3}, {"sTimeOUT1", u"เวลาออก1", 3}, {"sTimeIN2", u"เวลาเข้า2", 3},
                              {"sTimeOUT2", u"เวลาออก2", 3}, {"sTimeIN3", u"เวลาเข้า3", 3}, {"sTimeOUT3", u"เวลาออก3", 3}},
                             {"Name"}),
                     QPageLayout::Landscape});
        return l;
    }();
    return all;
}

QString dateText(const QDate& date, engine::Calendar calendar)
{
    // The date goes through its day key to the system's day-month-year form in the chosen
    // calendar. It becomes an empty text when that conversion gives no value.
    return engine::YmdToSystemDmy(engine::dayKeyOf(date), calendar).value_or(QString());
}

// The lines under the company: the report's name (unless a header text already begins
// with it), then the header texts.
QStringList titleLines(const ReportDocument& doc)
{
    // The caption is prepended only when captionTitle is set, the caption is not empty, and no
    // header line already starts with it. For example, the holiday title line starts with the
    // caption "รายงานวันหยุดประจำปี", so the caption is not printed twice.
    QStringList lines = doc.headerLines;
    const bool named = std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(doc.caption); });
    if (!named && doc.captionTitle && !doc.caption.isEmpty())
        lines.prepend(doc.caption);
    return lines;
}

// Sizes of one page, in device pixels.
struct Geometry {
    double dpi = 96;
    QRectF page;
    QFont nameFont, textFont, titleFont, headFont, cellFont, footFont;
    double headerHeight = 0;  // company, header lines and column headings
    double rowHeight = 0;
    double footerHeight = 0;
    int rowsPerPage = 1;
    std::vector<double> colX, colW;

    // Converts millimetres to device pixels. At the 300 dpi of the PDF writer, mm(3) = 3 × 300 /
    // 25.4, about 35.4 pixels.
    double mm(double v) const { return v * dpi / 25.4; }
};

QFont fontOf(double points, bool bold)
{
    QFont f(reportFontFamily());
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

double lineHeight(const QFont& f, QPaintDevice& device)
{
    return QFontMetricsF(f, &device).lineSpacing();
}

Geometry geometryOf(const ReportDocument& doc, QPagedPaintDevice& device)
{
    Geometry g;
    g.dpi = device.logicalDpiY();
    g.page = QRectF(0, 0, device.width(), device.height());
    g.nameFont = fontOf(14, true);
    g.textFont = fontOf(9, false);
    g.titleFont = fontOf(11, true);
    g.headFont = fontOf(7.5, true);
    g.cellFont = fontOf(7.5, false);
    g.footFont = fontOf(8, false);

    // This sum must follow the same steps as paintPage's header: the name line, one text line per
    // address line (newlines + 1), the title lines, a 3 mm gap, and a heading band of two lines
    // plus 2 mm. If the two differ, rows would overrun the footer or leave unused space.
    double h = 0;
    if (doc.company) {
        h += lineHeight(g.nameFont, device);
        h += lineHeight(g.textFont, device) * (doc.companyAddressLine.count(QLatin1Char('\n')) + 1);
    }
    h += lineHeight(g.titleFont, device) * titleLines(doc).size();
    h += g.mm(3);
    h += lineHeight(g.headFont, device) * 2 + g.mm(2);  // headings on up to two lines
    g.headerHeight = h;
    g.rowHeight = lineHeight(g.cellFont, device) * 1.35;
    g.footerHeight = lineHeight(g.footFont, device) + g.mm(2);
    // The rows that fit between header and footer, rounded down and never fewer than 1, so
    // pagesFor never divides by zero.
    g.rowsPerPage = std::max(1, int((g.page.height() - g.headerHeight - g.footerHeight) / g.rowHeight));

    int total = 0;
    // A weight of 0 or less counts as 1, so every column keeps some width and the total is at
    // least 1.
    for (const LayoutColumn& c : doc.columns)
        total += std::max(1, c.weight);
    double x = g.page.left();
    for (const LayoutColumn& c : doc.columns) {
        // Columns are laid side by side from the left edge. With weights 2, 3, 8 and 6 on width W,
        // they start at 0, 2W/19, 5W/19 and 13W/19.
        const double w = g.page.width() * std::max(1, c.weight) / std::max(1, total);
        g.colX.push_back(x);
        g.colW.push_back(w);
        x += w;
    }
    return g;
}

int pagesFor(const ReportDocument& doc, const Geometry& g)
{
    const int rows = int(doc.rows.size());
    // Ceiling division, with at least one page, so an empty document still prints its header. For
    // example, 45 rows at 20 per page give (45 + 19) / 20 = 3 pages.
    return std::max(1, (rows + g.rowsPerPage - 1) / g.rowsPerPage);
}

// A column heading inside its cell: broken into at most two lines at word boundaries,
// in a smaller size when it still does not fit, and never painted beyond the cell.
void drawHeading(QPainter& p, const QRectF& cell, const QString& text, const QFont& font)
{
    const shared::FittedText fitted = shared::fitText(text, font, cell.width(), 2, p.device());
    // The clip and font are set between save and restore, so neither carries over to the next cell
    // or the rows.
    p.save();
    p.setClipRect(cell);
    p.setFont(fitted.font);
    const double h = QFontMetricsF(fitted.font, p.device()).lineSpacing();
    // The block of fitted lines is centred vertically: its top is the cell's centre minus half the
    // lines' total height, measured with the fitted font.
    double y = cell.center().y() - h * double(fitted.lines.size()) / 2;
    for (const QString& line : fitted.lines) {
        p.drawText(QRectF(cell.left(), y, cell.width(), h), int(Qt::AlignCenter), line);
        y += h;
    }
    p.restore();
}

void paintPage(QPainter& p, const ReportDocument& doc, const Geometry& g, int page, int pages)
{
    double y = g.page.top();
    const double width = g.page.width();
    // Each header line spans the full page width, and y advances by that font's line spacing, in
    // the same way geometryOf measures it.
    auto line = [&](const QFont& f, const QString& text, Qt::Alignment align) {
        p.setFont(f);
        const double h = QFontMetricsF(f, p.device()).lineSpacing();
        p.drawText(QRectF(g.page.left(), y, width, h), int(align | Qt::AlignVCenter), text);
        y += h;
    };
    if (doc.company) {
        line(g.nameFont, doc.company->name, Qt::AlignHCenter);
        for (const QString& l : doc.companyAddressLine.split(QLatin1Char('\n')))
            line(g.textFont, l, Qt::AlignHCenter);
    }
    for (const QString& l : titleLines(doc))
        line(g.titleFont, l, Qt::AlignHCenter);
    y += g.mm(3);

    // Column headings in a shaded band.
    const double headH = QFontMetricsF(g.headFont, p.device()).lineSpacing() * 2 + g.mm(2);
    p.setFont(g.headFont);
    p.fillRect(QRectF(g.page.left(), y, width, headH), QColor(230, 236, 230));
    QPen thin(QColor(120, 120, 120));
    thin.setWidthF(g.mm(0.15));
    p.setPen(thin);
    for (size_t c = 0; c < doc.columns.size(); ++c) {
        const QRectF cell(g.colX[c], y, g.colW[c], headH);
        p.drawRect(cell);
        // Borders use the thin grey pen and heading text uses black, so the pen is switched back
        // to thin before the next border.
        p.setPen(Qt::black);
        drawHeading(p, cell.adjusted(g.mm(0.5), g.mm(0.5), -g.mm(0.5), -g.mm(0.5)), doc.columns[c].header,
                    g.headFont);
        p.setPen(thin);
    }
    y += headH;

    p.setFont(g.cellFont);
    const QFontMetricsF cellMetrics(g.cellFont, p.device());
    // The slice of rows for this page. With 20 rows per page, page 3 shows rows 40..59, or fewer
    // on the last page.
    const int first = (page - 1) * g.rowsPerPage;
    const int last = std::min(int(doc.rows.size()), first + g.rowsPerPage);
    for (int r = first; r < last; ++r) {
        const QStringList& row = doc.rows[size_t(r)];
        // Shading follows the absolute row index, not the position on the page.
        if (r % 2 == 1)
            p.fillRect(QRectF(g.page.left(), y, width, g.rowHeight), QColor(246, 250, 246));
        for (size_t c = 0; c < doc.columns.size(); ++c) {
            const QRectF cell(g.colX[c] + g.mm(0.8), y, g.colW[c] - g.mm(1.6), g.rowHeight);
            p.setPen(Qt::black);
            // Text is elided on the right to fit the cell, which is inset 0.8 mm on each side. A
            // row with fewer values than columns shows empty cells.
            const QString text = cellMetrics.elidedText(row.value(int(c)), Qt::ElideRight, cell.width());
            p.drawText(cell, int(Qt::AlignVCenter | doc.columns[c].align), text);
        }
        p.setPen(thin);
        p.drawLine(QPointF(g.page.left(), y + g.rowHeight), QPointF(g.page.right(), y + g.rowHeight));
        y += g.rowHeight;
    }

    p.setPen(Qt::black);
    p.setFont(g.footFont);
    const double fh = QFontMetricsF(g.footFont, p.device()).lineSpacing();
    // The page number and count are printed at the right of the page's bottom line, inside the
    // footer height geometryOf reserved.
    p.drawText(QRectF(g.page.left(), g.page.bottom() - fh, width, fh), int(Qt::AlignRight | Qt::AlignVCenter),
               QStringLiteral("หน้า %1/%2").arg(page).arg(pages));
}

}  // namespace

const ViewerLayout* viewerLayout(const QString& viewer)
{
    // A linear scan over the fixed table. It returns nullptr for an unknown viewer.
    for (const ViewerLayout& l : layouts())
        if (l.viewer == viewer)
            return &l;
    return nullptr;
}

QString periodText(const QDate& begin, const QDate& end, engine::Calendar calendar)
{
    return QStringLiteral("ระหว่างวันที่  ") + dateText(begin, calendar) + QStringLiteral("  ถึง  ") +
           dateText(end, calendar);
}

ReportDocument loadReportDocument(db::Connection& conn, const QString& viewer, const ViewerContext& context)
{
    const ViewerLayout* layout = viewerLayout(viewer);
    // An unknown viewer throws instead of giving an empty document.
    if (!layout)
        throw std::invalid_argument("no layout for this viewer");
    ReportDocument doc;
    doc.caption = layout->caption;
    doc.columns = layout->columns;
    doc.orientation = layout->orientation;
    // The special report's viewer shows the period only, no company.
    if (viewer != QLatin1String("rptRewTime_IN_OUT"))
        doc.company = readCompanyHeader(conn);
    // readCompanyHeader can give no company, and then no address line is built. The summary report
    // keeps address and phone on one line; the other viewers put them on two lines, which
    // geometryOf counts by the newline.
    if (doc.company) {
        const QString tel = QStringLiteral("โทร ") + doc.company->tel;
        doc.companyAddressLine = viewer == QLatin1String("rptSumReport")
                                     ? doc.company->address + QLatin1Char(' ') + tel
                                     : doc.company->address + QLatin1Char('\n') + tel;
    }
    // Header lines by viewer: the holiday report gets its year title, the daily report its given
    // name and period, the new IN/OUT summary its single work day, the late-and-absence and
    // employee reports nothing here, and every other viewer the period.
    if (viewer == QLatin1String("rptHoliday")) {
        doc.headerLines << holidayTitle(context.yearText, context.calendar);
    } else if (viewer == QLatin1String("rptDaily")) {
        // Its title is the one printing gave it; the period always "dd/mm/yyyy".
        doc.captionTitle = false;
        doc.headerLines << context.nameReport << periodText(context.begin, context.end, context.calendar);
    } else if (viewer == QLatin1String("rptSumINOUT_NEW")) {
        doc.headerLines << QStringLiteral("ประจำวันที่ ") + dateText(context.work, context.calendar);
    }
    else if (viewer != QLatin1String("rptLoseLate") && viewer != QLatin1String("rptEmployee"))
        doc.headerLines << periodText(context.begin, context.end, context.calendar);

    QStringList fields;
    for (const LayoutColumn& c : layout->columns)
        fields << c.field;
    // The statement is built only from the layout's field and table names. Its result columns
    // follow the layout's column order, which paintPage indexes by position.
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(fields.join(QStringLiteral(", ")), layout->table);
    if (!layout->orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + layout->orderBy;
    doc.rows = conn.readText(sql);
    // The counts are added as header lines only when the table has rows. The remark column is the
    // layout's last one, so index 3 for this viewer.
    if (viewer == QLatin1String("rptLoseLate") && !doc.rows.empty()) {
        const LateAbsenceCounts c = lateAbsenceCounts(doc.rows, int(layout->columns.size()) - 1);
        doc.headerLines << QStringLiteral("มาสาย  %1  ครั้ง").arg(c.late) << QStringLiteral("ขาดงาน  %1  ครั้ง").arg(c.absent)
                        << QStringLiteral("รวม  %1  ครั้ง").arg(c.late + c.absent);
    }
    return doc;
}

LateAbsenceCounts lateAbsenceCounts(const std::vector<QStringList>& rows, int remarkColumn)
{
    LateAbsenceCounts c;
    // Only exact remark texts are counted. For example, the remarks "ขาดงาน", "สายในเวลา" and any
    // other text give absent 1 and late 1, and the third row counts in neither.
    for (const QStringList& r : rows) {
        const QString remark = r.value(remarkColumn);
        if (remark == QStringLiteral("ขาดงาน"))
            ++c.absent;
        else if (remark == QStringLiteral("สายในเวลา") || remark == QStringLiteral("สายนอกเวลา"))
            ++c.late;
    }
    return c;
}

QString reportFontFamily()
{
    // The first installed family from the list is chosen, with "Sans Serif" when none is found.
    // The choice is cached on the first call, so fonts installed later are not seen.
    static const QString family = [] {
        const QStringList families = QFontDatabase::families();
        for (const char* name : {"Garuda", "Loma", "Waree", "Sawasdee", "Norasi", "Kinnari", "Tlwg Typo"})
            if (families.contains(QString::fromLatin1(name)))
                return QString::fromLatin1(name);
        return QStringLiteral("Sans Serif");
    }();
    return family;
}

int pageCountOf(const ReportDocument& doc, QPagedPaintDevice& device)
{
    // This builds the same geometry as renderReport on the same device, so the count matches what
    // rendering would produce.
    return pagesFor(doc, geometryOf(doc, device));
}

int renderReport(const ReportDocument& doc, QPagedPaintDevice& device)
{
    const Geometry g = geometryOf(doc, device);
    const int pages = pagesFor(doc, g);
    QPainter p(&device);
    // A painter that could not begin on the device paints nothing and reports 0 pages, which
    // writeReportPdf treats as failure.
    if (!p.isActive())
        return 0;
    p.setRenderHint(QPainter::TextAntialiasing);
    for (int page = 1; page <= pages; ++page) {
        // A new page is started only between pages, since the painter begins on the first one.
        if (page > 1)
            device.newPage();
        paintPage(p, doc, g, page, pages);
    }
    p.end();
    return pages;
}

QString pdfSavedText(const QString& fileName)
{
    // Shows the absolute path with the platform's native separators.
    return QStringLiteral("บันทึกไฟล์ PDF แล้ว: ") + QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
}

PdfResult writeReportPdf(const ReportDocument& doc, const QString& fileName)
{
    platform::OutputFile out(fileName);
    // An error from opening the output is returned as it is, and nothing is drawn.
    if (auto error = out.open())
        return {false, *error};
    int pages = 0;
    {
        // The PDF is drawn into the output's temporary file; the painter's end writes its
        // last part.
        QPdfWriter writer(out.device());
        // At 300 dpi, all of geometryOf's millimetre sizes are converted at that resolution. The
        // page is A4 in the document's orientation, with 10 mm margins.
        writer.setResolution(300);
        writer.setTitle(doc.caption);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), doc.orientation, QMarginsF(10, 10, 10, 10),
                                         QPageLayout::Millimeter));
        pages = renderReport(doc, writer);
    }
    // When nothing was drawn, the output is cancelled rather than committed, and an error text
    // naming the file is returned.
    if (pages == 0) {
        out.cancel();
        return {false, QStringLiteral("The file \"%1\" cannot be written: the report could not be drawn.").arg(fileName)};
    }
    // A commit error is returned as the result. Success carries an empty text.
    if (auto error = out.commit())
        return {false, *error};
    return {true, {}};
}

}  // namespace att::reports
