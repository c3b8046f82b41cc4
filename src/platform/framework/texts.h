#pragma once
// How the console shows texts: always literally (never as markup), at most a
// bounded prefix of a long text, and in a size that fits the control's fixed
// box. The old framework's controls have fixed positions and sizes; the font
// here may be wider than the one they were laid out for.
#include <QFont>
#include <QLabel>
#include <QString>

#include <functional>
#include <optional>

class QAbstractButton;
class QCoreApplication;

namespace fw {

// A display shows at most this many characters of a text, then "…".
constexpr int kShownTextLimit = 256;

// The text as a display shows it: whole when short, else its first 256
// characters and "…". The text itself (the data) is never changed.
QString ShownPrefix(const QString& text);

// The smallest size a fitted text may take.
constexpr int kSmallestLegiblePixels = 9;

struct TextFit {
    QFont font;
    QString text;       // the text as drawn: cut at its end when nothing fits
    bool fits = true;   // false: even the smallest size could not hold it
};

// The font in which a text fits a box: the base font if it does, else the
// first of (each size from the base's down to 9 px) x (the base's width, a
// narrower cut) that does. When none does, the smallest narrow font is
// taken and a single-line text is cut at its end ("…"). `flags` are the
// alignment and Qt::TextWordWrap of the control.
TextFit FitText(const QFont& base, const QString& text, const QSize& box, int flags);

// FitText's choice of font, over any way of telling whether the text fits a
// font: `fits` answers 1 (it fits), 0 (it does not) or -1 (cannot tell).
// The base font when the text fits it; the smallest font, to be cut, when
// not even that holds it; otherwise the largest size down to the smallest
// legible one, normal width before narrow, that holds it. Nothing when
// `fits` could not tell for a font the search had to try.
enum class FontChoice { Fits, Cut };
struct FontSearch {
    FontChoice choice;
    QFont font;
};
std::optional<FontSearch> SearchFont(const QFont& base, const std::function<int(const QFont&)>& fits);

// Whether a text fits a box in a font (several lines when it holds line
// breaks or `flags` asks for word wrap).
bool TextFits(const QFont& font, const QString& text, const QSize& box, int flags);

// The box a button's or check box's caption is drawn in.
QRect CaptionBox(const QAbstractButton* button);

// A label that shows its text literally and fitted to its box. The fit is
// brought up to date when the label is painted, and only when its text, box
// or font changed since, so a label updated often with the same text costs
// no font search; a long text is cut to its bounded prefix before anything
// measures it.
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);
    explicit Label(const QString& text, QWidget* parent = nullptr);

    // The text as the label shows it (bounded, fitted, cut at its end when
    // no legible size holds it). Brings the fit up to date.
    QString shownText();
    // The box the text is fitted to and drawn in (see textBox).
    QRect textRect() const { return textBox(); }
    // The font the window asked for; font() is the fitted one.
    QFont baseFont() const { return base_; }
    // Brings the fitted font up to date with text, box and base font.
    void fit();
    // Sets the text as QLabel::setText does, telling textChanging first. Set
    // the text through this type (or a derived one): through QLabel the hook
    // is not called.
    void setText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Called by setText before the text changes to `next` (only when it does).
    virtual void textChanging(const QString& next) { (void)next; }
    // The box a text is fitted to and drawn in: the contents (a label that
    // keeps its repaints to fewer rows than it draws in says otherwise).
    virtual QRect textBox() const { return contentsRect(); }
    // The fit FitText would give, when a label can tell it without laying
    // the text out (it knows its alphabet's advances); nothing sends the fit
    // to FitText.
    virtual std::optional<TextFit> fitWithoutLayout(const QFont& base, const QString& text, const QSize& box,
                                                    int flags) const
    {
        (void)base; (void)text; (void)box; (void)flags;
        return std::nullopt;
    }
    // The shown text as last fitted (see shownText), without fitting.
    const QString& fittedShown() const { return shown_; }

private:
    int flags() const;
    QFont base_;
    QString fittedText_;    // the text the fit was made for
    QString shown_;
    QSize fittedBox_;
    int fittedFlags_ = -1;
    bool dirty_ = true;
    bool applying_ = false;
};

// Every label of the window shows plain text, and every button's and check
// box's caption gets a size in which it fits its box. Run once the window's
// controls exist.
void FitWindowTexts(QWidget* window);

// Help tags, for the whole application: a control shows only a tag of its
// own (an untagged control shows none, rather than its parent's); a window's
// tag shows only over the window's own background. Tags are shown as plain
// text, at most their bounded prefix.
void InstallHelpTagRules(QCoreApplication* app);

} // namespace fw
