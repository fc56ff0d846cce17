#pragma once
// A report viewer window (rptSumReport, rptHoliday, ...): the pages of one report
// document in a print preview, with zoom, paging, printing and saving as a PDF file. The
// window is named after the viewer and captioned as the viewer is; every print shows
// the document anew.

#include "reports/ReportDocument.h"

#include <QMainWindow>

class QPrintPreviewWidget;
class QPrinter;
class QLabel;

namespace att::reports {

class ReportViewer : public QMainWindow {
    Q_OBJECT
public:
    explicit ReportViewer(const QString& viewerName, QWidget* parent = nullptr);
    ~ReportViewer() override;

    // Shows a document (the work table as the last print left it).
    void setDocument(const ReportDocument& doc);
    const ReportDocument& document() const { return doc_; }
    int pageCount() const;
    QPrintPreviewWidget* preview() const { return preview_; }
    // The status bar's line on the last PDF file written; empty before one.
    QString outcomeText() const;

    // Writes the pages to a PDF file; reports a failure and returns false.
    bool savePdf(const QString& fileName);

private:
    void paintPages(QPrinter* printer);
    void printPages();
    void savePdfAsked();
    void updatePageLabel();
    void showTop();
    void resizeEvent(QResizeEvent* event) override;

    ReportDocument doc_;
    QPrinter* printer_;
    QPrintPreviewWidget* preview_;
    QLabel* pageLabel_;
    QLabel* lblOutcome_;
    bool keepTop_ = false;
};

}  // namespace att::reports
