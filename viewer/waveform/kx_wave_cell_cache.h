// The waveform cells as images: a cell is drawn from its history once and
// then shown from its image until something it shows changes (the row, the
// view, its size, the colours, the font, the histories), so that placing or
// moving a cursor, which only draws its line over the cells, reads no
// history. Images have the screen's device pixel ratio, and hold only the
// part of a cell that is on the screen, never more than the window.
// A cell repainted whole without an image is drawn through one scratch
// canvas instead and its image made later, while the window is idle: on a
// HiDPI screen the images of every row (four times the pixels) no longer
// fit the processor's cache, and filling each one and then copying it onto
// the screen cost more than drawing the cells did.
#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

namespace Kelvox {

class TKxTimeRuler;
struct TKxWaveWire;

// Everything a waveform cell's picture depends on.
struct TKxWaveCellKey {
  const void* var = nullptr;
  const void* element = nullptr;
  const void* names = nullptr;
  uint32_t flags = 0;
  int format = 0, digits = 0, bitIndex = 0, colour = -1;
  int analog = 0;
  bool analogView = false;
  double numberMin = 0.0, numberMax = 0.0;
  double realMin = 0.0, realMax = 0.0;
  uint64_t viewStart = 0, viewEnd = 0;
  int xStart = 0, xEnd = 0;
  int width = 0, height = 0;
  // The part of the cell the picture holds (the part on the screen).
  int shownLeft = 0, shownTop = 0, shownWidth = 0, shownHeight = 0;
  double ratio = 1.0;
  uint64_t generation = 0;

  bool operator==(const TKxWaveCellKey&) const = default;
};

TKxWaveCellKey WaveCellKey(const TKxWaveWire& row, const TKxTimeRuler& ruler, int width, int height,
                           double ratio, uint64_t generation);

class TKxWaveCellCache {
 public:
  // The picture of row's cell made with this key; null when there is none.
  const QImage* Find(std::size_t row, const TKxWaveCellKey& key) const;
  // An opaque image of `size` device pixels to draw row's cell into: the
  // row's old picture when it has that size, so that a repaint of every
  // cell allocates nothing.
  QImage Canvas(std::size_t row, const QSize& size, double ratio);
  void Store(std::size_t row, const TKxWaveCellKey& key, QImage image);
  // The one canvas for cells drawn straight onto the screen: reused cell
  // after cell, it stays in the cache. Null when there is no memory.
  QImage& Scratch(const QSize& size, double ratio);
  // Row's cell was drawn without an image: one is to be made when idle.
  void Defer(std::size_t row);
  bool HasDeferred() const { return !deferred_.empty(); }
  // The rows deferred since the last call.
  std::vector<std::size_t> TakeDeferred();
  // Every picture is out of date (new colours, font or histories); their
  // memory stays for the next ones.
  void Invalidate() { ++generation_; }
  uint64_t Generation() const { return generation_; }
  // Pictures made since the start, for tests and benchmarks.
  uint64_t Made() const { return made_; }
  // The tallest and the widest picture kept (device pixels).
  QSize Largest() const;

 private:
  struct TEntry {
    TKxWaveCellKey key;
    QImage image;
  };
  std::vector<TEntry> entries_;
  std::vector<std::size_t> deferred_;
  QImage scratch_;
  uint64_t generation_ = 1;
  uint64_t made_ = 0;
};

}  // namespace Kelvox
