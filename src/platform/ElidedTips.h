#pragma once
// Cells whose text is longer than their room are drawn shortened (with "…");
// resting the pointer on such a cell shows the whole text as a tooltip.
class QAbstractItemView;

namespace vistrak {

// Installs the tooltips on the view (it owns what is installed).
void ShowElidedTextTips(QAbstractItemView* view);

}  // namespace vistrak
