#include "timeclock/Identification.h"

#include "shared/scanner/ScannerTexts.h"

#include <QSqlQuery>

namespace att::timeclock {

qint64 securityValueForLevel(int levelFP) { return scanner::clockSecurityValue(levelFP); }

IdentifyOutcome IdentifyFingerprint(platform::ScannerSdk& sdk, db::Connection& lookup, const QByteArray& live,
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
    if (size <= 0 || live.isEmpty() || live.size() > size)
        return sdkError(platform::kInvalidArgument, true);
    if (const int code = sdk.setBaseTemplate(live); code != platform::kScannerOk)
        return sdkError(code, true);

    QString sql = QStringLiteral("SELECT HumanID, DataFinger FROM DataFinger");
    QVariantList params;
    if (onlyHumanId) {
        sql += QStringLiteral(" WHERE HumanID = ?");
        params.append(lookup.bindable(*onlyHumanId));
    }
    int walkError = platform::kScannerOk;
    try {
        lookup.forEach(sql, params, [&](const QSqlQuery& row) {
            const QByteArray stored = row.value(1).toByteArray();
            if (stored.isEmpty() || stored.size() > size) {
                ++out.skipped;
                return true;
            }
            int matches = 0;
            ++out.compared;
            walkError = sdk.identify(stored, matches);
            if (walkError != platform::kScannerOk)
                return false;
            if (matches > 0) {
                out.kind = IdentifyOutcome::Kind::Match;
                out.humanId = row.value(0).toString();
                return false;
            }
            return true;
        });
    } catch (const db::DbError& e) {
        out.kind = IdentifyOutcome::Kind::DbError;
        out.error = e.text();
        out.humanId.clear();
        return out;
    }
    if (walkError != platform::kScannerOk)
        return sdkError(walkError, false);

    if (out.kind == IdentifyOutcome::Kind::Match)
        sdk.setDiodesStatus(kLightOn, 0);
    else
        sdk.setDiodesStatus(0, kLightOn);
    return out;
}

}  // namespace att::timeclock
