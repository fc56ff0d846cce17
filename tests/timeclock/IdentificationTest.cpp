// Fingerprint identification at the clock: the walk over the stored templates, the capture
// driver with scripted presentations on the simulated scanner, and the clock window wired
// to it. The clock's templates live only in its local SQLite file.

#include "platform/Clock.h"
#include "platform/Registry.h"
#include "platform/ScriptedPrompt.h"
#include "platform/SimulatedScanner.h"
#include "platform/RecordingSound.h"
#include "shared/app/modRegistry.h"
#include "shared/ui/GreyImageView.h"
#include "tests/shared/UiTestUtil.h"
#include "tests/support/TestDb.h"
#include "timeclock/ClockPanels.h"
#include "timeclock/Identification.h"
#include "timeclock/ScanControl.h"
#include "timeclock/frmMain.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace att;
using namespace att::timeclock;
using platform::SimulatedScanner;
using Kind = IdentifyOutcome::Kind;
using Light = QPair<int, int>;

namespace {

const Light kGreenLight{130, 0};
const Light kRedLight{0, 130};

// A simulated scanner whose comparisons or security setting can be made to fail. It counts
// the threads its captures run on while they live, so that tests can tell a capture thread
// that outlives its stop; the count ignores the process's other threads (Qt starts some of
// its own). A thread is counted off by the thread itself as it ends, and its end can be made
// slow, so a stop that does not wait for the thread is seen every time.
class FailingScanner : public SimulatedScanner {
    struct CaptureThreads {
        std::atomic<int> live{0};
        std::atomic<int> endDelayMs{0};
    };
    // Lives on a capture thread from its first capture to the thread's end: a thread_local
    // object is destroyed on its own thread as that ends, before a join of the thread
    // returns.
    struct CaptureThreadMark {
        explicit CaptureThreadMark(std::shared_ptr<CaptureThreads> t) : threads(std::move(t)) { ++threads->live; }
        ~CaptureThreadMark()
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(threads->endDelayMs.load()));
            --threads->live;
        }
        std::shared_ptr<CaptureThreads> threads;
    };

public:
    int enroll(int reserved, int purpose, QByteArray& templ) override
    {
        thread_local CaptureThreadMark mark(threads_);
        return SimulatedScanner::enroll(reserved, purpose, templ);
    }
    // Capture threads that have not ended yet.
    int liveCaptureThreads() const { return threads_->live.load(); }
    // How long a capture thread still takes to end once its capture has returned.
    void setThreadEndDelay(int ms) { threads_->endDelayMs = ms; }
    int identifyCode = platform::kScannerOk;
    int securityCode = platform::kScannerOk;
    int identify(const QByteArray& candidate, int& matches) override
    {
        if (identifyCode != platform::kScannerOk) {
            matches = 0;
            return identifyCode;
        }
        return SimulatedScanner::identify(candidate, matches);
    }
    int setParam(int param, qint64 value) override
    {
        if (param == platform::kParamSecurity && securityCode != platform::kScannerOk)
            return securityCode;
        return SimulatedScanner::setParam(param, value);
    }

private:
    std::shared_ptr<CaptureThreads> threads_ = std::make_shared<CaptureThreads>();
};

// The clock's local file with three employees and their templates: 0001 finger 1,
// 0002 fingers 2 and 7, 0003 no template.
class LocalFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(platform::Registry::defaultPath());
        const QString path = test::createLocalFile(db::LocalFile::ClockDatabase, dir_.path());
        connString_ = test::localFileConnection(path);
        db_ = db::Connection::open(connString_);
        db_->exec("INSERT INTO nPosition (PosID, PositionName, DepartmentName) VALUES ('101', 'ช่าง', 'ผลิต')");
        db_->exec("INSERT INTO Employee (HumanID, InidialTH, Name, PosID, UseKeys) VALUES "
                  "('0001', 'นาย', 'สมชาย', '101', 0), ('0002', 'นาง', 'สมศรี', '101', 0), "
                  "('0003', 'นาย', 'ไม่มีนิ้ว', '101', 0)");
        addTemplate("0001", SimulatedScanner::templateFor(1));
        addTemplate("0002", SimulatedScanner::templateFor(2));
        addTemplate("0002", SimulatedScanner::templateFor(7));
        env_.programFolder = dir_.path();
        env_.install = readInstallSettings(env_.programFolder);
        env_.options = ClockOptions::defaults(env_.programFolder, env_.install.defaultAppPwd);
        env_.options.terminalId = "GATE";
        env_.lookup = db::Connection::open(connString_);
        env_.record = db::Connection::open(connString_);
    }

    void addTemplate(const QString& humanId, const QByteArray& templ)
    {
        db_->exec("INSERT INTO DataFinger (HumanID, FingerID, DataFinger) VALUES (?, 1, ?)", {humanId, templ});
    }
    IdentifyOutcome identify(int finger, const std::optional<QString>& only = std::nullopt)
    {
        return IdentifyFingerprint(scanner_, *env_.lookup, SimulatedScanner::templateFor(finger), only);
    }
    std::vector<db::Row> punches()
    {
        return db_->rows("SELECT TerminalID, HumanID, StampDateTime, StampStat, Process, Upload FROM tblTransaction");
    }

    QTemporaryDir dir_;
    QString connString_;
    std::unique_ptr<db::Connection> db_;
    ClockEnv env_;
    FailingScanner scanner_;
    platform::ScannerScope scannerScope_{scanner_};
    platform::ScriptedPrompt prompt_;
    platform::PromptScope promptScope_{prompt_};
    platform::RecordingSound sound_;
    platform::SoundScope soundScope_{sound_};
    platform::TestClock clock_{QDateTime(QDate(2026, 3, 5), QTime(8, 0, 0))};
    platform::ClockScope clockScope_{clock_};
};

