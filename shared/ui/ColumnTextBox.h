#pragma once
// Text boxes that write a text column of the attendance database (db::textWidth): what the
// user types or pastes stops at the column's width, counted in characters as the server
// counts them (a character outside the Basic Multilingual Plane, such as an emoji, is one),
// and never halfway through a character. A longer text that the program puts in (one an
// SQLite file kept whole) is shown whole and stays so while the user leaves it alone; the
// user may shorten it but never lengthen it, and the save refuses it while it is still too
// long (db::tooLongFor).

#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QComboBox;

namespace att::shared {

// Limits `box` to the width of `table`.`column`; a column without a limit leaves it as it is.
// A line edit is limited through its validator: give the box its own validator first, and
// the limit keeps it.
void limitToColumn(QLineEdit* box, const QString& table, const QString& column);
void limitToColumn(QPlainTextEdit* box, const QString& table, const QString& column);
// An editable combo box: its line edit.
void limitToColumn(QComboBox* box, const QString& table, const QString& column);

// Puts `text` into a limited box whole, however long (use it in place of setText and
// setPlainText for what the program shows, such as a stored value).
void showWhole(QLineEdit* box, const QString& text);
void showWhole(QPlainTextEdit* box, const QString& text);

}  // namespace att::shared
