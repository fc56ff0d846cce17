/*
 * Loads the server's network library on first use, resolves its three entry points, then in one
 * session logs in, asks each controller listed in KelDefinition to hand over its log, and logs
 * out. load() runs at the start of every ImportZofLog and returns at once when the pointers are
 * already set. The library stays loaded until the object is destroyed. Each failure becomes one
 * line in PullResult::problems instead of leaving the call.
 */
#include "export/ZofPull.h"

namespace att::exports {

ZofPull::ZofPull(QString libraryPath, int port) : path_(std::move(libraryPath)), port_(port) {}

ZofPull::~ZofPull()
{
    if (library_.isLoaded())
        library_.unload();
}

bool ZofPull::load(QString& problem)
{
    // init_ is set only after all three symbols resolved, so a non-null init_ means pull_ and
    // terminate_ are set too.
    if (init_)
        return true;
    library_.setFileName(path_);
    if (!library_.load()) {
        problem = QStringLiteral("The network library \"%1\" cannot be loaded: %2").arg(path_, library_.errorString());
        return false;
    }
    auto* init = reinterpret_cast<Init>(library_.resolve("ZofInitializeWithPassword"));
    auto* pull = reinterpret_cast<Pull>(library_.resolve("ZofGetKelRALToZof"));
    auto* terminate = reinterpret_cast<Terminate>(library_.resolve("ZofTerminate"));
    if (!init || !pull || !terminate) {
        problem = QStringLiteral("The network library \"%1\" lacks a function it needs.").arg(path_);
        // Unloading after a partial resolve lets the next call try the file again from the start.
        library_.unload();
        return false;
    }
    init_ = init;
    pull_ = pull;
    terminate_ = terminate;
    return true;
}

PullResult ZofPull::ImportZofLog(db::Connection& zof, const QString& address, const QString& password, int flag)
{
    PullResult result;
    QString problem;
    if (!load(problem)) {
        result.problems << problem;
        return result;
    }
    const QByteArray host = address.toLatin1();
    const QByteArray pwd = password.toUtf8();
    const int login = init_(host.constData(), port_, pwd.constData());
    // Any non-zero login code counts as a refusal; terminate_ still runs to end the session.
    if (login != 0) {
        result.problems << QStringLiteral("The server at \"%1\" refused the login (code %2).").arg(address).arg(login);
        terminate_();
        return result;
    }
    try {
        for (const db::Row& row : zof.rows(QStringLiteral("SELECT KelID FROM KelDefinition"))) {
            bool ok = false;
            const QVariant v = row.value(0);
            // The KelID is read as trimmed text, so " 12 " gives 12, while "A3" or 300 is reported
            // and skipped.
            const qlonglong kel = v.toString().trimmed().toLongLong(&ok);
            if (!ok || kel < 0 || kel > 255) {
                result.problems << QStringLiteral("The controller number \"%1\" is not a number from 0 to 255.").arg(v.toString());
                continue;
            }
            ++result.requests;
            // requests counts every pull sent, including ones that then return a failure code;
            // flag is passed as 0 or 1.
            const int r = pull_(int(kel), flag ? 1 : 0);
            if (r != 0)
                result.problems << QStringLiteral("Controller %1 did not hand over its log (code %2).").arg(kel).arg(r);
        }
    } catch (const db::DbError& e) {
        // A failing query ends the loop but still reaches terminate_ below.
        result.problems << e.text();
    }
    terminate_();
    return result;
}

}  // namespace att::exports