TEST(SecurityLevel, ValuesForTheLevels)
{
    const std::pair<int, qint64> cases[] = {{0, 800000}, {1, 220000}, {2, 110000}, {3, 50000},
                                            {4, 1},      {5, 1},      {-1, 1},     {32767, 1}};
    for (const auto& [level, value] : cases)
        EXPECT_EQ(securityValueForLevel(level), value) << level;
}

// ---- the walk over the stored templates ----

using IdentificationTest = LocalFileTest;

TEST_F(IdentificationTest, MatchNoMatchAndLights)
{
    scanner_.initialize();
    IdentifyOutcome r = identify(7);
    EXPECT_EQ(r.kind, Kind::Match);
    EXPECT_EQ(r.humanId, "0002");
    EXPECT_EQ(r.compared, 3);
    EXPECT_EQ(scanner_.diodeCalls().last(), kGreenLight);

    r = identify(9);
    EXPECT_EQ(r.kind, Kind::NoMatch);
    EXPECT_EQ(r.compared, 3);
    EXPECT_EQ(scanner_.diodeCalls().last(), kRedLight);

    // Only the typed employee's templates.
    EXPECT_EQ(identify(1, QString("0002")).kind, Kind::NoMatch);
    EXPECT_EQ(identify(2, QString("0002")).humanId, "0002");
    EXPECT_EQ(identify(1, QString("0003")).kind, Kind::NoMatch);
    EXPECT_EQ(identify(1, QString("000")).kind, Kind::NoMatch);  // exact text
}

TEST_F(IdentificationTest, FirstMatchInTableOrderWins)
{
    addTemplate("0009", SimulatedScanner::templateFor(4));
    addTemplate("0008", SimulatedScanner::templateFor(4));
    const IdentifyOutcome r = identify(4);
    EXPECT_EQ(r.humanId, "0009");
    EXPECT_EQ(r.compared, 4);
}

TEST_F(IdentificationTest, EmptyTableGivesTheRedLight)
{
    db_->exec("DELETE FROM DataFinger");
    const IdentifyOutcome r = identify(1);
    EXPECT_EQ(r.kind, Kind::NoMatch);
    EXPECT_EQ(r.compared, 0);
    EXPECT_EQ(scanner_.diodeCalls(), QList<Light>{kRedLight});
}

TEST_F(IdentificationTest, TemplatesAddedLaterTakePartAtOnce)
{
    EXPECT_EQ(identify(5).kind, Kind::NoMatch);
    auto updater = db::Connection::open(connString_);
    updater->exec("INSERT INTO DataFinger (HumanID, DataFinger) VALUES ('0003', ?)", {SimulatedScanner::templateFor(5)});
    EXPECT_EQ(identify(5).humanId, "0003");
}

// The templates stay in memory between identifications: the clock's own punches (through
// its record connection) leave them, while a change through another connection (the
// updater) is read at the next identification, also when the updater replaces the table
// with as many rows as before (same count, same row ids).
TEST_F(IdentificationTest, TemplatesStayInMemoryUntilAnotherConnectionWrites)
{
    StoredTemplates stored(*env_.lookup, env_.record.get());
    auto identifyStored = [&](int finger) {
        return IdentifyFingerprint(scanner_, stored, SimulatedScanner::templateFor(finger));
    };
    EXPECT_EQ(identifyStored(1).humanId, "0001");
    EXPECT_EQ(identifyStored(9).kind, Kind::NoMatch);
    EXPECT_EQ(identifyStored(7).humanId, "0002");
    EXPECT_EQ(stored.reads(), 1);
    env_.record->exec("INSERT INTO tblTransaction VALUES ('GATE', '0001', '2569/03/05 08:00:00', 'IN', '0', '0')");
    EXPECT_EQ(identifyStored(2).humanId, "0002");
    EXPECT_EQ(stored.reads(), 1);

    auto updater = db::Connection::open(connString_);
    updater->exec("INSERT INTO DataFinger (HumanID, DataFinger) VALUES ('0003', ?)", {SimulatedScanner::templateFor(5)});
    EXPECT_EQ(identifyStored(5).humanId, "0003");
    EXPECT_EQ(stored.reads(), 2);

    {
        db::Transaction tx(*updater);
        const auto rows = updater->rows("SELECT HumanID, DataFinger FROM DataFinger");
        updater->exec("DELETE FROM DataFinger");
        for (const db::Row& r : rows)
            updater->exec("INSERT INTO DataFinger (HumanID, DataFinger) VALUES (?, ?)",
                          {r[0], r[0].toString() == "0003" ? SimulatedScanner::templateFor(6) : r[1].toByteArray()});
        tx.commit();
    }
    EXPECT_EQ(identifyStored(5).kind, Kind::NoMatch);
    EXPECT_EQ(identifyStored(6).humanId, "0003");
    EXPECT_EQ(stored.reads(), 3);
    // Only the typed employee's rows, from memory.
    EXPECT_EQ(IdentifyFingerprint(scanner_, stored, SimulatedScanner::templateFor(6), QString("0002")).compared, 2);
    EXPECT_EQ(stored.reads(), 3);
}

TEST_F(IdentificationTest, OversizedAndEmptyTemplatesAreSkipped)
{
    db_->exec("DELETE FROM DataFinger");
    // Finger 3's template with bytes beyond the scanner's template size, then an empty and
    // a null template, then the real one.
    QByteArray oversized = SimulatedScanner::templateFor(3);
    oversized.append(QByteArray(platform::kMaxTemplateBytes + 1 - oversized.size(), 'x'));
    addTemplate("0001", oversized);
    addTemplate("0002", QByteArray(""));
    db_->exec("INSERT INTO DataFinger (HumanID, DataFinger) VALUES ('0002', NULL)");
    addTemplate("0003", SimulatedScanner::templateFor(3));
    const IdentifyOutcome r = identify(3);
    EXPECT_EQ(r.kind, Kind::Match);
    EXPECT_EQ(r.humanId, "0003");
    EXPECT_EQ(r.skipped, 3);
    EXPECT_EQ(r.compared, 1);
    // A template of exactly the template size still takes part (and does not match).
    addTemplate("0001", QByteArray(platform::kMaxTemplateBytes, 'y'));
    EXPECT_EQ(identify(8).compared, 2);
}

