#pragma once
// Text colours of labels.
#include <QColor>

class QLabel;

namespace vesk {

// The system's colour for text that is not available.
QColor DisabledTextColor();
// Sets the colour of the label's text while its window is active or inactive.
void SetTextColor(QLabel& label, const QColor& color);
QColor TextColor(const QLabel& label);

}  // namespace vesk
