/*
 * Reads and sets a label's text color through its palette. SetTextColor changes only the active
 * and inactive groups, so a disabled label keeps the palette's disabled color.
 */
#include "platform/label_color.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>

namespace vesk {

QColor DisabledTextColor() { return QApplication::palette().color(QPalette::Disabled, QPalette::WindowText); }

void SetTextColor(QLabel& label, const QColor& color) {
  QPalette palette = label.palette();
  palette.setColor(QPalette::Active, QPalette::WindowText, color);
  palette.setColor(QPalette::Inactive, QPalette::WindowText, color);
  label.setPalette(palette);
}

QColor TextColor(const QLabel& label) {
  return label.palette().color(QPalette::Active, QPalette::WindowText);
}

}  // namespace vesk
