/*
 * Shows one ReportDocument in a print preview inside a main window, and lets the user page, zoom,
 * print and save it as a PDF file. The preview draws through paintPages, which hands the stored
 * document and the preview's own PDF-format printer to renderReport. setDocument stores the
 * document, applies its page layout and asks the preview to repaint, so pages appear only after it
 * is called. Printing builds a separate printer with the same layout, and saving goes through
 * writeReportPdf. setDocument, resizeEvent and the scrollbar hook share keepTop_, which holds the
 * view at the top-left corner until the user scrolls.
 */
#include "reports/ReportViewer.h"

#include "platform/FileChooser.h"
#include "platform/Prompt.h"
#include "shared/ui/WindowUtil.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QGraphicsView>
#include <QPrinter>
#include <QScrollBar>
#include <QTimer>
#include <QStatusBar>
#include <QToolBar>

namespace att::reports {

namespace {

// The preview printer and every print-dialog printer get the same page: A4, the document's
// orientation and 10 mm margins on each side, so the preview matches the paper.
void applyLayout(QPrinter& printer, const ReportDocument& doc)
{
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), doc.orientation, QMarginsF(10, 10, 10, 10),
                                      QPageLayout::Millimeter));
}

}  // namespace

ReportViewer::ReportViewer(const QString& viewerName, QWidget* parent) : QMainWindow(parent)
{
    setObjectName(viewerName);
    // By default closing only hides the window. An owner may turn deletion on after construction,
    // as the report window does for the viewers it makes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // When no layout is registered for the name, the title falls back to the viewer name itself.
    const ViewerLayout* layout = viewerLayout(viewerName);
    setWindowTitle(layout ? layout->caption : viewerName);
    setFont(shared::thaiFont(font()));

    // The preview lays the pages out as a PDF would be; printing uses a printer of its own.
    printer_ = new QPrinter(QPrinter::HighResolution);
    printer_->setOutputFormat(QPrinter::PdfFormat);
    preview_ = new QPrintPreviewWidget(printer_, this);
    preview_->setObjectName(QStringLiteral("CRViewer"));
    setCentralWidget(preview_);
    connect(preview_, &QPrintPreviewWidget::paintRequested, this, &ReportViewer::paintPages);
    connect(preview_, &QPrintPreviewWidget::previewChanged, this, &ReportViewer::updatePageLabel);
    // The preview's internal graphics view is found by type. Any scrollbar action by the user ends
    // the hold on the top. actionTriggered is not emitted for setValue, so showTop does not clear
    // the flag itself. Without such a view the hold lasts until the next document.
    if (auto* view = preview_->findChild<QGraphicsView*>())
        connect(view->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { keepTop_ = false; });

    auto* bar = addToolBar(QStringLiteral("viewer"));
    bar->setObjectName(QStringLiteral("tbViewer"));
    bar->setMovable(false);
    // Each action is named so it can be found by objectName. The slot may be a member function or
    // a lambda, which is why it is a generic parameter.
    auto add = [&](const QString& name, const QString& text, auto slot) {
        QAction* a = bar->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(QStringLiteral("actPrint"), QStringLiteral("พิมพ์"), &ReportViewer::printPages);
    add(QStringLiteral("actPdf"), QStringLiteral("บันทึกเป็น PDF"), &ReportViewer::savePdfAsked);
    bar->addSeparator();
    add(QStringLiteral("actFirst"), QStringLiteral("|<"), [this] { preview_->setCurrentPage(1); });
    // Pages are numbered from 1. Previous stops at 1 and next stops at the page count: on page 3
    // of 3, next stays on 3.
    add(QStringLiteral("actPrevious"), QStringLiteral("<"),
        [this] { preview_->setCurrentPage(std::max(1, preview_->currentPage() - 1)); });
    add(QStringLiteral("actNext"), QStringLiteral(">"),
        [this] { preview_->setCurrentPage(std::min(preview_->pageCount(), preview_->currentPage() + 1)); });
    add(QStringLiteral("actLast"), QStringLiteral(">|"), [this] { preview_->setCurrentPage(preview_->pageCount()); });
    bar->addSeparator();
    add(QStringLiteral("actZoomIn"), QStringLiteral("ขยาย"), [this] { preview_->zoomIn(); });
    add(QStringLiteral("actZoomOut"), QStringLiteral("ย่อ"), [this] { preview_->zoomOut(); });
    // CustomZoom is set first so that the 1.0 factor stays fixed and is not replaced by a fit
    // mode.
    add(QStringLiteral("actZoom100"), QStringLiteral("100%"), [this] {
        preview_->setZoomMode(QPrintPreviewWidget::CustomZoom);
        preview_->setZoomFactor(1.0);
    });
    add(QStringLiteral("actFitWidth"), QStringLiteral("พอดีความกว้าง"), [this] { preview_->fitToWidth(); });
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName(QStringLiteral("lblPage"));
    bar->addSeparator();
    bar->addWidget(pageLabel_);

    // Where the last PDF went stays in the status bar until the next save.
    statusBar()->setObjectName(QStringLiteral("sbrViewer"));
    // The label takes the spare width (stretch 1) and is selectable, so the saved path can be
    // copied.
    lblOutcome_ = new QLabel(statusBar());
    lblOutcome_->setObjectName(QStringLiteral("lblOutcome"));
    lblOutcome_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statusBar()->addWidget(lblOutcome_, 1);
}

QString ReportViewer::outcomeText() const
{
    return lblOutcome_->text();
}

ReportViewer::~ReportViewer()
{
    // The preview is deleted before the printer it draws on.
    delete preview_;
    delete printer_;
}

void ReportViewer::setDocument(const ReportDocument& doc)
{
    doc_ = doc;
    applyLayout(*printer_, doc_);
    preview_->updatePreview();
    // Fitting runs after updatePreview so the zoom is computed from the new pages.
    preview_->fitToWidth();
    // A new document opens at the top of its first page, with the headings, also when
    // the window is then resized (maximised); until the user moves the view.
    keepTop_ = true;
    showTop();
}

void ReportViewer::showTop()
{
    if (auto* view = preview_->findChild<QGraphicsView*>()) {
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->minimum());
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->minimum());
    }
}

