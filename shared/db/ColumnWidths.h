#pragma once
// How long a text the attendance database's text columns hold, as the server's schema
// declares them (db/mariadb/schema.sql, built into the program). A server refuses a longer
// text with its own English error, while an SQLite file keeps it whole: a form's text box
// that writes such a column takes no more, and a save checks the texts it writes before
// anything is written, so that both backends refuse alike and the user is told in Thai
// which field is too long.

#include <QString>

#include <optional>

namespace att::db {

// The most characters `table`.`column` holds: n for VARCHAR(n); for TEXT, whose 65,535
// bytes hold that many characters only when each takes one byte, 16,383 (every character
// fits in four). nullopt for a column without such a limit (a number, LONGTEXT) and for one
// the schema does not declare. Names as the schema spells them, compared without case.
std::optional<int> textWidth(const QString& table, const QString& column);

// The number of characters of `text` as a server counts them (a character outside the
// Basic Multilingual Plane is one, not two).
int characterCount(const QString& text);

// Whether `text` holds half a character: a UTF-16 surrogate without its other half. No
// database keeps it as it is (a server stores "?" in its place, an SQLite file bytes that
// are no UTF-8), so a save refuses it (tooLongFor) rather than store something else than
// the window shows.
bool hasHalfCharacter(const QString& text);

// Whether `text` fits `table`.`column` (a column without a limit takes any text).
bool fitsColumn(const QString& table, const QString& column, const QString& text);

// The Thai refusal of a save whose field `field` (as the form names it) holds more than
// `width` characters: nothing was saved, shorten it and save again.
QString tooLongText(const QString& field, int width);

// The Thai refusal of a save whose field `field` holds half a character (hasHalfCharacter):
// nothing was saved, mend it and save again. Without a field: the text to be saved.
QString halfCharacterText(const QString& field);

// The refusal for `text` of field `field` written to `table`.`column`: longer than the
// column holds, or holding half a character; nullopt when the column keeps it as it is.
std::optional<QString> tooLongFor(const QString& field, const QString& table, const QString& column,
                                  const QString& text);

}  // namespace att::db
