// The waveform grid's keys: what each asks of the page, with which
// modifiers, and how the arrows depend on rows being selected.
#include <gtest/gtest.h>

#include "viewer/waveform/model/kx_cursors.h"
#include "viewer/waveform/model/kx_grid_keys.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

TEST(GridKeysTest, WhatEachKeyDoes) {
  using A = TKxGridAction;
  using K = TKxGridKey;
  constexpr int kCtrlShift = kModCtrl | kModShift;
  struct Case {
    K key;
    int modifiers;
    bool rows_selected;
    A action;
  };
  const Case cases[] = {
      // The zoom keys take any modifier.
      {K::Plus, 0, false, A::ZoomIn},
      {K::Equal, 0, false, A::ZoomIn},
      {K::Plus, kModCtrl, false, A::ZoomIn},
      {K::Minus, 0, true, A::ZoomOut},
      {K::Home, 0, false, A::ZoomFull},
      {K::F, 0, false, A::ZoomFull},
      {K::F, kModShift, false, A::ZoomFull},
      // Ctrl turns F into Find value, and the letters into the row clipboard.
      {K::F, kModCtrl, false, A::FindValue},
      {K::F, kCtrlShift, true, A::FindValue},
      {K::A, kModCtrl, false, A::SelectAll},
      {K::C, kModCtrl, true, A::CopyRows},
      {K::V, kModCtrl, false, A::PasteRows},
      {K::X, kModCtrl, true, A::CutRows},
      {K::A, 0, false, A::None},
      {K::C, kModShift, true, A::None},
      {K::V, kModAlt, false, A::None},
      {K::X, 0, true, A::None},
      // The arrows move the view, or with rows selected the cursor from change to change.
      {K::Left, 0, false, A::Earlier},
      {K::Right, 0, false, A::Later},
      {K::Left, 0, true, A::PreviousChange},
      {K::Right, kModShift, true, A::NextChange},
      {K::Delete, 0, false, A::DeleteRows},
      {K::Delete, kModShift, true, A::DeleteRows},
      {K::Escape, 0, true, A::Deselect},
      {K::F3, 0, false, A::FindNext},
      {K::F3, kModShift, false, A::FindPrevious},
      {K::F3, kCtrlShift, false, A::FindPrevious},
      // Shift+F10 alone opens the row menu.
      {K::F10, kModShift, true, A::OpenRowMenu},
      {K::F10, 0, true, A::None},
      {K::F10, kCtrlShift, true, A::None},
      {K::Other, 0, false, A::None},
      {K::Other, kModCtrl, true, A::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyCommand(c.key, c.modifiers, c.rows_selected), c.action)
        << "key " << static_cast<int>(c.key) << " modifiers " << c.modifiers << " selected " << c.rows_selected;
  }
}

}  // namespace
}  // namespace KelvoxTest