TEST_F(IdentificationTest, ScannerAndDatabaseErrors)
{
    scanner_.identifyCode = platform::kRetriesOverflow;
    IdentifyOutcome r = identify(1);
    EXPECT_EQ(r.kind, Kind::SdkError);
    EXPECT_EQ(r.code, platform::kRetriesOverflow);
    EXPECT_FALSE(r.beforeWalk);
    EXPECT_EQ(r.compared, 1);  // the walk ends at the first error
    EXPECT_TRUE(scanner_.diodeCalls().isEmpty());

    scanner_.identifyCode = platform::kScannerOk;
    r = IdentifyFingerprint(scanner_, *env_.lookup, QByteArray(), std::nullopt);
    EXPECT_EQ(r.kind, Kind::SdkError);
    EXPECT_TRUE(r.beforeWalk);
    r = IdentifyFingerprint(scanner_, *env_.lookup, QByteArray(platform::kMaxTemplateBytes + 1, 'z'), std::nullopt);
    EXPECT_TRUE(r.beforeWalk);

    scanner_.setConnected(false);
    r = identify(1);
    EXPECT_EQ(r.code, platform::kDeviceNotConnected);
    EXPECT_TRUE(r.beforeWalk);
    scanner_.setConnected(true);

    db_->exec("DROP TABLE DataFinger");
    r = identify(1);
    EXPECT_EQ(r.kind, Kind::DbError);
    EXPECT_FALSE(r.error.isEmpty());
}

// ---- the capture driver ----

class ScanControlTest : public LocalFileTest {
protected:
    void SetUp() override
    {
        LocalFileTest::SetUp();
        control_ = std::make_unique<ScanControl>(env_, scanner_);
        messages_ = std::make_unique<QSignalSpy>(control_.get(), &ScanControl::message);
        matched_ = std::make_unique<QSignalSpy>(control_.get(), &ScanControl::matched);
        failed_ = std::make_unique<QSignalSpy>(control_.get(), &ScanControl::identificationFailed);
        countdowns_ = std::make_unique<QSignalSpy>(control_.get(), &ScanControl::promptCountdown);
    }
    void TearDown() override
    {
        control_.reset();
        LocalFileTest::TearDown();
    }

    // A capture is under way and waits; `finger` is put on; the handed-over template
    // arms Timer1 "0" (automatic) or Timer2 (verification), whose handler runs at once.
    void presentAndMatch(int finger, bool verify = false)
    {
        ASSERT_TRUE(scanner_.waitUntilWaiting(30000));
        scanner_.present(finger);
        QTimer* timer = verify ? control_->Timer2 : control_->Timer1;
        ASSERT_TRUE(QTest::qWaitFor([&] { return timer->isActive(); }, 30000));
        EXPECT_EQ(timer->interval(), 20);
        if (!verify) {
            EXPECT_EQ(control_->timer1Tag(), "0");
        }
        verify ? control_->Timer2_Timer() : control_->Timer1_Timer();
    }
    // Timer1 "1": the next automatic capture.
    void nextCapture()
    {
        ASSERT_TRUE(control_->Timer1->isActive());
        EXPECT_EQ(control_->timer1Tag(), "1");
        EXPECT_EQ(control_->Timer1->interval(), 1500);
        control_->Timer1_Timer();
    }
    QStringList messageTexts() const
    {
        QStringList out;
        for (const auto& args : *messages_)
            out << args.at(0).toString();
        return out;
    }

    std::unique_ptr<ScanControl> control_;
    std::unique_ptr<QSignalSpy> messages_, matched_, failed_, countdowns_;
};

TEST_F(ScanControlTest, StartSetsTheScannerUp)
{
    env_.options.levelFP = 2;
    QSignalSpy pictures(control_.get(), &ScanControl::pictureReset);
    ASSERT_TRUE(control_->SetVuqStart());
    EXPECT_TRUE(scanner_.initialized());
    EXPECT_EQ(scanner_.param(platform::kParamFrameSource), 1);
    EXPECT_EQ(scanner_.param(platform::kParamSecurity), 110000);
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(pictures[0], (QVariantList{SimulatedScanner::kFrameWidth, SimulatedScanner::kFrameHeight}));
    EXPECT_TRUE(messages_->isEmpty());
    EXPECT_TRUE(prompt_.requests().isEmpty());
}

