#pragma once
// The export layout editor: fields taken from the list of kinds, ordered, each with its
// width, alignment and pad; the layout's date and time patterns, era, IN and OUT texts,
// IN-only or OUT-only and delimiter; the sample line; saved under a name. It edits a copy:
// the export window's layout changes only when the save succeeded.

#include "export/LayoutEditor.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QWidget;

namespace att::exports {

class frmEditExport : public QWidget {
    Q_OBJECT
public:
    // `formatFolder`: where layouts are saved; `editor`: the layout to start from;
    // `newLayout`: editing mode 2 (a new layout), else 1; `name`: the loaded layout's name.
    frmEditExport(const QString& formatFolder, LayoutEditor editor, bool newLayout, const QString& name,
                  QWidget* parent = nullptr);

    const LayoutEditor& editor() const { return editor_; }
    // Called with the name after a successful save.
    void setOnSaved(std::function<void(const QString&)> onSaved) { onSaved_ = std::move(onSaved); }

    void cmdAdd_Click();
    void cmdDelete_Click();
    void cmdUp_Click();
    void cmdDown_Click();
    void cmdSaveExit_Click();
    void cmdCancel_Click();
    // The field grid's current row changed: shows the panel of that row's kind.
    void MSHFlexGrid2_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillGrid(int current);
    void restoreWidth();
    void widthEdited(const QString& text);
    void rebuildSample();
    int currentRow() const;

    QString folder_;
    LayoutEditor editor_;
    bool newLayout_;
    QString loadedName_;
    std::function<void(const QString&)> onSaved_;
    bool filling_ = false;

    QTableWidget* MSHFlexGrid1 = nullptr;
    QTableWidget* MSHFlexGrid2 = nullptr;
    QRadioButton* optDelimiter[6] = {};
    QLineEdit* txtDelimiter = nullptr;
    QLineEdit* txtFileName = nullptr;
    QLineEdit* txtViewName = nullptr;
    QWidget* Format = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txtFormatData = nullptr;
    QComboBox* cmbAlignmentData = nullptr;
    QLineEdit* txtStr = nullptr;
    QComboBox* cmbDataFormat = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QComboBox* combformatTime = nullptr;
    QLineEdit* txtIN = nullptr;
    QLineEdit* txtOUT = nullptr;
    QCheckBox* optIN = nullptr;
    QCheckBox* optOUT = nullptr;
    QLineEdit* txtSimpleExport = nullptr;
    QList<QWidget*> widthControls_, dateControls_, timeControls_, eventControls_;
};

}  // namespace att::exports
