#pragma once
// The terminal tool's settings file and its small shared routines: ini reading and
// writing by the profile rules, appending a line to a text file, fixed-width alignment
// of export fields, the list of export layouts, where a child window goes when centred,
// and the stored server password.

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

namespace att::terminaltool {

// The one section of the settings file and its keys.
inline const QString kSection = QStringLiteral("text");
namespace key {
inline const QString IP = QStringLiteral("IP");
inline const QString Port = QStringLiteral("Port");
inline const QString IPSQL = QStringLiteral("IPSQL");
inline const QString PORTSQL = QStringLiteral("PORTSQL");
inline const QString USERSQL = QStringLiteral("USERSQL");
inline const QString PASSSQL = QStringLiteral("PASSSQL");
inline const QString FormatName = QStringLiteral("FormatName");
// The password of the terminal system server's own login (the network library), sealed.
inline const QString PASSZOF = QStringLiteral("PASSZOF");
}  // namespace key

// The server login password when the settings file holds none.
inline const QString kDefaultZofPassword = QStringLiteral("drapsil");
// The server login password the settings file gives.
QString zofPassword(const QString& settingsFile);

// `text` without the spaces at either end (tabs and other blanks stay), as the tool trims
// typed and read values.
QString trimSpaces(const QString& text);

// Writes one key; true when written. A missing file is created.
bool WriteIniValue(const QString& section, const QString& key, const QString& value, const QString& file);
// One key's value, cut to 254 characters and trimmed of blanks; a missing file or key
// gives the default, trimmed.
QString ReadIniValue(const QString& section, const QString& key, const QString& defaultValue, const QString& file);
// One key's value cut to 255 characters; a missing key, like an empty value, gives "".
QString ReadIniString(const QString& section, const QString& key, const QString& file);

// Appends `text` and CR LF in code page 874, creating the file when missing; false when
// the file cannot be opened.
bool AppendTextLine(const QString& text, const QString& file);

// Pads or cuts `text` to `width` by the caller's `length` of it: width 0 or less gives ""
// and a length of width or more the first `width` characters (text unchanged); otherwise
// `pad` is added once for each missing unit, after the text (alignment 0), before it (1)
// or on both sides (2, the extra one after the text when the difference is odd), the
// result is stored back into `text` and returned. Any other alignment adds nothing.
QString AlignText(QString& text, int length, int width, int alignment, const QString& pad);

// The position scramble of older settings files: each character's code page 874 code
// plus (Encode) or minus (Decode) its position, 1 for the first. Decode gives "" when a
// character would fall below a printable code (a value in no such form).
QString EncodeByPosition(const QString& text);
QString DecodeByPosition(const QString& text);

// The form in which PASSSQL is stored: the password sealed for this user, as Base64; ""
// when it cannot be sealed.
QString ProtectServerPassword(const QString& password);
// The password of a stored PASSSQL value: the sealed form, else the position scramble;
// "" when it is neither.
QString ServerPasswordFrom(const QString& stored);

// The names of the export layouts (the "*.ini" files of `formatFolder`, by name, without
// their last four characters); the folder is made when missing.
QStringList LoadFormatList(const QString& formatFolder);

// Where a child goes when centred in a parent of `parent` size: half the room less 1500
// twips to the left and 1000 up, never above or left of the parent's corner.
QPoint centredPosition(QSize parent, QSize child);

}  // namespace att::terminaltool
