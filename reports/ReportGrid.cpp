/*
 * Keeps the report grid's columns and rows in plain vectors and presents them to a table view
 * through the Qt table-model interface. The public calls number rows and columns from 1, while the
 * model overrides use Qt's 0-based indexes, so each accessor subtracts one before indexing. Every
 * edit ends in changed(). It resets the model at once while drawing is on; otherwise it only marks
 * the grid dirty, and switching drawing back on does the one postponed reset. Batched edits such
 * as setColumns and setRowColour turn drawing off around their loop and restore the earlier state
 * afterwards.
 */
#include "reports/ReportGrid.h"

#include <QSize>

namespace att::reports {

QColor alternateRowColour(int rowNumber)
{
    // Odd numbers give green and even numbers cream: row 1 is green, row 2 cream, row 3 green
    // again.
    return rowNumber % 2 == 1 ? kRowGreen : kRowCream;
}

ReportGrid::ReportGrid(QObject* parent) : QAbstractTableModel(parent) {}

void ReportGrid::changed()
{
    // With drawing off the change is only remembered, and the view keeps showing the old state
    // until setDrawing(true).
    if (!drawing_) {
        dirty_ = true;
        return;
    }
    // A full reset announces every kind of change (columns, rows, values or colours) the same way.
    beginResetModel();
    endResetModel();
}

void ReportGrid::setDrawing(bool on)
{
    drawing_ = on;
    if (on && dirty_) {
        // dirty_ is cleared before calling changed(), which now takes the reset path because
        // drawing_ is already true.
        dirty_ = false;
        changed();
    }
}

int ReportGrid::columnOf(const QString& key) const
{
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].key == key)
            return int(i);
    return -1;
}

void ReportGrid::addColumn(const ColumnDef& column)
{
    columns_.push_back(column);
    // Each existing row gets an empty cell, so every row keeps exactly one cell per column.
    for (auto& r : rows_)
        r.push_back({});
    changed();
}

void ReportGrid::removeColumn(const QString& key)
{
    const int c = columnOf(key);
    if (c < 0)
        return;
    columns_.erase(columns_.begin() + c);
    for (auto& r : rows_)
        r.erase(r.begin() + c);
    changed();
}

void ReportGrid::removeAllColumns()
{
    // The keys rpt1 .. rptN, N the column count, in that order; keys of other names stay.
    const int n = columnCountOf();
    for (int i = 1; i <= n; ++i)
        removeColumn(QStringLiteral("rpt%1").arg(i));
}

void ReportGrid::setColumns(const std::vector<ColumnDef>& columns)
{
    // Remembering the earlier state means a caller that had drawing off keeps it off. When drawing
    // was on, the whole rebuild is announced by a single reset at the end.
    const bool was = drawing_;
    setDrawing(false);
    removeAllColumns();
    for (const ColumnDef& c : columns)
        addColumn(c);
    setDrawing(was);
}

int ReportGrid::addRow()
{
    // The new row has one default cell per current column. Its number equals the new row count,
    // e.g. 3 after two rows.
    rows_.emplace_back(columns_.size());
    changed();
    return rowCountOf();
}

void ReportGrid::removeRowAt(int row)
{
    if (row < 1 || row > rowCountOf())
        return;
    rows_.erase(rows_.begin() + (row - 1));
    changed();
}

void ReportGrid::clear()
{
    rows_.clear();
    changed();
}

QString ReportGrid::value(int row, const QString& key) const
{
    const int c = columnOf(key);
    if (c < 0 || row < 1 || row > rowCountOf())
        return QStringLiteral("");
    return rows_[size_t(row - 1)][size_t(c)].value;
}

void ReportGrid::setValue(int row, const QString& key, const QString& value)
{
    const int c = columnOf(key);
    if (c < 0 || row < 1 || row > rowCountOf())
        return;
    rows_[size_t(row - 1)][size_t(c)].value = value;
    changed();
}

void ReportGrid::setCellColour(int row, int column, const QColor& colour)
{
    if (column < 1 || column > columnCountOf() || row < 1 || row > rowCountOf())
        return;
    rows_[size_t(row - 1)][size_t(column - 1)].back = colour;
    changed();
}

QColor ReportGrid::cellColour(int row, int column) const
{
    if (column < 1 || column > columnCountOf() || row < 1 || row > rowCountOf())
        return {};
    return rows_[size_t(row - 1)][size_t(column - 1)].back;
}

QColor ReportGrid::cellColour(int row, const QString& key) const
{
    // A missing key gives -1 + 1 = 0, which fails the range check and reads as an invalid colour.
    return cellColour(row, columnOf(key) + 1);
}

void ReportGrid::setRowColour(int row, const QColor& colour)
{
    const bool was = drawing_;
    setDrawing(false);
    for (int c = 1; c <= columnCountOf(); ++c)
        setCellColour(row, c, colour);
    setDrawing(was);
}

int ReportGrid::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rowCountOf();
}

int ReportGrid::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columnCountOf();
}

QVariant ReportGrid::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCountOf() || index.column() >= columnCountOf())
        return {};
    const Cell& cell = rows_[size_t(index.row())][size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cell.value;
    case Qt::BackgroundRole:
        // A cell's own colour wins over the alternate colour.
        if (cell.back.isValid())
            return cell.back;
        // index.row() is 0-based, so the alternate colour falls on grid rows 2, 4, 6 and so on.
        if (alternate_.isValid() && index.row() % 2 == 1)
            return alternate_;
        return {};
    case Qt::SizeHintRole:
        return QSize(columns_[size_t(index.column())].width, rowHeight_);
    default:
        return {};
    }
}

QVariant ReportGrid::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < columnCountOf()) {
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return columns_[size_t(section)].header;
        if (role == Qt::UserRole)
            return columns_[size_t(section)].key;
    }
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return {};
}

Qt::ItemFlags ReportGrid::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace att::reports
