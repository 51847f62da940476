// The wizard's message box: one message, caption "Korvena", no icon, one OK
// button (without an icon of its own) that Enter and Esc also press, no
// minimise button, its frame centred on the screen.
#pragma once

#include <QString>
#include <memory>

class QMessageBox;
class QWidget;

std::unique_ptr<QMessageBox> CreateMessageBox(const QString& text, QWidget* parent);