TEST_F(ScanControlTest, AutomaticCycleMatchNoMatchAndTheNextCapture)
{
    QSignalSpy numbered(control_.get(), &ScanControl::numberedMessage);
    QSignalSpy frames(control_.get(), &ScanControl::frame);
    ASSERT_TRUE(control_->SetVuqStart());
    control_->startAutoScan();
    EXPECT_TRUE(control_->Timer5->isActive());
    EXPECT_EQ(control_->Timer5->interval(), 1000);
    control_->Timer5_Timer();
    EXPECT_FALSE(control_->capturing());
    control_->Timer5_Timer();
    EXPECT_TRUE(control_->capturing());
    EXPECT_FALSE(control_->Timer5->isActive());

    presentAndMatch(7);
    ASSERT_EQ(matched_->size(), 1);
    EXPECT_EQ(matched_->at(0).at(0).toString(), "0002");
    EXPECT_EQ(scanner_.diodeCalls().last(), kGreenLight);
    EXPECT_EQ(shared::GetSettingString(kClockKey, "UpdateTavrel"), "False");
    EXPECT_EQ(control_->fingerState(), platform::kSignalTakeOff);
    EXPECT_EQ(countdowns_->size(), 1);
    // The callback's signals reached the window thread as prompts 5 and 6, the frames too.
    EXPECT_EQ(numbered.size(), 2);
    EXPECT_EQ(numbered[0].at(0).toInt(), 5);
    EXPECT_EQ(numbered[1].at(0).toInt(), 6);
    ASSERT_FALSE(frames.isEmpty());
    EXPECT_EQ(frames[0].at(0).toByteArray().size(), SimulatedScanner::kFrameWidth * SimulatedScanner::kFrameHeight);

    nextCapture();
    presentAndMatch(9);
    EXPECT_EQ(matched_->size(), 1);
    ASSERT_EQ(failed_->size(), 1);
    EXPECT_EQ(failed_->at(0).at(0).toString(), "");  // the default "Not found your fingerprint"
    EXPECT_EQ(scanner_.diodeCalls().last(), kRedLight);
    EXPECT_EQ(countdowns_->size(), 2);

    // A template the updater adds now takes part in the next identification.
    auto updater = db::Connection::open(connString_);
    updater->exec("INSERT INTO DataFinger (HumanID, DataFinger) VALUES ('0003', ?)", {SimulatedScanner::templateFor(9)});
    nextCapture();
    presentAndMatch(9);
    EXPECT_EQ(matched_->last().at(0).toString(), "0003");
    EXPECT_TRUE(messages_->isEmpty());
}

TEST_F(ScanControlTest, RecordButtonLimitsOnlyTheNextMatch)
{
    ASSERT_TRUE(control_->SetVuqStart());
    control_->StartAutoScanThread();
    control_->limitNextMatchTo("0001");
    presentAndMatch(2);  // 0002's finger, matched against 0001's templates only
    EXPECT_TRUE(matched_->isEmpty());
    EXPECT_EQ(failed_->size(), 1);
    EXPECT_FALSE(control_->typedEmployee());
    nextCapture();
    presentAndMatch(2);  // against all again
    ASSERT_EQ(matched_->size(), 1);
    EXPECT_EQ(matched_->at(0).at(0).toString(), "0002");
}

TEST_F(ScanControlTest, TypedIdVerification)
{
    QSignalSpy ended(control_.get(), &ScanControl::verifyEnded);
    ASSERT_TRUE(control_->SetVuqStart());
    shared::SaveSettingString(kClockKey, "UpdateFinger", "True");
    // A second ID confirmed while the first waits for its finger takes its place.
    ASSERT_TRUE(control_->StartVerifyThread("0001"));
    ASSERT_TRUE(scanner_.waitUntilWaiting(30000));
    ASSERT_TRUE(control_->StartVerifyThread("0002"));
    EXPECT_EQ(scanner_.liveCaptureThreads(), 1);  // still the one capture
    presentAndMatch(7, true);
    ASSERT_EQ(matched_->size(), 1);
    EXPECT_EQ(matched_->at(0).at(0).toString(), "0002");
    EXPECT_EQ(scanner_.diodeCalls().last(), kGreenLight);
    EXPECT_EQ(ended.size(), 1);
    EXPECT_EQ(shared::GetSettingString(kClockKey, "UpdateFinger"), "False");
    EXPECT_FALSE(control_->Timer1->isActive());  // no automatic capture follows

    // Another employee's finger fails; the employee without templates always fails.
    ASSERT_TRUE(control_->StartVerifyThread("0002"));
    presentAndMatch(1, true);
    ASSERT_TRUE(control_->StartVerifyThread("0003"));
    presentAndMatch(1, true);
    EXPECT_EQ(matched_->size(), 1);
    EXPECT_EQ(failed_->size(), 2);
    EXPECT_EQ(scanner_.diodeCalls().last(), kRedLight);
    EXPECT_EQ(ended.size(), 3);
    EXPECT_EQ(countdowns_->size(), 3);
    EXPECT_EQ(control_->fingerState(), platform::kSignalTakeOff);
}

TEST_F(ScanControlTest, ScannerErrorsWhileMatching)
{
    QSignalSpy ended(control_.get(), &ScanControl::verifyEnded);
    ASSERT_TRUE(control_->SetVuqStart());
    // Verification: an error before the comparisons ends it without a word, an error of a
    // comparison shows its text.
    ASSERT_TRUE(control_->StartVerifyThread("0002"));
    ASSERT_TRUE(scanner_.waitUntilWaiting(30000));
    scanner_.present(7);
    ASSERT_TRUE(QTest::qWaitFor([&] { return control_->Timer2->isActive(); }, 30000));
    scanner_.setConnected(false);
    control_->Timer2_Timer();
    scanner_.setConnected(true);
    EXPECT_TRUE(messages_->isEmpty());
    EXPECT_EQ(ended.size(), 1);
    scanner_.identifyCode = platform::kInternalError;
    ASSERT_TRUE(control_->StartVerifyThread("0002"));
    presentAndMatch(7, true);
    EXPECT_EQ(messageTexts(), QStringList{"Internal SDK error"});
    EXPECT_TRUE(matched_->isEmpty());

    // Automatic cycle: the same error shows; nothing is armed before the next clock tick.
    scanner_.identifyCode = platform::kScannerOk;
    control_->StartAutoScanThread();
    scanner_.identifyCode = platform::kInternalError;
    presentAndMatch(7);
    EXPECT_EQ(messageTexts().size(), 2);
    EXPECT_FALSE(control_->Timer1->isActive());
    EXPECT_FALSE(control_->capturing());
}

