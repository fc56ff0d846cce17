#pragma once
// An updater pass under test: the attendance database on the test's backend, the clock's
// file made from the delivered script in the test's folder, the registry values the pass
// reads, and a host that records the tray, the program starts and stops and folder opens.

#include "platform/Registry.h"
#include "shared/app/modRegistry.h"
#include "tests/support/TestDb.h"
#include "updater/UpdateRun.h"

#include <QFile>
#include <QStringList>

#include <functional>

namespace att::test {

class RecordingHost : public updater::UpdateRunHost {
public:
    bool acquireInstance() override { return instanceFree; }
    void dismissFinalMessage() override { ++dismissed; }
    void trayAdd(const QString& tip) override { log << "add:" + tip; }
    void traySetTip(const QString& tip) override { tips << tip; }
    void trayFailure(const QString& tip) override { log << "failure:" + tip; }
    void trayBalloon(const QString& title, const QString& body) override { log << "balloon:" + title + "/" + body; }
    void trayRemove() override { log << "remove"; }
    void setStatusLabel(const QString& text) override { label = text; }
    void stopProgram(const QString& name) override { stopped << name; }
    bool startProgram(const QString& program, const QStringList& arguments, bool minimised) override
    {
        started << (program + (arguments.isEmpty() ? QString() : " " + arguments.join(' '))
                    + (minimised ? " [min]" : ""));
        return true;
    }
    void openFolder(const QString& path) override { opened << path; }
    void yield() override
    {
        if (onYield)
            onYield();
    }

    bool instanceFree = true;
    int dismissed = 0;
    QStringList log, tips, stopped, started, opened;
    QString label;
    std::function<void()> onYield;
};

class UpdaterDbTest : public DbTest {
protected:
    void SetUp() override;
    db::Connection& local() { return *local_; }
    db::Connection& server() { return conn(); }
    updater::UpdateConnections connections();
    static void set(const QString& name, const QString& value)
    {
        shared::SaveSettingString(QStringLiteral("HKCU\\Kalvoss"), name, value);
    }
    static QString get(const QString& name) { return shared::GetSettingString(QStringLiteral("HKCU\\Kalvoss"), name); }
    QString localString_;
    std::unique_ptr<db::Connection> local_;
    RecordingHost host_;
    updater::RunFlags flags_;
};

}  // namespace att::test
