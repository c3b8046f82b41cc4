// Fader labels: the label window as the operator uses it (typing into its
// list, Ok, the close box) and the labels as the console draws them along
// the faders (the pixels of the canvas).
#include "console_fixture.h"

#include "console/menubar.h"
#include "console/win_main.h"
#include "platform/framework/listbox.h"
#include "showdata/module1_routines.h"
#include "showdata/win_label_fader.h"

#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTest>

namespace {

// The strip a label of fader i may use, in canvas coordinates.
QRect strip(int i) { return {2 + 27 * i, 0, 12, 220}; }

// The text colour RGB(0, 200, 0) passes with a lead of 200 over red and blue. A grey such as (200,
// 200, 200) fails because its lead is 0, so light parts of the canvas do not count. Weakly covered
// edge pixels can fall below the limits, so counts and bounds are slightly smaller than the drawn
// text.
bool isLabelGreen(QRgb c)
{
    return qAlpha(c) > 0 && qGreen(c) >= 60 && qGreen(c) > qRed(c) + 40 && qGreen(c) > qBlue(c) + 40;
}

// The canvas as it is painted now.
QImage canvasImage()
{
    // The grab runs the canvas's own painting, so it shows the current labels even when a repaint
    // is still pending. The fixed pixel format lets two grabs be compared with ==.
    return WinMain::instance()->Canvas1->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The green pixels of an image inside an area (the whole image by default).
int greenCount(const QImage& img, QRect area = {})
{
    // A default QRect has no width and no height, which is what isNull tests, so leaving the
    // argument out selects the whole image.
    if (area.isNull()) area = img.rect();
    int n = 0;
    // QRect's right() and bottom() are the last pixels inside the area, hence <=. The valid() test
    // lets an area reach past the edge of the image without reading outside it.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (img.valid(x, y) && isLabelGreen(img.pixel(x, y))) ++n;
    return n;
}

// The smallest rectangle holding every green pixel (null when none).
QRect greenBounds(const QImage& img)
{
    QRect r;
    // Uniting with a null rectangle yields the other operand, so the first green pixel starts the
    // bounds and later ones only widen them.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (isLabelGreen(img.pixel(x, y))) r |= QRect(x, y, 1, 1);
    return r;
}

// Green pixels that lie outside the given area.
int greenOutside(const QImage& img, const QRegion& allowed)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (isLabelGreen(img.pixel(x, y)) && !allowed.contains(QPoint(x, y))) ++n;
    return n;
}

// The copy drops its position, so == on two parts compares pixels only.
QImage part(const QImage& img, const QRect& area) { return img.copy(area); }

// The helpers fetch the window anew on each call and keep no pointer to it, because a test may
// open, close and reopen it. A pointer obtained from list() must not be used after the window has
// gone.
class LabelFaderWindow : public ConsoleTest {
protected:
    static winLabelFader* window() { return winLabelFader::instance(); }
    static fw::ListBox* list() { return window()->ListBox1; }

    // Faders > Labels, as the operator chooses it on the console.
    void openFromMenu()
    {
        MenuBar1::instance()->choose(QStringLiteral("FadersLabels"), win());
        QCoreApplication::processEvents();
        // A failed ASSERT leaves only this helper. The calling test carries on, so later failures
        // in it may merely follow from this one.
        ASSERT_TRUE(winLabelFader::exists());
        ASSERT_TRUE(window()->isVisible());
    }

    // Clicks a cell once and returns the editor that this opened there, or nullptr if there is
    // none.
    static QLineEdit* clickCell(int row, int column)
    {
        const QModelIndex index = list()->model()->index(row, column);
        // A row below the visible part has its rectangle outside the viewport, so without
        // scrolling first the click would miss it.
        list()->scrollTo(index);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualRect(index).center());
        return qobject_cast<QLineEdit*>(list()->indexWidget(index));
    }

    // Replaces the text of a cell by typing; Return ends the edit.
    static void typeInto(int row, int column, const QString& text, bool pressReturn = true)
    {
        QLineEdit* editor = clickCell(row, column);
        ASSERT_NE(editor, nullptr) << "no editor on row " << row << " column " << column;
        // Everything is selected and deleted first, so that typing an empty string really empties
        // the cell instead of leaving the old text.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, text);
        // Without Return the editor stays open, which is the state needed by tests of an
        // unfinished edit.
        if (pressReturn) QTest::keyClick(editor, Qt::Key_Return);
    }

