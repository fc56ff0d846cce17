#include "shared/ui/ColumnTextBox.h"

#include "shared/db/ColumnWidths.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>

#include <algorithm>

namespace att::shared {

namespace {

// The width a limited box keeps, as a property of the box.
const char* const kWidthProperty = "attColumnWidth";
// How many characters a plain text box holds at most now (its width, or the length of a
// longer text the program put in, as far as the user has shortened it).
const char* const kAllowedProperty = "attAllowedLength";

int widthOf(const QObject* box)
{
    return box->property(kWidthProperty).toInt();
}

}  // namespace

void limitToColumn(QLineEdit* box, const QString& table, const QString& column)
{
    const std::optional<int> width = db::textWidth(table, column);
    if (!width)
        return;
    box->setProperty(kWidthProperty, *width);
    box->setMaxLength(std::max(*width, int(box->text().size())));
    // A longer text shown whole: as the user shortens it the limit comes down with it.
    QObject::connect(box, &QLineEdit::textEdited, box, [box] {
        box->setMaxLength(std::max(widthOf(box), int(box->text().size())));
    });
}

void limitToColumn(QComboBox* box, const QString& table, const QString& column)
{
    if (QLineEdit* edit = box->lineEdit())
        limitToColumn(edit, table, column);
}

void limitToColumn(QPlainTextEdit* box, const QString& table, const QString& column)
{
    const std::optional<int> width = db::textWidth(table, column);
    if (!width)
        return;
    box->setProperty(kWidthProperty, *width);
    box->setProperty(kAllowedProperty, std::max(*width, int(box->toPlainText().size())));
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box] {
        const QString text = box->toPlainText();
        const int allowed = box->property(kAllowedProperty).toInt();
        const int excess = int(text.size()) - allowed;
        if (excess <= 0) {
            // Shortened: the limit comes down with it, never below the width.
            box->setProperty(kAllowedProperty, std::max(widthOf(box), int(text.size())));
            return;
        }
        // What was typed or pasted ends at the cursor: its last characters go (a text put
        // in by the program loses its end).
        QTextCursor cursor = box->textCursor();
        const int end = cursor.position() >= excess ? cursor.position() : int(text.size());
        cursor.setPosition(end - excess);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        box->setTextCursor(cursor);
    });
}

void showWhole(QLineEdit* box, const QString& text)
{
    if (box->property(kWidthProperty).isValid())
        box->setMaxLength(std::max(widthOf(box), int(text.size())));
    box->setText(text);
}

void showWhole(QPlainTextEdit* box, const QString& text)
{
    if (box->property(kWidthProperty).isValid())
        box->setProperty(kAllowedProperty, std::max(widthOf(box), int(text.size())));
    box->setPlainText(text);
}

}  // namespace att::shared
