// The "From" and "To" fields above the grid: they show the visible range
// and take a typed one ("120 ns", "1.5us"), which Return shows.
#pragma once

#include <QWidget>

#include <string>

class QLineEdit;

namespace Kelvox {

class TKxRangeFields : public QWidget {
  Q_OBJECT
 public:
  explicit TKxRangeFields(QWidget* parent = nullptr);

  // The texts of the range shown; a field being edited keeps its text.
  void Show(const std::string& from, const std::string& to);
  QLineEdit* From() const { return from_; }
  QLineEdit* To() const { return to_; }

 signals:
  // Return in either field: both texts.
  void RangeTyped(const QString& from, const QString& to);

 private:
  QLineEdit* from_ = nullptr;
  QLineEdit* to_ = nullptr;
};

}  // namespace Kelvox
