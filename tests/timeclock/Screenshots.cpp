// Pictures of the clock window at 1024 x 768, windowed and full screen, with the user panel
// after a punch and a finger frame, for a look by eye:
//   timeclock_screenshots FOLDER
// (run on a display of 1024 x 768, e.g. xvfb-run -s "-screen 0 1024x768x24", for the real
// fonts and a real full screen).

#include "platform/SimulatedScanner.h"
#include "shared/ui/GreyImageView.h"
#include "tests/support/Screenshot.h"
#include "timeclock/frmMain.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace att;
using namespace att::timeclock;

namespace {

// A stand-in photo: a head and shoulders on a light background.
QImage samplePhoto()
{
    QImage img(240, 320, QImage::Format_RGB32);
    img.fill(QColor(215, 225, 235));
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(60, 80, 120));
    g.drawEllipse(QRectF(30, 200, 180, 200));
    g.setBrush(QColor(225, 190, 160));
    g.drawEllipse(QRectF(75, 70, 90, 115));
    return img;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString out = test::screenshotFolder(argc, argv, "timeclock_screenshots FOLDER");
    if (out.isEmpty())
        return 2;
    QTemporaryDir dir;
    qputenv("ATT_REGISTRY", dir.filePath("registry").toLocal8Bit());

    ClockEnv env;
    env.programFolder = dir.path();
    env.install = readInstallSettings(env.programFolder);
    env.options = ClockOptions::defaults(env.programFolder, env.install.defaultAppPwd);
    env.options.keyPad = true;

    platform::SimulatedScanner scanner;  // the finger picture takes its frame size
    platform::ScannerScope scannerScope(scanner);
    frmMain w(env);
    w.resize(1024, 768);
    w.ShowAtStart();
    w.StateIdenSuccess();
    w.picUserInfo->fill({"0001", "นายสมชาย ใจดี", "ช่างเทคนิค", "ฝ่ายผลิต", "IN 08:00:00"}, QColor(0, 200, 0));
    w.picUserInfo->setPhoto(samplePhoto());
    w.picUserInfo->show();
    w.FingerImg->drawFrame(platform::SimulatedScanner::frameFor(1, platform::SimulatedScanner::kFramesPerSample - 1));
    test::saveScreenshot(&w, out + "/clock-windowed.png");

    w.WindowIconClicked();
    test::saveScreenshot(&w, out + "/clock-fullscreen.png");
    return 0;
}