    // Presses Ok and lets the window go.
    void pressOk()
    {
        // A QPointer turns null when its object is destroyed, so it can show the end of the window
        // where a plain pointer would dangle.
        QPointer<winLabelFader> w = window();
        click(w->PushButton1);
        QCoreApplication::processEvents();
        EXPECT_FALSE(winLabelFader::exists());
        // processEvents does not carry out a deferred delete posted at this level, so it is
        // delivered explicitly. By then exists() must already be false: the window gives up its
        // place as the instance before the object is destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull()) << "the window instance should end";
    }

    static void expectRows(const std::array<QString, 24>& labels, const char* when)
    {
        // The count is an ASSERT so that no cell is read from a list of the wrong length. Row r
        // stands for channel r + 1: row 3 shows "4" and holds faderLabel[3].
        ASSERT_EQ(list()->ListCount(), 24) << when;
        for (int r = 0; r < 24; ++r) {
            EXPECT_EQ(list()->Cell(r, 0), QString::number(r + 1)) << when << ", row " << r;
            EXPECT_EQ(list()->Cell(r, 1), labels[static_cast<size_t>(r)]) << when << ", row " << r;
        }
    }

    // A copy by value, so a test can take it before an edit and compare afterwards. It leaves out
    // entry 24, which has no row in the list.
    static std::array<QString, 24> storedLabels()
    {
        std::array<QString, 24> out;
        for (size_t i = 0; i < 24; ++i) out[i] = Module1::faderLabel[i];
        return out;
    }
};

TEST_F(LabelFaderWindow, OpensWithOneRowPerChannelHoldingTheStoredLabels)
{
    // The labels are set before the window opens because its rows are filled at opening. They
    // cover the first row, the last row and a text containing a comma.
    Module1::faderLabel[0] = QStringLiteral("Front L");
    Module1::faderLabel[3] = QStringLiteral("Spot, centre");
    Module1::faderLabel[23] = QStringLiteral("Cyc");
    openFromMenu();

    winLabelFader* w = window();
    EXPECT_EQ(w->windowTitle(), "Fader Labels");
    EXPECT_EQ(w->size(), QSize(300, 371));
    EXPECT_EQ(w->minimumSize(), w->maximumSize()); // not resizable
    EXPECT_TRUE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(w->isModal()); // the console stays usable

    EXPECT_EQ(w->findChild<QWidget*>("ListBox1"), list());
    EXPECT_EQ(list()->geometry(), QRect(1, 1, 298, 327));
    EXPECT_EQ(w->findChild<QPushButton*>("PushButton1"), w->PushButton1);
    EXPECT_EQ(w->PushButton1->geometry(), QRect(207, 340, 80, 22));
    EXPECT_EQ(w->PushButton1->text(), "Ok");
    EXPECT_FALSE(w->PushButton1->isDefault());

    EXPECT_EQ(list()->ColumnCount(), 2);
    EXPECT_EQ(list()->Heading(0), "Channel");
    EXPECT_EQ(list()->Heading(1), "Label Text");
    EXPECT_TRUE(list()->horizontalHeader()->isVisible());
    EXPECT_EQ(list()->ColumnWidthOf(0), 50);
    // The text column takes what the 50 pixels of the number column leave, so the two fill the
    // viewport exactly and no sideways scrolling is needed.
    EXPECT_EQ(list()->ColumnWidthOf(0) + list()->ColumnWidthOf(1), list()->viewport()->width());
    EXPECT_EQ(list()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    expectRows(storedLabels(), "at opening");
    EXPECT_EQ(list()->Cell(3, 1), "Spot, centre");
}

TEST_F(LabelFaderWindow, OkAppliesTheEditedLabelDrawsItAndMakesEachLabelItsFadersHelpTag)
{
    Module1::faderLabel[2] = QStringLiteral("Wash");
    openFromMenu();
    const QImage before = canvasImage();
    // Strip 3 must start without green, otherwise the count after Ok would not prove that the new
    // label was drawn.
    ASSERT_EQ(greenCount(before, strip(3)), 0);

    typeInto(3, 1, QStringLiteral("Spot L"));
    EXPECT_EQ(list()->Cell(3, 1), "Spot L");
    // Nothing reaches the console before Ok.
    EXPECT_EQ(Module1::faderLabel[3], "");

    pressOk();
    EXPECT_EQ(Module1::faderLabel[3], "Spot L");
    EXPECT_EQ(Module1::faderLabel[2], "Wash");
    EXPECT_EQ(win()->Slider1[3]->toolTip(), "Spot L");
    EXPECT_EQ(win()->Slider1[2]->toolTip(), "Wash");
    EXPECT_EQ(win()->Slider1[0]->toolTip(), ""); // every fader's tag is its label
    EXPECT_TRUE(Module1::showChanged); // the labels are part of the show

    const QImage after = canvasImage();
    EXPECT_GT(greenCount(after, strip(3)), 10) << "the new label is drawn along fader 4";
    // The other labels are drawn as they were.
    EXPECT_EQ(part(after, strip(2)), part(before, strip(2)));
    // Strip 2 holds "Wash" and strip 4 is empty, so this catches both a damaged neighbour and text
    // spilling over.
    EXPECT_EQ(part(after, strip(4)), part(before, strip(4)));

    // The next opening shows the applied label.
    openFromMenu();
    EXPECT_EQ(list()->Cell(3, 1), "Spot L");
}

TEST_F(LabelFaderWindow, AChangedLabelIsOfferedForSavingAtQuit)
{
    const QString show = home.filePath(QStringLiteral("labels.shw"));
    dialogs->chooseNextFile(show);
    // Saving first gives the show a file and clears showChanged, so the flag seen later can only
    // come from the label edit.
    MenuBar1::instance()->choose(QStringLiteral("FileSaveAs"), win());
    ASSERT_FALSE(Module1::showChanged);
    openFromMenu();
    typeInto(3, 1, QStringLiteral("Spot L"));
    pressOk();
    EXPECT_TRUE(Module1::showChanged);

    dialogs->clear();
    // The answer is queued before the close because the question is asked while close() runs.
    dialogs->answerNext(fw::MsgResult::Ok);
    win()->close();
    EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("Save Show?")});
    QFile f(show);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Labels are saved as one comma-separated line. Entries 0 to 2 are empty, which gives three
    // commas before entry 3.
    EXPECT_TRUE(f.readAll().contains("\n,,,Spot L,,")) << "the label is not in the saved show";
}

