#pragma once
// The holiday window: pick a date and describe it (frmdis), save it, list the holidays of
// all years or of one year, change descriptions in the grid, delete ticked holidays
// (Holidays). Dates show in the system calendar.

#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace att::db {
class Connection;
}

namespace att::enrol {

class frmdis : public QDialog {
    Q_OBJECT
public:
    frmdis(const QString& date, QWidget* parent = nullptr);
    QString description() const;

private:
    QLineEdit* desc_;
};

class objHoliday : public QDialog {
    Q_OBJECT
public:
    objHoliday(db::Connection& conn, bool readWrite, QWidget* parent = nullptr);

    // A date picked: the detail dialog asks for its description.
    void datePicked(const QDate& date);
    void saveHoliday();
    void showAll();
    void showYear(const QString& year);
    void editDescriptions();
    void deleteChecked();

private:
    void showRows(const std::optional<QString>& year);
    void setShowing(bool on);

    db::Connection& conn_;
    bool readWrite_;
    QDate picked_;
    QCalendarWidget* picker_;
    QLabel* date_;
    QLabel* desc_;
    QCheckBox* show_;
    QRadioButton* all_;
    QRadioButton* byYear_;
    QComboBox* years_;
    QPushButton* save_;
    QPushButton* edit_;
    QPushButton* delete_;
    QTableWidget* grid_;
};

}  // namespace att::enrol
