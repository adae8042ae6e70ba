// The rows of the waveform page and the row clipboard. Rows are made from
// the signals sent from the hierarchy page (AddSignals), split off vectors
// (AddBitRows) and made anew for arrays after every refresh (RebuildRows);
// everything a row learns about its signal it asks through the host.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "viewer/waveform/model/kx_wave_wire.h"

namespace Kelvox {

class TKxCursors;
class TKxViewerHost;

class TKxWaveRows {
 public:
  std::size_t Count() const { return rows_.size(); }
  bool Empty() const { return rows_.empty(); }
  TKxWaveWire& operator[](std::size_t i) { return rows_[i]; }
  const TKxWaveWire& operator[](std::size_t i) const { return rows_[i]; }
  std::vector<TKxWaveWire>& Rows() { return rows_; }
  const std::vector<TKxWaveWire>& Rows() const { return rows_; }
  std::vector<TKxWaveWire>& Clipboard() { return clipboard_; }

  // Every row destroyed (the clipboard stays).
  void Clear() { rows_.clear(); }

  // The names that rows of these signals start with (the dump's enum
  // types); replaces those given before.
  void SetDumpNames(std::unordered_map<const TKxVar*, std::shared_ptr<const TKxValueNames>> names) {
    dump_names_ = std::move(names);
  }

  // One row per variable, in order, from list position `position` on (past
  // the end: at the end); each watched by the kernel from now on and given
  // its values at the active cursors. Returns the number of rows added.
  std::size_t AddSignals(TKxViewerHost& host, const std::vector<TKxVar*>& variables, std::size_t position,
                         const TKxCursors& cursors);
  // One bit row per bit of the list ("(2,0),31": bits 0, 1, 2 and 31) from
  // list position `position` on. False, and nothing added, when the text
  // does not parse or names a bit outside the vector's range.
  bool AddBitRows(TKxViewerHost& host, const std::string& text, TKxVar* variable, std::size_t position,
                  const TKxCursors& cursors);
  // Drops the bit and element rows and makes element rows anew for the
  // elements of each array that have a history; real limits refreshed.
  void RebuildRows(TKxViewerHost& host);
  // More of the dump was read: every row stays (bit and element rows
  // too); the reals' limits may have widened.
  void RefreshRealLimits(TKxViewerHost& host);

  void UpdateCursorTexts(TKxViewerHost& host, TKxWaveWire& row, const TKxCursors& cursors);
  // The row's value at t (the view's left edge), made when the row's
  // last one was made for another time or format.
  const std::string& EdgeText(TKxViewerHost& host, TKxWaveWire& row, uint64_t t);
  // The histories changed: every edge text is made again when asked for.
  void ForgetEdgeTexts();
  void UpdateAllCursorTexts(TKxViewerHost& host, const TKxCursors& cursors);
  void ClearCursorTexts();

  // The variables of the rows AddSignals made, in order (a run's end makes
  // the rows anew from them).
  std::vector<TKxVar*> SignalVariables() const;

 private:
  TKxWaveWire MakeSignalRow(TKxViewerHost& host, TKxVar* variable);
  void AddElementRows(TKxViewerHost& host, TKxVar* array, std::vector<TKxWaveWire>& out);
  std::size_t Clamp(std::size_t position) const { return position < rows_.size() ? position : rows_.size(); }

  std::vector<TKxWaveWire> rows_;
  std::vector<TKxWaveWire> clipboard_;
  std::unordered_map<const TKxVar*, std::shared_ptr<const TKxValueNames>> dump_names_;
};

}  // namespace Kelvox
