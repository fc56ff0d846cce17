#pragma once
// The work-status words of the day records and the row colour of each (table LeaveState).

#include "engine/DayWords.h"
#include "shared/db/Database.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

namespace att::records {

// The words that the engine and the records window themselves write or look for.
inline const QString& kStatusNormal = engine::kWorkNormal;
inline const QString& kStatusAbsent = engine::kWorkAbsent;
inline const QString kStatusPublicHoliday = QStringLiteral("วันนักขัตฤกษ์");

// Every LeaveType of LeaveState in LeaveID order. Throws db::DbError.
QStringList workStatusWords(db::Connection& conn);

// The colour of a colour word ("เขียว", "ส้ม", "ฟ้า", "ชมพู", "เทา", "แดง"); nullopt for
// any other word.
std::optional<QColor> colourOfWord(const QString& colourWord);

// The row colour of a work-status word: the colour word of its LeaveState row, nullopt
// when the table does not list the word or its colour word is unknown. Throws db::DbError.
std::optional<QColor> workStatusColour(db::Connection& conn, const QString& statusWord);

}  // namespace att::records