TEST_F(LabelFaderWindow, OkWithNoLabelChangedLeavesTheShowUnchanged)
{
    Module1::faderLabel[3] = QStringLiteral("Spot L");
    const struct {
        const char* what;
        int row, column;
        const char* typed; // nullptr: nothing is typed
    } cases[] = {
        {"nothing edited", 0, 0, nullptr},
        {"a label typed again as it was", 3, 1, "Spot L"},
        {"only a channel number edited", 5, 0, "77"},
    };
    // All cases share one console and showChanged is not reset between them, so a case that sets
    // it makes the following ones fail too. The retyped "Spot L" shows that the text is compared,
    // not whether an edit took place.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        openFromMenu();
        if (c.typed) typeInto(c.row, c.column, QString::fromLatin1(c.typed));
        pressOk();
        EXPECT_FALSE(Module1::showChanged);
    }
    win()->close();
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join(" | ").toStdString();
}

TEST_F(LabelFaderWindow, TextStillBeingTypedWhenOkIsPressedBecomesTheLabel)
{
    openFromMenu();
    typeInto(7, 1, QStringLiteral("Half typed"), /*pressReturn=*/false);
    // Confirms that the edit is still open. Had it been committed already, the test would not
    // exercise Ok's handling of unfinished text.
    ASSERT_TRUE(list()->IsEditing());
    pressOk();
    EXPECT_EQ(Module1::faderLabel[7], "Half typed");
    EXPECT_EQ(win()->Slider1[7]->toolTip(), "Half typed");
}

TEST_F(LabelFaderWindow, AnEmptiedLabelIsAcceptedAndDrawsNothing)
{
    Module1::faderLabel[5] = QStringLiteral("Old");
    // The old label has to be visible first, or the empty canvas at the end would prove nothing.
    win()->drawLabels();
    ASSERT_GT(greenCount(canvasImage(), strip(5)), 0);
    openFromMenu();
    typeInto(5, 1, QString());
    pressOk();
    EXPECT_EQ(Module1::faderLabel[5], "");
    EXPECT_EQ(win()->Slider1[5]->toolTip(), "");
    EXPECT_EQ(greenCount(canvasImage()), 0);
}

