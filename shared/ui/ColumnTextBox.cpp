#include "shared/ui/ColumnTextBox.h"

#include "shared/db/ColumnWidths.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QValidator>

#include <algorithm>
#include <utility>

namespace att::shared {

namespace {

// The width a limited plain text box keeps, as a property of the box.
const char* const kWidthProperty = "attColumnWidth";
// How many characters a plain text box holds at most now (its width, or the length of a
// longer text the program put in, as far as the user has shortened it).
const char* const kAllowedProperty = "attAllowedLength";

// A limited line edit takes any length from Qt itself (Qt counts UTF-16 units and cuts a
// paste between the two halves of a character); its validator cuts by characters.
constexpr int kUnlimitedUnits = 0x3fffffff;

// The part of `text` to drop so that `excess` characters fewer remain: the characters that
// end at `cursor` (what was typed or pasted ends there), or the last ones of the text when
// fewer stand before the cursor. Never splits a character: a pair of surrogates goes whole.
std::pair<qsizetype, qsizetype> excessAt(const QString& text, qsizetype cursor, int excess)
{
    cursor = std::clamp<qsizetype>(cursor, 0, text.size());
    if (cursor > 0 && cursor < text.size() && text.at(cursor - 1).isHighSurrogate() && text.at(cursor).isLowSurrogate())
        ++cursor;
    if (db::characterCount(text.left(cursor)) < excess)
        cursor = text.size();
    qsizetype from = cursor;
    for (int n = 0; n < excess && from > 0; ++n) {
        --from;
        if (from > 0 && text.at(from).isLowSurrogate() && text.at(from - 1).isHighSurrogate())
            --from;
    }
    return {from, cursor};
}

// Keeps a line edit's text within the characters its column holds (after the box's own
// validator, when it had one).
class ColumnValidator : public QValidator {
public:
    ColumnValidator(int width, const QValidator* own, QObject* parent)
        : QValidator(parent), width_(width), allowed_(width), own_(own)
    {
    }
    // Lets the box hold `text` whole, or its width when that is more.
    void allowFor(const QString& text) { allowed_ = std::max(width_, db::characterCount(text)); }

    State validate(QString& input, int& pos) const override
    {
        State state = Acceptable;
        if (own_ && (state = own_->validate(input, pos)) == Invalid)
            return Invalid;
        if (const int excess = db::characterCount(input) - allowed_; excess > 0) {
            const auto [from, to] = excessAt(input, pos, excess);
            input.remove(from, to - from);
            if (pos >= to)
                pos -= int(to - from);
            else if (pos > from)
                pos = int(from);
        }
        return state;
    }
    void fixup(QString& input) const override
    {
        if (own_)
            own_->fixup(input);
    }

private:
    int width_;
    int allowed_;
    QPointer<const QValidator> own_;
};

ColumnValidator* columnValidator(const QLineEdit* box)
{
    return dynamic_cast<ColumnValidator*>(const_cast<QValidator*>(box->validator()));
}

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
    auto* validator = new ColumnValidator(*width, box->validator(), box);
    validator->allowFor(box->text());
    box->setMaxLength(kUnlimitedUnits);
    box->setValidator(validator);
    // A longer text shown whole: as the user shortens it the limit comes down with it.
    QObject::connect(box, &QLineEdit::textEdited, validator,
                     [validator](const QString& text) { validator->allowFor(text); });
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
    box->setProperty(kAllowedProperty, std::max(*width, db::characterCount(box->toPlainText())));
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box] {
        const QString text = box->toPlainText();
        const int count = db::characterCount(text);
        const int excess = count - box->property(kAllowedProperty).toInt();
        if (excess <= 0) {
            // Shortened: the limit comes down with it, never below the width.
            box->setProperty(kAllowedProperty, std::max(widthOf(box), count));
            return;
        }
        // What was typed or pasted ends at the cursor: its last characters go (a text put
        // in by the program loses its end).
        const auto [from, to] = excessAt(text, box->textCursor().position(), excess);
        QTextCursor cursor = box->textCursor();
        cursor.setPosition(int(from));
        cursor.setPosition(int(to), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        box->setTextCursor(cursor);
    });
}

void showWhole(QLineEdit* box, const QString& text)
{
    if (ColumnValidator* validator = columnValidator(box))
        validator->allowFor(text);
    box->setText(text);
}

void showWhole(QPlainTextEdit* box, const QString& text)
{
    if (box->property(kWidthProperty).isValid())
        box->setProperty(kAllowedProperty, std::max(widthOf(box), db::characterCount(text)));
    box->setPlainText(text);
}

}  // namespace att::shared
