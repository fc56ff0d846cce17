// The file-chooser seam: the scripted double and the Qt form.

#include "platform/QtFileChooser.h"
#include "platform/ScriptedFileChooser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

using namespace att::platform;

// Three answers are queued and four calls are made through the free functions, so the fourth finds
// the queue empty and returns an empty string; each recorded request is then checked field by
// field against the call that made it.
TEST(ScriptedFileChooser, EachKindAsksItsRequestAndAnswersInTurn)
{
    ScriptedFileChooser chooser;
    const FileChooserScope scope(chooser);
    chooser.queueAnswer("/data/in.txt");
    chooser.queueAnswer("/data/out.csv");
    chooser.queueAnswer("/data");

    EXPECT_EQ(chooseOpenFile("Open", "/data", "Text (*.txt)"), "/data/in.txt");
    EXPECT_EQ(chooseSaveFile("Save", "/data", "out.csv", "CSV (*.csv)"), "/data/out.csv");
    EXPECT_EQ(chooseFolder("Folder", "/data"), "/data");
    EXPECT_EQ(chooseOpenFile("Again", "/data"), "");  // nothing queued: cancelled

    struct Expected {
        ChooserKind kind;
        const char* title;
        const char* fileName;
        const char* filter;
    };
    // The fourth entry has an empty file name and filter because that chooseOpenFile call passed
    // only a title and a folder.
    const Expected expected[] = {{ChooserKind::OpenFile, "Open", "", "Text (*.txt)"},
                                 {ChooserKind::SaveFile, "Save", "out.csv", "CSV (*.csv)"},
                                 {ChooserKind::Folder, "Folder", "", ""},
                                 {ChooserKind::OpenFile, "Again", "", ""}};
    ASSERT_EQ(chooser.requests().size(), 4);
    for (int i = 0; i < 4; ++i) {
        const FileChooserRequest& r = chooser.requests()[i];
        EXPECT_EQ(r.kind, expected[i].kind) << i;
        EXPECT_EQ(r.title, expected[i].title) << i;
        EXPECT_EQ(r.folder, "/data") << i;
        EXPECT_EQ(r.fileName, expected[i].fileName) << i;
        EXPECT_EQ(r.filter, expected[i].filter) << i;
        // Every request is expected to carry confirmOverwrite set, Folder and OpenFile kinds
        // included, though no call passed it.
        EXPECT_TRUE(r.confirmOverwrite) << i;
    }
}

// While the inner scope lives, its chooser answers; once it ends, the outer chooser is current
// again and records exactly one request.
TEST(ScriptedFileChooser, ScopesRestoreAndNoChooserCancels)
{
    ScriptedFileChooser outer, inner;
    {
        const FileChooserScope a(outer);
        {
            const FileChooserScope b(inner);
            inner.queueAnswer("/inner");
            EXPECT_EQ(chooseFolder("t", "/"), "/inner");
        }
        chooseFolder("outer", "/");
        EXPECT_EQ(outer.requests().size(), 1);
    }
    // With both scopes gone neither scripted chooser is current, and a call then returns an empty
    // string.
    EXPECT_NE(&currentFileChooser(), &outer);
    EXPECT_EQ(chooseOpenFile("t", "/"), "");
}

namespace {

// Runs `act` on the file dialog once it is shown.
void onDialog(const std::function<void(QFileDialog&)>& act)
{
    // A zero-delay timer fires only once the event loop runs, which happens inside the modal
    // dialog that the next choose call opens, so onDialog must come before choose; act is captured
    // by value because onDialog returns before the lambda runs.
    QTimer::singleShot(0, [act] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        act(*d);
    });
}

}  // namespace

TEST(QtFileChooser, ShowsTheRequestAndReturnsTheAbsolutePath)
{
    QTemporaryDir dir;
    QFile(dir.filePath("punch.txt")).open(QIODevice::WriteOnly);
    QtFileChooser chooser;
    FileChooserRequest open{ChooserKind::OpenFile, "Open punches", dir.path(), {}, "Text (*.txt)"};

    onDialog([&](QFileDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Open punches");
        EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(d.fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(d.directory().absolutePath(), dir.path());
        d.selectFile(dir.filePath("punch.txt"));
        // The cast calls accept through QDialog's public interface; since accept is virtual, the
        // file dialog's own accept still runs and takes the selected file.
        static_cast<QDialog&>(d).accept();
    });
    EXPECT_EQ(chooser.choose(open), dir.filePath("punch.txt"));

    // Rejecting is a cancel, and the chooser returns an empty string.
    onDialog([](QFileDialog& d) { d.reject(); });
    EXPECT_EQ(chooser.choose(open), "");

    FileChooserRequest save{ChooserKind::SaveFile, "Save", dir.path(), "report.pdf", {}};
    onDialog([&](QFileDialog& d) {
        EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_FALSE(d.testOption(QFileDialog::DontConfirmOverwrite));
        // The save dialog is pre-filled with the request's fileName inside its folder, so
        // accepting without selecting anything returns that path.
        EXPECT_EQ(d.selectedFiles().value(0), dir.filePath("report.pdf"));
        static_cast<QDialog&>(d).accept();
    });
    EXPECT_EQ(chooser.choose(save), dir.filePath("report.pdf"));

    FileChooserRequest folder{ChooserKind::Folder, "Folder", dir.path(), {}, {}};
    onDialog([&](QFileDialog& d) {
        // The Folder kind opens in Directory mode, and selecting the folder itself returns its
        // path.
        EXPECT_EQ(d.fileMode(), QFileDialog::Directory);
        d.selectFile(dir.path());
        static_cast<QDialog&>(d).accept();
    });
    EXPECT_EQ(chooser.choose(folder), dir.path());
}