TEST_F(LabelFaderWindow, EditingTheChannelNumbersChangesNothing)
{
    Module1::faderLabel[0] = QStringLiteral("A");
    openFromMenu();
    typeInto(0, 0, QStringLiteral("99"));
    EXPECT_EQ(list()->Cell(0, 0), "99"); // the number column can be edited too
    typeInto(1, 0, QStringLiteral("Lamp"));
    pressOk();
    EXPECT_EQ(Module1::faderLabel[0], "A");
    EXPECT_EQ(Module1::faderLabel[1], "");
    // Entry 24 lies past the last channel. The row decides which label is written, never the
    // number typed into it: "99" in row 0 leaves label 0 as "A", and reopening shows 1 to 24
    // again.
    EXPECT_EQ(Module1::faderLabel[24], "");

    openFromMenu();
    expectRows(storedLabels(), "after edited numbers");
}

TEST_F(LabelFaderWindow, TheCloseBoxDropsTheEditsAndTheNextOpeningReadsTheLabelsAfresh)
{
    Module1::faderLabel[4] = QStringLiteral("Kept");
    openFromMenu();
    const std::array<QString, 24> stored = storedLabels();
    const QImage before = canvasImage();
    // One edit is finished with Return and the other is left open, because closing has to drop
    // both kinds.
    typeInto(4, 1, QStringLiteral("Dropped"));
    typeInto(9, 1, QStringLiteral("Also dropped"), /*pressReturn=*/false);

    QPointer<winLabelFader> w = window();
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    EXPECT_FALSE(winLabelFader::exists());
    EXPECT_EQ(storedLabels(), stored);
    // Label 4 is "Kept", yet its tag is still empty, so closing did not run the part of Ok that
    // sets the tags.
    EXPECT_EQ(win()->Slider1[4]->toolTip(), ""); // help tags are set only by Ok
    EXPECT_EQ(canvasImage(), before);

    // Labels changed in between (as a show file read does) are what the new window shows.
    Module1::faderLabel[9] = QStringLiteral("From show");
    openFromMenu();
    expectRows(storedLabels(), "reopened");
    EXPECT_EQ(list()->Cell(9, 1), "From show");
}

// ---------------------------------------------------------------------------

class FaderLabelDrawing : public ConsoleTest {
protected:
    // The labels are cleared after the base set-up, so anything it put there goes too and each
    // drawing test begins with a blank canvas.
    void SetUp() override
    {
        ConsoleTest::SetUp();
        for (size_t i = 0; i < 25; ++i) Module1::faderLabel[i].clear();
    }

    // Records the areas the canvas is repainted in.
    class PaintSpy : public QObject {
    public:
        // Regions are united because one change may arrive as several paint events.
        QRegion painted;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint) painted |= static_cast<QPaintEvent*>(e)->region();
            // Returning false passes the event on, so the canvas still paints while it is being
            // watched.
            return false;
        }
    };
};

TEST_F(FaderLabelDrawing, ALabelIsGreenTurnedAlongItsFaderAndStaysInsideItsStrip)
{
    const struct {
        int fader;
    } cases[] = {{0}, {11}, {23}};
    // First, middle and last fader: their strips begin at x 2, 299 and 623.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fader);
        // The bounds are taken over the whole canvas, so the label of the previous case must go
        // first.
        for (size_t i = 0; i < 24; ++i) Module1::faderLabel[i].clear();
        Module1::faderLabel[static_cast<size_t>(c.fader)] = QStringLiteral("House Left Wash");
        win()->drawLabels();
        const QImage img = canvasImage();
        const QRect bounds = greenBounds(img);
        ASSERT_FALSE(bounds.isNull()) << "nothing drawn";
        EXPECT_TRUE(strip(c.fader).contains(bounds))
            << "drawn at x " << bounds.left() << ".." << bounds.right() << ", y " << bounds.top() << ".."
            << bounds.bottom();
        // Turned a quarter turn: the text runs down the fader, not across it,
        // over the anchor at (11 + 27 i, 100).
        EXPECT_GT(bounds.height(), 3 * bounds.width());
        EXPECT_LE(bounds.top(), 100);
        EXPECT_GE(bounds.bottom(), 100);
        EXPECT_LE(bounds.left(), 11 + 27 * c.fader);
        // For fader 11 the anchor is at x 308 and the strip spans 299 to 310. The text must start
        // at or left of 308 and reach at least 302.
        EXPECT_GE(bounds.right(), 11 + 27 * c.fader - 6);
        // The colour: the most covered pixels are RGB(0, 200, 0), give or take
        // the smoothing of the edges.
        QRgb greenest = 0;
        for (int y = bounds.top(); y <= bounds.bottom(); ++y)
            for (int x = bounds.left(); x <= bounds.right(); ++x)
                if (qGreen(img.pixel(x, y)) > qGreen(greenest)) greenest = img.pixel(x, y);
        EXPECT_GE(qGreen(greenest), 185);
        EXPECT_LE(qGreen(greenest), 200);
        EXPECT_LE(qRed(greenest), 12);
        EXPECT_LE(qBlue(greenest), 12);
    }
}

