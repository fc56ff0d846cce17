#pragma once
// The About box of the suite's programs: title, version and the maker's lines; in the
// programs that have them, an OK button and a system-information button.

#include <QDialog>

namespace att::shared {

struct AboutInfo {
    QString caption;  // "About Horvane"
    QString title;    // "Horvane"
    int major = 0;
    int minor = 0;
    int revision = 0;
    bool withButtons = false;  // cmdOK and cmdSysInfo
    QString notice;            // the maker's lines; an empty one is not shown
    QString address;
    QString webAddress;
    QString telephone;
};

// "Version 3.2.1" for 3, 2, 1.
QString versionLabel(int major, int minor, int revision);

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(const AboutInfo& info, QWidget* parent = nullptr);
    // Starts the system information program, or says that it is unavailable.
    void StartSysInfo();

private:
    QString title_;
};

}  // namespace att::shared
