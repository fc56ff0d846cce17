/*
 * Matches a freshly captured fingerprint template against the stored ones, and keeps the stored
 * rows between identifications. StoredTemplates::rows() reads SQLite's data version on the watch
 * connection and reads DataFinger again only when that version has moved. IdentifyFingerprint
 * reads the scanner's template size and sets the live template as the base. It then hands each
 * eligible stored row to the scanner until one matches, and sets the lights from the result.
 */
#include "timeclock/Identification.h"

#include "shared/scanner/ScannerTexts.h"

#include <QSqlQuery>

namespace att::timeclock {

qint64 securityValueForLevel(int levelFP) { return scanner::clockSecurityValue(levelFP); }

std::optional<qint64> StoredTemplates::dataVersion()
{
    // Only SQLite is asked. No watch connection, a failed query or a value that is not a number
    // all give no version, and rows() then reads the table again.
    if (!watch_ || watch_->dialect() != db::Dialect::SQLite)
        return std::nullopt;
    try {
        const QVariant v = watch_->scalar(QStringLiteral("PRAGMA data_version"));
        bool ok = false;
        const qint64 version = v.toLongLong(&ok);
        return ok ? std::optional<qint64>(version) : std::nullopt;
    } catch (const db::DbError&) {
        return std::nullopt;
    }
}

const std::vector<StoredTemplates::Stored>& StoredTemplates::rows()
{
    // The version is taken before the read: a change committed while the rows are read
    // moves it again, and the next call reads once more.
    const std::optional<qint64> version = dataVersion();
    // A missing version never passes this test, so without a version every call reads the table
    // again.
    if (loaded_ && version && version == readAt_)
        return rows_;
    // Cleared before the read so that, if forEach throws, loaded_ stays false and the next call
    // starts over instead of returning a partial set of rows.
    loaded_ = false;
    rows_.clear();
    ++reads_;
    lookup_.forEach(QStringLiteral("SELECT HumanID, DataFinger FROM DataFinger"), {}, [this](const QSqlQuery& row) {
        rows_.push_back({row.value(0).toString(), row.value(1).toByteArray()});
        return true;
    });
    readAt_ = version;
    loaded_ = true;
    return rows_;
}

IdentifyOutcome IdentifyFingerprint(platform::ScannerSdk& sdk, StoredTemplates& stored, const QByteArray& live,
                                    const std::optional<QString>& onlyHumanId)
{
    IdentifyOutcome out;
    auto sdkError = [&out](int code, bool beforeWalk) {
        out.kind = IdentifyOutcome::Kind::SdkError;
        out.code = code;
        out.beforeWalk = beforeWalk;
        return out;
    };

    // The template size is read before every identification; no buffer holds more.
    qint64 size = 0;
    if (const int code = sdk.getParam(platform::kParamMaxTemplateSize, size); code != platform::kScannerOk)
        return sdkError(code, true);
    // Example: with a template size of 1000, a 1200-byte live template fails here, before any row
    // is read or any light is set.
    if (size <= 0 || live.isEmpty() || live.size() > size)
        return sdkError(platform::kInvalidArgument, true);
    if (const int code = sdk.setBaseTemplate(live); code != platform::kScannerOk)
        return sdkError(code, true);

    const std::vector<StoredTemplates::Stored>* rows = nullptr;
    try {
        rows = &stored.rows();
    } catch (const db::DbError& e) {
        out.kind = IdentifyOutcome::Kind::DbError;
        out.error = e.text();
        return out;
    }
    for (const StoredTemplates::Stored& row : *rows) {
        if (onlyHumanId && row.humanId != *onlyHumanId)
            continue;
        // Only rows of the asked employee are counted here; with onlyHumanId set, other employees'
        // rows are neither compared nor skipped.
        if (row.templ.isEmpty() || row.templ.size() > size) {
            ++out.skipped;
            continue;
        }
        int matches = 0;
        ++out.compared;
        // A scanner failure during the walk returns at once with beforeWalk false, and no light is
        // set.
        if (const int code = sdk.identify(row.templ, matches); code != platform::kScannerOk)
            return sdkError(code, false);
        if (matches > 0) {
            out.kind = IdentifyOutcome::Kind::Match;
            out.humanId = row.humanId;
            break;
        }
    }

    if (out.kind == IdentifyOutcome::Kind::Match)
        sdk.setDiodesStatus(kLightOn, 0);
    else
        sdk.setDiodesStatus(0, kLightOn);
    return out;
}

}  // namespace att::timeclock