TEST_F(FaderLabelDrawing, AVeryLongLabelIsCutAtItsStrip)
{
    Module1::faderLabel[6] = QString(200, QLatin1Char('W'));
    Module1::faderLabel[7] = QStringLiteral("X");
    win()->drawLabels();
    const QImage img = canvasImage();
    // Strip 6 covers x 164 to 175 and strip 7 covers 191 to 202. Green in the gap between them, or
    // below y 219, counts as outside.
    EXPECT_EQ(greenOutside(img, QRegion(strip(6)) | strip(7)), 0);
    // Fader 7's label is not overdrawn by its neighbour.
    EXPECT_GT(greenCount(img, strip(7)), 0);
    // The long label must be cut, not left out altogether.
    EXPECT_GT(greenCount(img, strip(6)), 100);
}

TEST_F(FaderLabelDrawing, EmptyLabelsDrawNothing)
{
    win()->drawLabels();
    EXPECT_EQ(greenCount(canvasImage()), 0);
}

TEST_F(FaderLabelDrawing, ErasingALabelRepaintsItsStripOnlyAndLeavesTheNeighbours)
{
    Module1::faderLabel[4] = QStringLiteral("Four");
    Module1::faderLabel[5] = QStringLiteral("Five");
    Module1::faderLabel[6] = QStringLiteral("Six");
    win()->drawLabels();
    // Paints still pending from drawLabels are handled before the spy is installed, or they would
    // be recorded as part of the erase.
    QCoreApplication::processEvents();
    const QImage before = canvasImage();
    ASSERT_GT(greenCount(before, strip(5)), 0);

    PaintSpy spy;
    win()->Canvas1->installEventFilter(&spy);
    Module1::faderLabel[5].clear();
    win()->eraseLabel(5);
    win()->drawLabel(5);
    QCoreApplication::processEvents();
    // The spy comes off before the next grab, which paints the whole canvas and would add the
    // neighbours' strips to the recorded region.
    win()->Canvas1->removeEventFilter(&spy);

    // The repaint covers canvas x 137..148, y 0..219, and no neighbour's strip.
    EXPECT_TRUE(spy.painted.contains(QRect(137, 0, 12, 220)));
    EXPECT_FALSE(spy.painted.intersects(strip(4)));
    EXPECT_FALSE(spy.painted.intersects(strip(6)));

    const QImage after = canvasImage();
    EXPECT_EQ(greenCount(after, strip(5)), 0);
    EXPECT_EQ(part(after, strip(4)), part(before, strip(4)));
    EXPECT_EQ(part(after, strip(6)), part(before, strip(6)));
}

TEST_F(FaderLabelDrawing, AShorterLabelLeavesNoTailOfTheOldOne)
{
    Module1::faderLabel[0] = QStringLiteral("A rather long label");
    win()->drawLabels();
    const QRect longBounds = greenBounds(canvasImage());

    // A fader move draws the labels again without erasing any strip first.
    Module1::faderLabel[0] = QStringLiteral("Hi");
    // Another fader is moved, so the shortened label 0 has to be redrawn along with the rest.
    moveFader(10, 40);
    const QImage img = canvasImage();
    const QRect shortBounds = greenBounds(img);
    ASSERT_FALSE(shortBounds.isNull());
    EXPECT_LT(shortBounds.height(), longBounds.height() / 3);

    // What is shown is exactly the short label drawn on a clear canvas.
    for (size_t i = 0; i < 24; ++i) Module1::faderLabel[i].clear();
    Module1::faderLabel[0] = QStringLiteral("Hi");
    win()->Canvas1->repaint();
    // Comparing whole images also catches faint remains that the green test would miss.
    EXPECT_EQ(canvasImage(), img);
}

TEST_F(FaderLabelDrawing, AFaderMoveAsksForTheLabelsToBeDrawnAgain)
{
    Module1::faderLabel[3] = QStringLiteral("Three");
    QCoreApplication::processEvents();
    PaintSpy spy;
    win()->Canvas1->installEventFilter(&spy);
    moveFader(3, 70);
    QCoreApplication::processEvents();
    win()->Canvas1->removeEventFilter(&spy);
    // Only the strip of the moved fader is required here. A larger repaint is accepted, unlike
    // when a single label is erased.
    EXPECT_TRUE(spy.painted.contains(strip(3)));
}

} // namespace
