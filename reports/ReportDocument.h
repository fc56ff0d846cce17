#pragma once
// The report viewers' documents: each viewer lays out the rows of one work table under a
// header (the company's name, address and telephone, the period, the day or the year,
// titles and counts). A document is read from the database and painted page by page on
// any paged device (the preview, a printer, a PDF file), every page with the header, the
// column headings and "หน้า X/Y".

#include "engine/Calendar.h"
#include "reports/CompanyHeader.h"
#include "shared/db/Database.h"

#include <QDate>
#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace att::reports {

struct LayoutColumn {
    QString field;   // the work-table column
    QString header;  // its heading on the page
    int weight = 1;  // share of the page width
    Qt::Alignment align = Qt::AlignHCenter;
};

struct ViewerLayout {
    QString viewer;   // rptSumReport, ...
    QString caption;  // the viewer window's caption
    QString table;
    QString orderBy;  // empty: the order the database returns
    std::vector<LayoutColumn> columns;
    QPageLayout::Orientation orientation = QPageLayout::Landscape;
};

// The layout of a viewer; nullptr for a viewer this build does not lay out.
const ViewerLayout* viewerLayout(const QString& viewer);

// The report window's values a viewer header shows.
struct ViewerContext {
    QDate begin, end;  // dtpBegin, dtpEnd
    QDate work;        // dtpWork
    QString yearText;  // cmbYear
    QString nameReport;  // the title printing gives rptDaily
    engine::Calendar calendar = engine::Calendar::Christian;
};

// "ระหว่างวันที่  " begin "  ถึง  " end, the dates "dd/mm/yyyy" in the calendar's era.
QString periodText(const QDate& begin, const QDate& end, engine::Calendar calendar);

struct ReportDocument {
    QString caption;
    std::optional<Company> company;
    QString companyAddressLine;  // address and telephone as the viewer writes them
    QStringList headerLines;     // period, titles, counts
    bool captionTitle = true;    // the viewer's caption stands above the header lines
    std::vector<LayoutColumn> columns;
    std::vector<QStringList> rows;
    QPageLayout::Orientation orientation = QPageLayout::Landscape;
};

// Reads the company header and the work table of a viewer; throws db::DbError, and
// std::invalid_argument for a viewer without a layout.
ReportDocument loadReportDocument(db::Connection& conn, const QString& viewer, const ViewerContext& context);

// The late and absent rows of the daily late and absence report (rptLoseLate), by the
// remark in the given column.
struct LateAbsenceCounts {
    int late = 0, absent = 0;
};
LateAbsenceCounts lateAbsenceCounts(const std::vector<QStringList>& rows, int remarkColumn);

// The family of the report font (a Thai font of the system, Garuda when it is there).
QString reportFontFamily();

// Paints the document on a paged device, one page after another; returns the page count.
int renderReport(const ReportDocument& doc, QPagedPaintDevice& device);
// The number of pages the document takes on the device.
int pageCountOf(const ReportDocument& doc, QPagedPaintDevice& device);

struct PdfResult {
    bool ok = false;
    QString failure;  // the reason, when !ok
};

// Writes the document as a PDF file (A4 in its orientation) through the output writer:
// the file is replaced only once the whole PDF is on disk; otherwise the earlier file
// stays as it was and the result says why.
PdfResult writeReportPdf(const ReportDocument& doc, const QString& fileName);

// What the viewer's status bar says after a PDF file was written: its full path.
QString pdfSavedText(const QString& fileName);

}  // namespace att::reports
