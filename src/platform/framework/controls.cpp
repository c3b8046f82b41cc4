/*
 * Creates Qt controls at fixed positions and gives each its object name, geometry and font through
 * one shared helper. The Make functions pass the parent to the constructor, so Qt deletes the
 * control with its parent and callers must not delete it. Labels take one more step, through
 * PlaceLabel, which also accepts a label the caller has made.
 */
#include "platform/framework/controls.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace fw {

namespace {
void place(QWidget* control, const char* name, const QRect& where, const QFont& font)
{
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(where);
    control->setFont(font);
}
} // namespace

Label* MakeLabel(QWidget* parent, const char* name, const QRect& where, const QString& text, const QFont& font,
                 Qt::Alignment alignment)
{
    return PlaceLabel(new Label(text, parent), name, where, font, alignment);
}

Label* PlaceLabel(Label* l, const char* name, const QRect& where, const QFont& font, Qt::Alignment alignment)
{
    place(l, name, where, font);
    l->setAlignment(alignment);
    return l;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QRect& where, const QString& text,
                        const QFont& font)
{
    auto* b = new QPushButton(text, parent);
    place(b, name, where, font);
    // Inside a QDialog, Qt turns auto-default on for push buttons, so it is switched off
    // explicitly.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* MakeField(QWidget* parent, const char* name, const QRect& where, const QString& text,
                     const QString& accessibleName, const QFont& font)
{
    auto* f = new QLineEdit(text, parent);
    f->setAccessibleName(accessibleName);
    place(f, name, where, font);
    return f;
}

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const QRect& where, const QString& text,
                        const QFont& font)
{
    auto* c = new QCheckBox(text, parent);
    place(c, name, where, font);
    c->setChecked(false);
    return c;
}

void SetTextColour(QWidget* control, const QColor& colour)
{
    // A widget's palette cannot be changed in place: a copy is altered and set again, which keeps
    // its other colours.
    QPalette p = control->palette();
    p.setColor(QPalette::WindowText, colour);
    control->setPalette(p);
}

} // namespace fw
