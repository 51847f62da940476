// SpinEdit: an integer field with up and down arrows whose value is held as
// text. What the user types stays as typed until the field loses the focus;
// only then is an integer outside the range brought to the nearest limit.
#pragma once

#include <QLineEdit>
#include <cstdint>
#include <optional>

class QToolButton;

class SpinEdit : public QLineEdit {
  Q_OBJECT

 public:
  // minimum <= value <= maximum.
  SpinEdit(std::int32_t minimum, std::int32_t maximum, std::int32_t value,
           QWidget* parent = nullptr);

  // The text as a whole 32-bit number: optional sign and decimal digits,
  // nothing else. Any other text (empty, "12.5", "abc", "2147483648") reads as
  // the minimum. An integer outside the range is returned as typed.
  std::int32_t Value() const;
  // The text as a whole 32-bit number, or empty when it is not one; an
  // integer outside the range is returned as typed.
  std::optional<std::int32_t> WholeValue() const;
  void SetValue(std::int32_t value);  // brought into the range

  // The arrow buttons; an arrow held down repeats after 400 ms, then every 100 ms.
  QToolButton* UpButton() const { return up_; }
  QToolButton* DownButton() const { return down_; }

  static constexpr int kRepeatDelayMs = 400;
  static constexpr int kRepeatIntervalMs = 100;

 signals:
  // A key the field does not take was pressed; the field has beeped.
  void keyRefused();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void StepBy(int delta);
  bool Accepts(QChar typed) const;
  void Refuse();

  std::int32_t minimum_;
  std::int32_t maximum_;
  QToolButton* up_;
  QToolButton* down_;
};