TEST_F(ScanControlTest, ErrorTexts)
{
    env_.options.autoScan = true;
    QSignalSpy deviceFailed(control_.get(), &ScanControl::deviceFailed);
    ASSERT_TRUE(control_->SetVuqStart());
    const std::pair<int, const char*> cases[] = {
        {platform::kDeviceNotConnected, "Device is not connect"},
        {1, "Unknown error"},
        {platform::kUnableToCapture, "Unable to capture"},
        {platform::kEmptyFrame, "Empty frame was returned"},
        {platform::kDeviceFailure, "Device failure"},
        {999, "Unknown error"},
    };
    for (const auto& [code, text] : cases) {
        messages_->clear();
        ASSERT_TRUE(control_->StartAutoScanThread());
        ASSERT_TRUE(scanner_.waitUntilWaiting(30000));
        scanner_.presentError(code);
        ASSERT_TRUE(messages_->wait(5000)) << code;
        EXPECT_EQ(messageTexts(), QStringList{text}) << code;
        EXPECT_FALSE(control_->Timer1->isActive()) << code;  // a failed capture arms nothing
    }
    EXPECT_TRUE(deviceFailed.isEmpty());  // with automatic scan on the program goes on

    env_.options.autoScan = false;
    ASSERT_TRUE(control_->StartAutoScanThread());
    EXPECT_FALSE(control_->StartVerifyThread("0002"));  // not while an automatic capture runs
    control_->optionsApplied(true);
    ASSERT_TRUE(control_->SetVuqStart());
    ASSERT_TRUE(control_->StartVerifyThread("0002"));
    ASSERT_TRUE(scanner_.waitUntilWaiting(30000));
    scanner_.presentError(platform::kDeviceFailure);
    ASSERT_TRUE(deviceFailed.wait(30000));
    EXPECT_EQ(messageTexts().last(), "Device failure");
}

TEST_F(ScanControlTest, FailedSecuritySettingShowsErr5First)
{
    scanner_.securityCode = platform::kInvalidArgument;
    QStringList order;
    QObject::connect(control_.get(), &ScanControl::message, [&](const QString& t) {
        order << QString("line: %1 after %2 boxes").arg(t).arg(prompt_.requests().size());
    });
    EXPECT_TRUE(control_->SetVuqStart());
    ASSERT_EQ(prompt_.requests().size(), 1);
    EXPECT_EQ(prompt_.last().text, "err5");
    EXPECT_EQ(order, QStringList{"line: Invalid argument function call after 1 boxes"});
}

TEST_F(ScanControlTest, DisconnectedScannerAtStart)
{
    scanner_.setConnected(false);
    EXPECT_FALSE(control_->SetVuqStart());  // no frame size: the picture cannot be prepared
    EXPECT_FALSE(control_->started());
    EXPECT_EQ(prompt_.last().text, "err5");
    EXPECT_EQ(messageTexts(), QStringList(5, QStringLiteral("Device is not connect")));
}

TEST_F(ScanControlTest, OverflowRestartsOnTheClockTick)
{
    env_.options.autoScan = true;
    ASSERT_TRUE(control_->SetVuqStart());
    control_->StartAutoScanThread();
    ASSERT_TRUE(scanner_.waitUntilWaiting(30000));
    scanner_.presentError(platform::kRetriesOverflow);
    ASSERT_TRUE(messages_->wait(5000));
    EXPECT_EQ(messageTexts(), QStringList{"Number of retries is overflow"});
    EXPECT_TRUE(control_->restartPending());
    EXPECT_FALSE(control_->capturing());
    EXPECT_FALSE(control_->Timer1->isActive());

    control_->limitNextMatchTo("0001");
    const int starts = scanner_.initializeCount();
    control_->clockTick();
    EXPECT_FALSE(control_->restartPending());
    EXPECT_EQ(scanner_.initializeCount(), starts + 1);
    EXPECT_FALSE(control_->typedEmployee());
    EXPECT_EQ(control_->fingerState(), platform::kSignalTakeOff);
    EXPECT_EQ(countdowns_->size(), 1);
    nextCapture();
    presentAndMatch(7);
    EXPECT_EQ(matched_->last().at(0).toString(), "0002");
    control_->clockTick();  // nothing pending: nothing happens
    EXPECT_EQ(scanner_.initializeCount(), starts + 1);

    // An overflow in the comparisons restarts the same way; in typed-ID mode no automatic
    // capture follows.
    env_.options.autoScan = false;
    control_->Timer1->stop();
    scanner_.identifyCode = platform::kRetriesOverflow;
    ASSERT_TRUE(control_->StartVerifyThread("0002"));
    presentAndMatch(7, true);
    EXPECT_TRUE(control_->restartPending());
    scanner_.identifyCode = platform::kScannerOk;
    control_->clockTick();
    EXPECT_FALSE(control_->restartPending());
    EXPECT_FALSE(control_->Timer1->isActive());
}

