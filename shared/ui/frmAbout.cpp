/*
 * Builds the About dialog once, in its constructor. The logo sits at the left, the title and
 * version next to it, and the maker's non-empty lines in a stretching column on the right. An
 * optional button row follows, then a two-colour rule. The dialog gets a fixed size and is centred
 * on the screen. The system information button calls the free function of the same name with the
 * stored title.
 */
#include "shared/ui/frmAbout.h"

#include "shared/app/SysInfo.h"
#include "shared/ui/WindowUtil.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace att::shared {

QString versionLabel(int major, int minor, int revision)
{
    return QStringLiteral("Version %1.%2.%3").arg(major).arg(minor).arg(revision);
}

namespace {

// A one-pixel-high frame filled with `colour`. A gray one above a white one draws an etched rule.
QFrame* line(QWidget* parent, const QColor& colour)
{
    auto* f = new QFrame(parent);
    f->setFixedHeight(1);
    f->setAutoFillBackground(true);
    QPalette p = f->palette();
    p.setColor(QPalette::Window, colour);
    f->setPalette(p);
    return f;
}

}  // namespace

frmAbout::frmAbout(const AboutInfo& info, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      title_(info.title)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(info.caption);
    setAutoFillBackground(true);
    QPalette pal = palette();
    // The window background takes the palette's Base colour rather than Window.
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    setPalette(pal);

    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("picIcon"));
    // Without a program icon, the style's standard computer icon is shown.
    const QIcon icon = QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon)
                                                            : QApplication::windowIcon();
    logo->setPixmap(icon.pixmap(48, 48));

    auto* lblTitle = new QLabel(info.title, this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont tf = thaiFont(lblTitle->font());
    tf.setBold(true);
    tf.setPointSize(tf.pointSize() + 4);
    lblTitle->setFont(tf);
    auto* lblVersion = new QLabel(versionLabel(info.major, info.minor, info.revision), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));

    auto* maker = new QVBoxLayout;
    // Returns null for empty text, so absent lines add no label and take no space.
    auto addLine = [&](const QString& text, const char* name) {
        if (text.isEmpty())
            return static_cast<QLabel*>(nullptr);
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setAlignment(Qt::AlignCenter);
        l->setFont(thaiFont(l->font()));
        maker->addWidget(l);
        return l;
    };
    addLine(info.notice, "lblDisclaimer");
    addLine(info.address, "lblAddress");
    // The web address only looks like a link: underlined and blue. No link behaviour is set on the
    // label.
    if (QLabel* web = addLine(info.webAddress, "lblWeb")) {
        QFont f = web->font();
        f.setUnderline(true);
        web->setFont(f);
        QPalette p = web->palette();
        p.setColor(QPalette::WindowText, Qt::blue);
        web->setPalette(p);
    }
    addLine(info.telephone, "lblPhone");

    auto* heading = new QVBoxLayout;
    heading->addWidget(lblTitle);
    heading->addWidget(lblVersion);
    heading->addStretch();

    auto* top = new QHBoxLayout;
    top->addWidget(logo, 0, Qt::AlignTop);
    top->addLayout(heading);
    // The maker's column takes all spare width.
    top->addLayout(maker, 1);

    auto* root = new QVBoxLayout(this);
    root->addLayout(top, 1);
    // Without buttons the dialog has no OK button; the title bar's close button closes it.
    if (info.withButtons) {
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        auto* ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("cmdOK"));
        ok->setDefault(true);
        auto* sysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
        sysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
        buttons->addWidget(ok);
        buttons->addWidget(sysInfo);
        root->addLayout(buttons);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(sysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);
    }
    root->addSpacing(4);
    root->addWidget(line(this, Qt::gray));
    root->addWidget(line(this, Qt::white));

    // 5730×2550 twips is 382×170 pixels; the fixed size grows where the contents need more.
    setFixedSize(twips(5730, 2550).expandedTo(sizeHint()));
    centreOnScreen(this);
}

void frmAbout::StartSysInfo()
{
    // Qualified so it calls the free function, not this member again.
    att::shared::StartSysInfo(title_);
}

}  // namespace att::shared
