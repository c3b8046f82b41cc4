// The default show shipped beside the program: a first start (no
// configuration) opens it without a box; it is exactly what the writer
// writes for the one-cue show; a missing one is still reported.
#include "console_fixture.h"

#include "console/menubar.h"
#include "console/win_main.h"
#include "cuelist/win_cuelist.h"
#include "platform/framework/folders.h"
#include "platform/framework/listbox.h"
#include "showdata/module1_routines.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>

namespace {

class DefaultShow : public ConsoleTest {
protected:
    DefaultShow() { startInSetUp = false; }
    static QByteArray contents(const QString& p)
    {
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << p.toStdString();
        return f.readAll();
    }
    static QString shipped() { return QDir(QCoreApplication::applicationDirPath()).filePath("default.shw"); }
};

TEST_F(DefaultShow, AFirstStartOpensTheShippedShowWithoutABox)
{
    const QString folder = useOwnProgramFolder();
    removeConfigFile();
    startConsole();
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join(u'|').toStdString();
    EXPECT_EQ(Module1::currentShowPath, QDir(folder).filePath("default.shw"));
    EXPECT_EQ(cueList()->windowTitle(), "Cue List: default.shw");
    ASSERT_EQ(cueList()->ListBox1->ListCount(), 1);
    EXPECT_EQ(cueList()->ListBox1->Cell(0, 1), "Blackout");
    EXPECT_EQ(win()->lblCurrCue->text(), "Blackout");
    for (int i = 1; i <= 24; ++i) EXPECT_EQ(Module1::patch[i], QString::number(i)) << i;

    // Saved elsewhere, the one-cue show is byte for byte the shipped file.
    dialogs->chooseNextFile(home.filePath("again.shw"));
    MenuBar1::instance()->choose("FileSaveAs", win());
    EXPECT_EQ(contents(home.filePath("again.shw")), contents(shipped()));
}

TEST_F(DefaultShow, QuittingWithAChangedDefaultShowSavesIntoTheProgramsFolder)
{
    const QString folder = useOwnProgramFolder();
    removeConfigFile();
    startConsole();
    addCue("2", "Added", "1", "", {});
    Module1::showChanged = true;
    dialogs->answerNext(fw::MsgResult::Ok);
    win()->close();
    EXPECT_TRUE(contents(QDir(folder).filePath("default.shw")).contains("\n2,Added,1,,"));
    // The real program folder's copy is checked untouched by the fixture.
}

TEST_F(DefaultShow, AMissingDefaultShowIsStillReported)
{
    const QString folder = useOwnProgramFolder(false);
    removeConfigFile();
    startConsole();
    EXPECT_EQ(dialogs->messages(),
              QStringList{QStringLiteral("Cant open show file: ") + QDir(folder).filePath("default.shw")});
    EXPECT_EQ(cueList()->ListBox1->ListCount(), 1);
}

} // namespace