void ReportViewer::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The scroll is deferred with a zero timer so it runs after the preview has laid its pages out
    // for the new size. The flag is tested again because the user may scroll before the timer
    // fires.
    if (keepTop_)
        QTimer::singleShot(0, this, [this] {
            if (keepTop_)
                showTop();
        });
}

int ReportViewer::pageCount() const
{
    return preview_->pageCount();
}

void ReportViewer::paintPages(QPrinter* printer)
{
    // The preview calls this each time it rebuilds, passing its own printer.
    renderReport(doc_, *printer);
}

void ReportViewer::updatePageLabel()
{
    // This runs on previewChanged, so after a three-page document is set the label reads หน้า 1/3.
    pageLabel_->setText(QStringLiteral("หน้า %1/%2").arg(preview_->currentPage()).arg(preview_->pageCount()));
}

void ReportViewer::printPages()
{
    // A new printer is made for each print, so choices made in the dialog never change the
    // preview's PDF printer.
    QPrinter printer(QPrinter::HighResolution);
    applyLayout(printer, doc_);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A zero result from renderReport is reported as a failed print.
    if (renderReport(doc_, printer) == 0)
        platform::message(QStringLiteral("ผิดพลาด"), QStringLiteral("พิมพ์รายงานไม่สำเร็จ"), platform::Icon::Critical);
}

bool ReportViewer::savePdf(const QString& fileName)
{
    // The previous outcome is cleared first, so after a failure the line is empty rather than
    // naming an older file.
    lblOutcome_->clear();
    const PdfResult written = writeReportPdf(doc_, fileName);
    if (written.ok) {
        lblOutcome_->setText(pdfSavedText(fileName));
        return true;
    }
    platform::message(QStringLiteral("ผิดพลาด"), QStringLiteral("บันทึกไฟล์ PDF ไม่สำเร็จ: %1\n%2").arg(fileName, written.failure),
                      platform::Icon::Critical);
    return false;
}

void ReportViewer::savePdfAsked()
{
    // The chooser does not ask about replacing: the name it gives may still get ".pdf",
    // and the question must be about the file that will really be written.
    platform::FileChooserRequest request;
    request.kind = platform::ChooserKind::SaveFile;
    request.title = QStringLiteral("บันทึกเป็น PDF");
    request.fileName = doc_.caption + QStringLiteral(".pdf");
    request.filter = QStringLiteral("PDF (*.pdf)");
    request.confirmOverwrite = false;
    QString file = platform::currentFileChooser().choose(request);
    if (file.isEmpty())
        return;
    // A name such as "daily" becomes "daily.pdf". A name such as "a.PDF" is kept as typed, because
    // the test ignores case.
    if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".pdf");
    const QFileInfo target(file);
    // exists() follows links and returns false for a link whose target is gone, so isSymLink makes
    // a dangling link ask before it is replaced too.
    if (target.exists() || target.isSymLink()) {
        const platform::Button answer = platform::ask(
            {QStringLiteral("ยืนยัน"),
             QStringLiteral("มีไฟล์ %1 อยู่แล้ว ต้องการบันทึกทับหรือไม่").arg(QDir::toNativeSeparators(target.absoluteFilePath())),
             platform::Icon::Question, platform::Button::Yes | platform::Button::No, platform::Button::No});
        // No is the default button, and any answer other than Yes cancels the save.
        if (answer != platform::Button::Yes)
            return;
    }
    savePdf(file);
}

}  // namespace att::reports