// Any failed capture or identification, not only the overflow, is followed at the next
// clock tick by a capture that takes a finger; only the overflow starts the scanner again.
TEST_F(ScanControlTest, EveryScannerErrorCapturesAgainFromTheNextTick)
{
    env_.options.autoScan = true;
    ASSERT_TRUE(control_->SetVuqStart());
    const int starts = scanner_.initializeCount();
    struct Case {
        int code;
        bool whileMatching;
    };
    const Case cases[] = {
        {platform::kUnableToCapture, false}, {platform::kDeviceNotConnected, false}, {platform::kEmptyFrame, false},
        {platform::kDeviceFailure, false},   {platform::kUnableToCapture, true},     {platform::kInternalError, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << (c.whileMatching ? " while matching" : " while capturing"));
        messages_->clear();
        const qsizetype countdowns = countdowns_->size();
        ASSERT_TRUE(control_->StartAutoScanThread());
        ASSERT_TRUE(scanner_.waitUntilWaiting(30000));
        if (c.whileMatching) {
            scanner_.identifyCode = c.code;
            presentAndMatch(7);
            scanner_.identifyCode = platform::kScannerOk;
        } else {
            scanner_.presentError(c.code);
            ASSERT_TRUE(QTest::qWaitFor([&] { return control_->restartPending(); }, 30000));
        }
        EXPECT_EQ(messages_->size(), 1);
        EXPECT_TRUE(control_->restartPending());
        EXPECT_FALSE(control_->capturing());
        EXPECT_FALSE(control_->Timer1->isActive());

        // The employee who typed an ID meanwhile is matched at the capture that follows.
        control_->clockTick();
        EXPECT_FALSE(control_->restartPending());
        EXPECT_EQ(countdowns_->size(), countdowns + 1);
        EXPECT_EQ(control_->fingerState(), platform::kSignalTakeOff);
        control_->limitNextMatchTo("0001");
        nextCapture();
        EXPECT_TRUE(control_->capturing());
        presentAndMatch(1);
        EXPECT_EQ(matched_->last().at(0).toString(), "0001");
        control_->Timer1->stop();
        control_->clockTick();  // nothing pending: nothing armed
        EXPECT_FALSE(control_->Timer1->isActive());
    }
    EXPECT_EQ(scanner_.initializeCount(), starts);  // the scanner was not started again

    // Typed-ID mode: a failed verification capture gives the record button back through
    // the prompt countdown at the next tick, and the next ID is verified by a new capture.
    env_.options.autoScan = false;
    ASSERT_TRUE(control_->StartVerifyThread("0002"));
    ASSERT_TRUE(scanner_.waitUntilWaiting(30000));
    scanner_.presentError(platform::kUnableToCapture);
    ASSERT_TRUE(QTest::qWaitFor([&] { return control_->restartPending(); }, 30000));
    const qsizetype countdowns = countdowns_->size();
    control_->clockTick();
    EXPECT_EQ(countdowns_->size(), countdowns + 1);
    EXPECT_FALSE(control_->Timer1->isActive());
    EXPECT_FALSE(control_->capturing());
    ASSERT_TRUE(control_->StartVerifyThread("0002"));
    presentAndMatch(7, true);
    EXPECT_EQ(matched_->last().at(0).toString(), "0002");
}

TEST_F(ScanControlTest, LightTimer)
{
    ASSERT_TRUE(control_->SetVuqStart());
    control_->StartAutoScanThread();
    ASSERT_TRUE(QTest::qWaitFor([&] { return control_->fingerState() == platform::kSignalPutFinger; }, 30000));
    EXPECT_TRUE(control_->Timer3->isActive());
    EXPECT_EQ(control_->Timer3->interval(), 500);
    control_->Timer3_Timer();
    EXPECT_EQ(scanner_.diodeCalls(), QList<Light>{Light(1, 1)});
    control_->stopLightTimer();
    EXPECT_FALSE(control_->Timer3->isActive());

    // The options' OK: light timer off, finger state 0; the capture goes on.
    control_->startLightTimer();
    control_->optionsApplied(false);
    EXPECT_FALSE(control_->Timer3->isActive());
    EXPECT_EQ(control_->fingerState(), 0);
    control_->Timer3_Timer();
    EXPECT_EQ(scanner_.diodeCalls().size(), 1);  // no finger asked for: no light
    EXPECT_TRUE(control_->capturing());
}

TEST_F(ScanControlTest, AutomaticScanSwitchedOffStopsTheCaptureAndTheScanner)
{
    ASSERT_TRUE(control_->SetVuqStart());
    control_->StartAutoScanThread();
    ASSERT_TRUE(scanner_.waitUntilWaiting(30000));
    control_->optionsApplied(true);
    EXPECT_FALSE(control_->capturing());
    EXPECT_EQ(scanner_.liveCaptureThreads(), 0);
    EXPECT_EQ(scanner_.terminateCount(), 1);
    EXPECT_FALSE(scanner_.initialized());
    QTest::qWait(50);
    EXPECT_TRUE(messages_->isEmpty());  // the cancelled capture reports nothing
}

TEST_F(ScanControlTest, CloseDownWhileACaptureIsBlocked)
{
    scanner_.setThreadEndDelay(200);  // the close-down waits for the thread, not only its capture
    ASSERT_TRUE(control_->SetVuqStart());
    QSignalSpy frames(control_.get(), &ScanControl::frame);
    control_->StartAutoScanThread();
    ASSERT_TRUE(scanner_.waitUntilWaiting(30000));
    EXPECT_EQ(scanner_.liveCaptureThreads(), 1);
    control_->shutdown();
    EXPECT_FALSE(control_->capturing());
    EXPECT_EQ(scanner_.liveCaptureThreads(), 0);
    EXPECT_EQ(scanner_.terminateCount(), 1);
    control_->shutdown();
    EXPECT_EQ(scanner_.terminateCount(), 1);
    EXPECT_FALSE(control_->StartAutoScanThread());
    QTest::qWait(50);
    EXPECT_TRUE(messages_->isEmpty());
    EXPECT_TRUE(matched_->isEmpty());
    EXPECT_TRUE(frames.isEmpty());
    EXPECT_FALSE(control_->Timer1->isActive());

    // Destroying the driver while a capture waits ends it as well.
    control_ = std::make_unique<ScanControl>(env_, scanner_);
    ASSERT_TRUE(control_->SetVuqStart());
    control_->StartAutoScanThread();
    ASSERT_TRUE(scanner_.waitUntilWaiting(30000));
    control_.reset();
    EXPECT_EQ(scanner_.liveCaptureThreads(), 0);
}

// ---- the clock window with the driver ----

