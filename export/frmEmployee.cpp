/*
 * Builds a picker window holding one multi-select list. setRows replaces both the stored rows and
 * the shown texts, so list row i stays tied to rows_[i]. OK collects the IDs of the selected rows,
 * emits chosen and closes; Cancel only closes. frmEmployee and frmQMID differ only in object names
 * and captions.
 */
#include "export/frmEmployee.h"

#include "shared/ui/WindowUtil.h"
#include "terminaltool/ToolWindows.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace att::exports {

IdPicker::IdPicker(const QString& name, const QString& caption, const QString& listName, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(name);
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName(listName);
    // ExtendedSelection lets Ctrl and Shift pick several rows at once.
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setMinimumSize(260, 260);
    layout->addWidget(list_);
    const auto [ok, cancel] = shared::addOkCancelRow(layout, this);
    connect(ok, &QPushButton::clicked, this, &IdPicker::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &IdPicker::cmdCancel_Click);
}

void IdPicker::setRows(std::vector<PickRow> rows)
{
    rows_ = std::move(rows);
    list_->clear();
    for (const PickRow& r : rows_)
        list_->addItem(r.text);
}

void IdPicker::cmdOK_Click()
{
    QStringList ids;
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->isSelected() && i < int(rows_.size()))
            ids << rows_[size_t(i)].id;
    // With nothing selected the window closes without emitting chosen, so the export window's box
    // keeps its text.
    if (!ids.isEmpty())
        emit chosen(ids);
    terminaltool::closeChild(this);
}

void IdPicker::cmdCancel_Click() { terminaltool::closeChild(this); }

frmEmployee::frmEmployee(QWidget* parent)
    : IdPicker(QStringLiteral("frmEmployee"), QStringLiteral("เลือกพนักงาน"), QStringLiteral("ListEmployee"), parent)
{
}

frmQMID::frmQMID(QWidget* parent)
    : IdPicker(QStringLiteral("frmQMID"), QStringLiteral("เลือกเครื่องสแกน"), QStringLiteral("ListFID"), parent)
{
}

}  // namespace att::exports
