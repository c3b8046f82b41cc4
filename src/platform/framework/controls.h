#pragma once
// The controls the windows are built from, each with its object name, its
// place and size in the parent's pixels, its text and its font.
#include "platform/framework/texts.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace fw {

// A label: always plain text, its font fitted to its box (see Label).
Label* MakeLabel(QWidget* parent, const char* name, const QRect& place, const QString& text, const QFont& font,
                 Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
// The same for a label of a derived type, made by the caller.
Label* PlaceLabel(Label* label, const char* name, const QRect& place, const QFont& font,
                  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

// A push button. Return goes to the window's default button, never to the
// focused one (no auto-default).
QPushButton* MakeButton(QWidget* parent, const char* name, const QRect& place, const QString& text,
                        const QFont& font);

// A one-line text field; `accessibleName` is the label it stands beside.
QLineEdit* MakeField(QWidget* parent, const char* name, const QRect& place, const QString& text,
                     const QString& accessibleName, const QFont& font);

// A check box, unchecked.
QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const QRect& place, const QString& text,
                        const QFont& font);

// The colour of a control's text (its window text colour).
void SetTextColour(QWidget* control, const QColor& colour);

} // namespace fw
