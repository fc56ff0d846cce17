#pragma once
// The report document grid vblReport without widgets: keyed columns with header and
// width, rows numbered from 1, cell values by row number and key, cell back colours, a
// drawing switch. The report window shows it in a table view; the builders write it and
// printing reads it.

#include "reports/ReportCatalogue.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <QStringList>

#include <vector>

namespace att::reports {

// Row colours of the report rows: odd rows light green, even rows cream.
inline const QColor kRowGreen{242, 255, 242};
inline const QColor kRowCream{255, 255, 244};
QColor alternateRowColour(int rowNumber);

class ReportGrid : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ReportGrid(QObject* parent = nullptr);

    // ---- Columns
    void addColumn(const ColumnDef& column);
    void removeColumn(const QString& key);
    void removeAllColumns();
    void setColumns(const std::vector<ColumnDef>& columns);
    int columnCountOf() const { return int(columns_.size()); }
    const std::vector<ColumnDef>& columnDefs() const { return columns_; }
    int columnOf(const QString& key) const;  // -1 when missing
    bool hasColumn(const QString& key) const { return columnOf(key) >= 0; }

    // ---- Rows (numbered from 1)
    // Appends an empty row and returns its number.
    int addRow();
    void removeRowAt(int row);
    void clear();
    int rowCountOf() const { return int(rows_.size()); }
    // A missing row or key reads as an empty text; writing to a missing key does nothing.
    QString value(int row, const QString& key) const;
    void setValue(int row, const QString& key, const QString& value);
    // Column number 1 to the column count.
    void setCellColour(int row, int column, const QColor& colour);
    QColor cellColour(int row, int column) const;
    QColor cellColour(int row, const QString& key) const;
    // Every cell of the row, column 1 to the column count.
    void setRowColour(int row, const QColor& colour);

    // ---- Grid-wide settings
    // While off, changes are not shown; switching on shows the grid as it stands.
    void setDrawing(bool on);
    bool drawing() const { return drawing_; }
    int rowHeight() const { return rowHeight_; }
    void setRowHeight(int pixels) { rowHeight_ = pixels; }
    // Back colour of every other row where a cell has no colour of its own (none: invalid).
    void setAlternateColour(const QColor& colour) { alternate_ = colour; }

    // ---- QAbstractTableModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Cell {
        QString value;
        QColor back;
    };
    void changed();

    std::vector<ColumnDef> columns_;
    std::vector<std::vector<Cell>> rows_;  // cells in column order
    bool drawing_ = true;
    bool dirty_ = false;
    int rowHeight_ = 20;
    QColor alternate_;
};

}  // namespace att::reports