class ClockScanWindowTest : public LocalFileTest {
protected:
    void SetUp() override
    {
        LocalFileTest::SetUp();
        SaveOptions(env_.options, false);
    }
    frmMain& window()
    {
        if (!main_)
            (main_ = std::make_unique<frmMain>(env_))->show();
        return *main_;
    }
    // The automatic cycle's start delay passes.
    void startCycle()
    {
        ScanControl* s = window().scanner();
        ASSERT_TRUE(s->Timer5->isActive());
        s->Timer5_Timer();
        s->Timer5_Timer();
    }
    void putFinger(int finger)
    {
        ASSERT_TRUE(scanner_.waitUntilWaiting(30000));
        scanner_.present(finger);
        ScanControl* s = window().scanner();
        ASSERT_TRUE(QTest::qWaitFor([&] { return s->Timer1->isActive() || s->Timer2->isActive(); }, 30000));
        s->Timer1->isActive() ? s->Timer1_Timer() : s->Timer2_Timer();
    }
    std::unique_ptr<frmMain> main_;
};

TEST_F(ClockScanWindowTest, AutomaticMatchWritesThePunch)
{
    env_.options.autoScan = true;
    frmMain& w = window();
    EXPECT_EQ(w.FingerImg->size(), QSize(110, 170));
    EXPECT_EQ(w.FingerImg->image().size(), QSize(SimulatedScanner::kFrameWidth, SimulatedScanner::kFrameHeight));
    startCycle();
    putFinger(1);
    EXPECT_EQ(punches(), (std::vector<db::Row>{{"GATE", "0001", "2569/03/05 08:00:00", "IN", "0", "0"}}));
    EXPECT_EQ(w.picStatus->text(), "Verify your fingerprint success");
    EXPECT_TRUE(w.picUserInfo->isVisible());
    EXPECT_EQ(w.picUserInfo->lbUserID->text(), "0001");
    EXPECT_EQ(scanner_.diodeCalls().last(), kGreenLight);
    EXPECT_EQ(w.promptCountdown(), 10);
    EXPECT_EQ(sound_.played(), (QStringList{env_.options.txtFpSearch, env_.options.txtFpIden}));
    // The live frames reached the finger picture.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QImage image = w.FingerImg->image();
            const QPoint middle(SimulatedScanner::kFrameWidth / 2, SimulatedScanner::kFrameHeight / 2);
            return image.valid(middle) && image.pixel(middle) != qRgb(0, 0, 0);
        },
        30000));

    if (const QString dir = qEnvironmentVariable("ATT_SCREENSHOT_DIR"); !dir.isEmpty())
        w.grab().save(QDir(dir).filePath("timeclock-finger-match.png"));

    // An unknown finger: the failure state, nothing written.
    w.scanner()->Timer1_Timer();  // the next capture
    putFinger(9);
    EXPECT_EQ(w.picStatus->text(), "Not found your fingerprint");
    EXPECT_FALSE(w.picUserInfo->isVisible());
    EXPECT_EQ(scanner_.diodeCalls().last(), kRedLight);
    EXPECT_EQ(sound_.played().last(), env_.options.txtFpIdenFail);
    EXPECT_EQ(punches().size(), 1u);
}

TEST_F(ClockScanWindowTest, EmptyTemplateTableGivesNotFound)
{
    db_->exec("DELETE FROM DataFinger");
    env_.options.autoScan = true;
    frmMain& w = window();
    startCycle();
    putFinger(1);
    EXPECT_EQ(w.picStatus->text(), "Not found your fingerprint");
    EXPECT_EQ(scanner_.diodeCalls().last(), kRedLight);
    EXPECT_TRUE(punches().empty());
}

TEST_F(ClockScanWindowTest, RecordButtonInAutomaticModeLimitsTheNextFinger)
{
    env_.options.autoScan = true;
    env_.options.keyPad = true;
    frmMain& w = window();
    startCycle();
    w.lbKeyPad->txtUserID->setText("0002");
    QTest::mouseClick(w.lbKeyPad->btnR, Qt::LeftButton);
    EXPECT_FALSE(w.lbKeyPad->btnR->isEnabled());
    EXPECT_EQ(w.scanner()->typedEmployee(), QString("0002"));
    putFinger(1);
    EXPECT_EQ(w.picStatus->text(), "Not found your fingerprint");
    EXPECT_TRUE(punches().empty());
    w.scanner()->Timer1_Timer();
    putFinger(1);
    ASSERT_EQ(punches().size(), 1u);
    EXPECT_EQ(punches()[0][1], "0001");
}

TEST_F(ClockScanWindowTest, TypedIdVerifiedByFinger)
{
    env_.options.keyPad = true;
    frmMain& w = window();
    EXPECT_FALSE(w.scanner()->Timer5->isActive());  // no automatic cycle
    w.lbKeyPad->txtUserID->setText("0002");
    QTest::mouseClick(w.lbKeyPad->btnR, Qt::LeftButton);
    EXPECT_EQ(w.picStatus->text(), "Put your finger on scaner");
    EXPECT_FALSE(w.lbKeyPad->btnR->isEnabled());
    putFinger(1);  // not 0002's finger
    EXPECT_EQ(w.picStatus->text(), "Not found your fingerprint");
    EXPECT_TRUE(w.lbKeyPad->btnR->isEnabled());
    EXPECT_TRUE(punches().empty());

    w.lbKeyPad->txtUserID->setText("0002");
    QTest::mouseClick(w.lbKeyPad->btnR, Qt::LeftButton);
    putFinger(2);
    EXPECT_EQ(w.picStatus->text(), "Verify your fingerprint success");
    ASSERT_EQ(punches().size(), 1u);
    EXPECT_EQ(punches()[0][1], "0002");
    EXPECT_TRUE(w.lbKeyPad->btnR->isEnabled());
    EXPECT_TRUE(w.lbKeyPad->txtUserID->styleSheet().contains("black"));
}

