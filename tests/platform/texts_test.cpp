// Texts are shown literally and, when huge, as a bounded prefix; the data
// keeps the whole text.
#include "platform/framework/dialogs.h"
#include "platform/framework/listbox.h"
#include "platform/framework/texts.h"

#include <QLabel>
#include <QMessageBox>
#include <gtest/gtest.h>

namespace {

const QString kEllipsis(QChar(0x2026));

QString huge()
{
    // One cell of 10 MB, as a single long line in a show file gives.
    QString s(10 * 1024 * 1024, QLatin1Char('x'));
    // Five characters replace five, so the text stays 10,485,760 long while its start can be told
    // from the filler.
    s.replace(0, 5, QStringLiteral("Intro"));
    return s;
}

// Each row pairs a text with the prefix expected for it. At 256 units the text comes back
// unchanged; at 257 it becomes 256 units plus the ellipsis. In the last row the mask takes two
// UTF-16 units, at 255 and 256, so a cut after 256 would keep half of it; the cut moves back to
// 255.
TEST(ShownText, ABoundedPrefixOfLongTexts)
{
    const struct {
        QString text;
        QString shown;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("Blackout"), QStringLiteral("Blackout")},
        {QString(256, QLatin1Char('a')), QString(256, QLatin1Char('a'))},
        {QString(257, QLatin1Char('a')), QString(256, QLatin1Char('a')) + kEllipsis},
        // A character outside the basic plane is never split.
        {QString(255, QLatin1Char('a')) + QString::fromUtf8("\U0001F3AD") + QStringLiteral("b"),
         QString(255, QLatin1Char('a')) + kEllipsis},
    };
    for (const auto& c : cases) EXPECT_EQ(fw::ShownPrefix(c.text), c.shown) << c.text.size();
}

TEST(ShownText, AMessageBoxShowsMarkupLiterally)
{
    const QString text = QStringLiteral("Cant open show file: /shows/<b>gone.shw");
    const auto box = fw::MakeMessageBox(text, fw::MsgButtons::Ok, QString(), fw::MsgIcon::Caution);
    box->show();
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    // The format is checked as well as the text because QLabel::text() returns the same string
    // when the label renders it as rich text.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), text);
    box->close();
}

TEST(ShownText, ALabelShowsMarkupLiterally)
{
    fw::Label label(QStringLiteral("<b>Intro</b> &amp; <i>more</i>"));
    label.setGeometry(0, 0, 400, 20);
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(label.shownText(), "<b>Intro</b> &amp; <i>more</i>");
}

TEST(ShownText, AHugeLabelShowsItsPrefixAndKeepsTheWhole)
{
    const QString text = huge();
    fw::Label label;
    label.setGeometry(0, 0, 152, 14);
    label.setText(text);
    const QString shown = label.shownText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Intro")));
    EXPECT_TRUE(shown.endsWith(kEllipsis));
    // The extra one is the ellipsis, a single UTF-16 unit added after the cut.
    EXPECT_LE(shown.size(), fw::kShownTextLimit + 1);
    EXPECT_EQ(label.text().size(), text.size());
    // The size hint must follow the prefix: ten million characters would ask for a width of
    // millions of pixels.
    EXPECT_LE(label.sizeHint().width(), 10000);
}

TEST(ShownText, AHugeCellShowsItsPrefixAndKeepsTheWhole)
{
    fw::ListBox list;
    list.SetColumnCount(3);
    list.AddRow(QStringLiteral("1"));
    const QString text = huge();
    list.SetCell(0, 1, text);
    const QModelIndex cell = list.model()->index(0, 1);
    // The display role gives the cut text, while the edit role and Cell() below give all of it.
    // The filler is plain ASCII, so left() cannot split a character here.
    EXPECT_EQ(cell.data(Qt::DisplayRole).toString(), text.left(fw::kShownTextLimit) + kEllipsis);
    EXPECT_EQ(cell.data(Qt::EditRole).toString().size(), text.size());
    EXPECT_EQ(list.Cell(0, 1), text);
    // Short cells are shown whole.
    list.SetCell(0, 2, QStringLiteral("<b>2.5</b>"));
    EXPECT_EQ(list.model()->index(0, 2).data(Qt::DisplayRole).toString(), "<b>2.5</b>");
}

} // namespace
