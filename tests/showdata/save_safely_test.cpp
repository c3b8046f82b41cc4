// Saves that cannot be completed (a full disk, simulated by a file-size
// limit): the old show file and configuration file stay whole, the operator
// is told, and the show stays marked as changed.
#include "console_fixture.h"
#include "file_size_limit.h"

#include "console/menubar.h"
#include "console/win_main.h"
#include "cuelist/win_cuelist.h"
#include "platform/framework/listbox.h"
#include "platform/serial/serialport.h"
#include "showdata/module1_routines.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

namespace {

class SaveSafely : public ConsoleTest {
protected:
    QString path(const char* name) const { return home.filePath(QString::fromLatin1(name)); }
    static QByteArray contents(const QString& p)
    {
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << p.toStdString();
        return f.readAll();
    }
    void saveAs(const QString& p)
    {
        dialogs->chooseNextFile(p);
        MenuBar1::instance()->choose("FileSaveAs", win());
    }
    QStringList filesInHome() const { return QDir(home.path()).entryList(QDir::Files | QDir::Hidden); }
};

TEST_F(SaveSafely, AShowSaveOntoAFullDiskKeepsTheOldFileAndTheShowChanged)
{
    struct Case {
        const char* what;
        int newCues;   // cues added after the first save
        rlim_t limit;  // room for one file
    };
    // A small show stays in Qt's write buffer until the commit; a large one
    // fails on the way.
    const Case cases[] = {{"small show", 1, 64}, {"large show", 400, 4096}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        saveAs(path("keep.shw"));
        ASSERT_FALSE(Module1::showChanged);
        const QByteArray old = contents(path("keep.shw"));
        for (int i = 0; i < c.newCues; ++i) addCue(QString::number(i + 2), QStringLiteral("Added"), "1", "", {50});
        Module1::showChanged = true;
        const int before = static_cast<int>(cueList()->ListBox1->ListCount());
        ASSERT_GT(before, 1);
        dialogs->clear();
        cueList()->lblStatus->setText(QString());
        {
            FileSizeLimit full(c.limit);
            ASSERT_TRUE(full.active());
            click(cueList()->btnSave);
        }
        EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("Cant save show file: ") + path("keep.shw")});
        EXPECT_EQ(contents(path("keep.shw")), old);
        EXPECT_EQ(filesInHome(), (QStringList{QStringLiteral("keep.shw"), QStringLiteral("tarvelin.config")}))
            << "the unfinished new file was left behind";
        EXPECT_TRUE(Module1::showChanged);
        EXPECT_FALSE(cueList()->lblStatus->text().startsWith(QStringLiteral("Saved: ")))
            << cueList()->lblStatus->text().toStdString();

        // With room again, the same button stores the show.
        click(cueList()->btnSave);
        EXPECT_FALSE(Module1::showChanged);
        EXPECT_EQ(cueList()->lblStatus->text(), QStringLiteral("Saved: ") + path("keep.shw"));
        EXPECT_EQ(contents(path("keep.shw")).count(",Added,"), before - 1);
    }
}

TEST_F(SaveSafely, TheConfigurationWrittenAtQuitOntoAFullDiskKeepsItsOldCopy)
{
    // The fixture's configuration names port 0 and no show; the run changes
    // the port, so the quit has something new to store.
    const QByteArray old = contents(configPath());
    ASSERT_FALSE(old.isEmpty());
    Module1::currentPortNumber = 7;
    {
        FileSizeLimit full(8);
        ASSERT_TRUE(full.active());
        win()->close();
    }
    EXPECT_EQ(contents(configPath()), old);
    EXPECT_EQ(filesInHome(), QStringList{QStringLiteral("tarvelin.config")});
    // The settings of the run are lost: the operator is told before the end.
    EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("Cant save configuration file: ") + configPath()});
}

TEST_F(SaveSafely, AConfigurationThatCannotBeWrittenAtQuitIsToldInABox)
{
    // The file's name is taken by a folder.
    QFile::remove(configPath());
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("tarvelin.config")));
    win()->close();
    EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("Cant save configuration file: ") + configPath()});
    EXPECT_FALSE(win()->Serial1->IsOpen()); // the shut-down goes on
}

TEST_F(SaveSafely, AConfigurationWrittenAtQuitTellsNothing)
{
    Module1::currentPortNumber = 7;
    win()->close();
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join(" | ").toStdString();
    EXPECT_TRUE(contents(configPath()).startsWith("7\n"));
}

} // namespace
