#include "viewer/kx_dialog_title.h"

#include <QBoxLayout>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QWidget>

#include <algorithm>

#include "viewer/model/kx_window_start.h"

namespace Kelvox {

// A dialog whose layout fixes its size (or, as a message box does, sizes
// it from its contents) takes a minimum width only through the layout.
void FitTitle(QWidget* dialog) {
  QFont bold = dialog->font();
  bold.setBold(true);
  const int needed = TitleFitWidth(QFontMetrics(bold).horizontalAdvance(dialog->windowTitle()));
  QLayout* layout = dialog->layout();
  const QMargins margins = layout ? layout->contentsMargins() : QMargins();
  const int inner = needed - margins.left() - margins.right();
  if (auto* box = qobject_cast<QBoxLayout*>(layout)) {
    const bool vertical = box->direction() == QBoxLayout::TopToBottom || box->direction() == QBoxLayout::BottomToTop;
    if (vertical) {
      box->addStrut(inner);
    } else if (const int extra = inner - box->sizeHint().width(); extra > 0) {
      box->addSpacing(extra);
    }
  } else if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
    grid->addItem(new QSpacerItem(inner, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  std::max(grid->columnCount(), 1));
  }
  dialog->setMinimumWidth(std::max(dialog->minimumWidth(), needed));
}

}  // namespace Kelvox
