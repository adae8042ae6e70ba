/*
 * Keeps one picture per row together with the key it was drawn for. A caller builds a key with
 * WaveCellKey and asks Find; on a miss it draws into the image from Canvas and hands it back
 * through Store, or draws through Scratch and notes the row with Defer for later.
 */
#include "viewer/waveform/kx_wave_cell_cache.h"

#include <algorithm>

#include "viewer/waveform/model/kx_time_ruler.h"
#include "viewer/waveform/model/kx_wave_wire.h"

namespace Kelvox {

TKxWaveCellKey WaveCellKey(const TKxWaveWire& row, const TKxTimeRuler& ruler, int width, int height,
                           double ratio, uint64_t generation) {
  TKxWaveCellKey key;
  key.var = row.var;
  key.element = row.element;
  // Kept as a bare address: names changed in place leave the key equal, so such a change needs a
  // new generation.
  key.names = row.names.get();
  key.flags = row.flags;
  key.format = row.format;
  key.digits = row.digits;
  key.bitIndex = row.bitIndex;
  key.colour = row.colour;
  key.analog = row.analog;
  key.analogView = row.analogView;
  key.numberMin = row.numberMin;
  key.numberMax = row.numberMax;
  key.realMin = row.realMin;
  key.realMax = row.realMax;
  key.viewStart = ruler.Start().Value();
  key.viewEnd = ruler.End().Value();
  key.xStart = ruler.StartX();
  key.xEnd = ruler.EndX();
  key.width = width;
  key.height = height;
  key.ratio = ratio;
  key.generation = generation;
  return key;
}

const QImage* TKxWaveCellCache::Find(std::size_t row, const TKxWaveCellKey& key) const {
  // An image is null in rows that Store's resize skipped and while Canvas has lent it out.
  if (row >= entries_.size() || !(entries_[row].key == key) || entries_[row].image.isNull()) return nullptr;
  return &entries_[row].image;
}

void TKxWaveCellCache::Store(std::size_t row, const TKxWaveCellKey& key, QImage image) {
  if (row >= entries_.size()) entries_.resize(row + 1);
  entries_[row] = {key, std::move(image)};
  ++made_;
}

QImage TKxWaveCellCache::Canvas(std::size_t row, const QSize& size, double ratio) {
  if (row < entries_.size()) {
    QImage& old = entries_[row].image;
    if (old.size() == size && old.devicePixelRatio() == ratio) {
      // The old pixels are about to be painted over, so the key must stop matching until Store
      // sets a new one. Moving the image out leaves no second owner here that would make painting
      // copy it.
      entries_[row].key = {};
      return std::move(old);
    }
  }
  QImage image(size, QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  return image;
}

QImage& TKxWaveCellCache::Scratch(const QSize& size, double ratio) {
  // The last cell's pixels, or uninitialised ones, are still in it: the caller has to paint the
  // whole area.
  if (scratch_.size() != size) scratch_ = QImage(size, QImage::Format_RGB32);
  scratch_.setDevicePixelRatio(ratio);
  return scratch_;
}

void TKxWaveCellCache::Defer(std::size_t row) {
  if (std::find(deferred_.begin(), deferred_.end(), row) == deferred_.end()) deferred_.push_back(row);
}

std::vector<std::size_t> TKxWaveCellCache::TakeDeferred() {
  std::vector<std::size_t> rows;
  rows.swap(deferred_);
  return rows;
}

QSize TKxWaveCellCache::Largest() const {
  QSize largest(0, 0);
  // Width and height may come from different pictures: 300 x 20 and 100 x 50 give 300 x 50.
  for (const TEntry& entry : entries_) largest = largest.expandedTo(entry.image.size());
  return largest;
}

}  // namespace Kelvox