TEST_F(ClockScanWindowTest, DeviceFailureWithoutAutomaticScanEndsTheClock)
{
    env_.options.keyPad = true;
    frmMain& w = window();
    QSignalSpy closing(&w, &frmMain::closeClock);
    w.lbKeyPad->txtUserID->setText("0002");
    QTest::mouseClick(w.lbKeyPad->btnR, Qt::LeftButton);
    ASSERT_TRUE(scanner_.waitUntilWaiting(30000));
    scanner_.presentError(platform::kDeviceFailure);
    ASSERT_TRUE(closing.wait(30000));
    EXPECT_EQ(w.picStatus->text(), "Device failure");
    EXPECT_FALSE(w.tmrClock->isActive());
}

TEST_F(ClockScanWindowTest, OverflowRestartOnTheClockTick)
{
    env_.options.autoScan = true;
    frmMain& w = window();
    w.tmrClock->stop();  // the test gives the tick itself: a real one would end the overflow first
    startCycle();
    ASSERT_TRUE(scanner_.waitUntilWaiting(30000));
    scanner_.presentError(platform::kRetriesOverflow);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.scanner()->restartPending(); }, 30000));
    EXPECT_EQ(w.picStatus->text(), "Number of retries is overflow");
    w.ClockTick();
    EXPECT_FALSE(w.scanner()->restartPending());
    EXPECT_EQ(w.promptCountdown(), 10);
    w.scanner()->Timer1_Timer();
    putFinger(2);
    EXPECT_EQ(punches().size(), 1u);
}

// "Unable to capture" on the scanner panel: the clock asks for a finger again only with a
// capture under way, and the employee who typed an ID proves it with the next finger.
TEST_F(ClockScanWindowTest, UnreadableFingerDoesNotStopTheAutomaticCapture)
{
    env_.options.autoScan = true;
    env_.options.keyPad = true;
    frmMain& w = window();
    w.tmrClock->stop();  // the test gives the ticks itself
    startCycle();
    ASSERT_TRUE(scanner_.waitUntilWaiting(30000));
    scanner_.presentError(platform::kUnableToCapture);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.scanner()->restartPending(); }, 30000));
    EXPECT_EQ(w.picStatus->text(), "Unable to capture");

    w.ClockTick();
    w.lbKeyPad->txtUserID->setText("0002");
    QTest::mouseClick(w.lbKeyPad->btnR, Qt::LeftButton);
    while (w.promptCountdown() > 0)
        w.ClockTick();
    EXPECT_EQ(w.picStatus->text(), "Put your finger on scaner");
    ASSERT_TRUE(w.scanner()->Timer1->isActive());
    w.scanner()->Timer1_Timer();
    EXPECT_TRUE(w.scanner()->capturing());
    putFinger(2);
    ASSERT_EQ(punches().size(), 1u);
    EXPECT_EQ(punches()[0][1], "0002");
}

TEST_F(ClockScanWindowTest, LightsAfterThePromptAndForATypedIdPunch)
{
    env_.options.autoScan = true;
    env_.options.keyPad = true;
    db_->exec("UPDATE Employee SET UseKeys = 1 WHERE HumanID = '0003'");
    frmMain& w = window();
    ScanControl* s = w.scanner();
    startCycle();
    putFinger(1);
    s->stopLightTimer();
    for (int tick = 0; tick < 9; ++tick)
        w.ClockTick();
    EXPECT_EQ(w.picStatus->text(), "Put your finger on scaner");
    EXPECT_TRUE(s->Timer3->isActive());  // the end of the prompt asks for a finger again

    w.lbKeyPad->txtUserID->setText("0003");
    QTest::mouseClick(w.lbKeyPad->btnR, Qt::LeftButton);
    EXPECT_EQ(w.picStatus->text(), "Verify your ID success");
    EXPECT_FALSE(s->Timer3->isActive());
    EXPECT_EQ(punches().size(), 2u);
}

TEST_F(ClockScanWindowTest, OptionsSwitchingAutomaticScanOffStopTheScanner)
{
    env_.options.autoScan = true;
    SaveOptions(env_.options, false);
    frmMain& w = window();
    startCycle();
    ASSERT_TRUE(scanner_.waitUntilWaiting(30000));
    auto options = test::whenModal("frmOptions", [](QWidget* opts) {
        opts->findChild<QCheckBox*>("chkAutoScan")->setChecked(false);
        QTest::mouseClick(opts->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    });
    auto password = test::whenModal("frmPassword", [](QWidget* pwd) {
        pwd->findChild<QLineEdit*>("txtPwd")->setText("vorlu");
        QTest::mouseClick(pwd->findChild<QPushButton*>("cmdConfirm"), Qt::LeftButton);
    });
    w.OpenOptions();
    ASSERT_TRUE(options.done());
    EXPECT_EQ(prompt_.last().text, "Turn off automatic scan, Tavrel 'll be restart");
    EXPECT_FALSE(w.scanner()->capturing());
    EXPECT_EQ(scanner_.liveCaptureThreads(), 0);
    EXPECT_EQ(scanner_.terminateCount(), 1);
    EXPECT_FALSE(w.tmrClock->isActive());
    EXPECT_EQ(w.scanner()->fingerState(), 0);
    EXPECT_TRUE(w.restartRequested());
}

TEST_F(ClockScanWindowTest, CloseDownWhileACaptureIsBlocked)
{
    scanner_.setThreadEndDelay(200);
    env_.options.autoScan = true;
    frmMain& w = window();
    startCycle();
    ASSERT_TRUE(scanner_.waitUntilWaiting(30000));
    EXPECT_EQ(scanner_.liveCaptureThreads(), 1);
    EXPECT_TRUE(w.close());  // closed by the program
    EXPECT_FALSE(w.scanner()->capturing());
    EXPECT_EQ(scanner_.liveCaptureThreads(), 0);
    EXPECT_EQ(scanner_.terminateCount(), 1);
    main_.reset();
    EXPECT_EQ(scanner_.liveCaptureThreads(), 0);
}

}  // namespace
