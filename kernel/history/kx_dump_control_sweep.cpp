// TKxDumpControl::SweepRow: the row sweep (kx_dump_sweep.h) of one history,
// its columns' values read through the reader variable as the walk of the
// waveform view would read them record by record.
#include <algorithm>

#include "kernel/design/kx_var.h"
#include "kernel/history/kx_dump_control.h"
#include "kernel/text/kx_value_format.h"
#include "kernel/values/kx_data.h"

namespace Kelvox {

namespace {

// The plane bit of a declared index within var's range; -1 outside it.
int PlaneBit(const TKxVar& var, int index) {
  // A range may be declared in either direction, so the smaller of msb and lsb is the lower end;
  // for [0:7] as for [7:0], index 8 gives -1.
  const int32_t msb = var.Msb();
  if (index < std::min(msb, var.lsb) || index > std::max(msb, var.lsb)) return -1;
  const uint32_t position = var.BitPosition(index);
  return position < var.width ? static_cast<int>(position) : -1;
}

}  // namespace

TKxRowSweepValue TKxDumpControl::SweptValue(TKxVar* reader, TKxDumpBuffer& buffer,
                                            const TKxDumpBuffer::TPlace& place, uint64_t time,
                                            const TKxRowSweepRequest& request, bool text) {
  TKxRowSweepValue value;
  value.time = time;
  Extract(buffer, place);
  if (request.reads & kSweepCodes)
    value.code = static_cast<int>(reader->GetValue(kVarBitWithStrength, request.bit_index));
  if (request.reads & kSweepReals) value.real = reader->GetReal();
  if ((request.reads & kSweepNumbers) && reader->data && reader->data->IsLogic()) {
    value.real = ValueNumber(reader->data->A(), reader->data->B(), reader->width, static_cast<uint32_t>(request.format),
                             reader->IsSigned());
  }
  if (text && (request.reads & kSweepTexts)) {
    const char* chars = reader->GetString(kVarValueText, static_cast<uint32_t>(request.format));
    value.text = static_cast<int>(sweep_answer_.texts.size());
    sweep_answer_.texts.emplace_back(chars ? chars : "");
  }
  return value;
}

const TKxRowSweepAnswer* TKxDumpControl::SweepRow(TKxVar* var, TKxData* data,
                                                  const TKxRowSweepRequest& request) {
  TKxDumpBuffer* buffer = Find(data ? data : var ? var->data : nullptr);
  if (!var || !buffer) return nullptr;
  TKxSweepAsk ask;
  ask.start = request.start;
  ask.end = std::max(request.end, request.start);
  ask.column_starts = request.column_starts.data();
  ask.column_count = request.column_starts.size();
  ask.bit = request.bit_row && buffer->Nw() != kRealWords && !data ? PlaneBit(*var, request.bit_index) : -1;
  ask.limits = (request.reads & kSweepLimits) != 0;
  ask.numbers = (request.reads & kSweepNumbers) != 0 && buffer->Nw() != kRealWords;
  ask.number_format = static_cast<uint32_t>(request.format);
  ask.width = var->width;
  ask.declared_signed = var->IsSigned();
  // An event's records are its occurrences, each one whatever it holds.
  ask.every_record = var->Kind() == kVarKindEvent;
  // Columns whose values skip_covered leaves unread need no record read.
  const bool skip = request.skip_covered && !buffer->HasStrength();
  // A vector's numbers take the ranges of whole blocks of records where a
  // column holds many: its stroke covers them.
  ask.coarse = ask.bit < 0 && (ask.numbers && ask.limits ? true : skip && !ask.limits);
  sweep_.Sweep(*buffer, ask, swept_);

  TKxRowSweepAnswer& answer = sweep_answer_;
  answer.texts.clear();
  answer.columns.clear();
  TKxVar* reader = ShowReader(var, data ? data : var->data, *buffer);
  answer.has_before = swept_.has_before;
  if (swept_.has_before)
    answer.before = SweptValue(reader, *buffer, swept_.before, swept_.before_time, request, true);
  answer.has_after = swept_.has_after;
  if (swept_.has_after)
    answer.after = SweptValue(reader, *buffer, swept_.after, swept_.after_time, request, false);
  const std::size_t last_column = ask.column_count;
  // Of numbers alone, a column's value is the number the sweep read.
  const bool numbers_only = (request.reads & (kSweepCodes | kSweepReals | kSweepTexts)) == 0 && reader->data &&
                            reader->data->IsLogic();
  for (std::size_t i = 0; i < swept_.entries.size(); ++i) {
    const TKxSweepEntry& entry = swept_.entries[i];
    const TKxSweepEntry* after = i + 1 < swept_.entries.size() ? &swept_.entries[i + 1] : nullptr;
    const std::size_t next = after ? after->column : last_column;
    const bool text =
        entry.at_start || next >= entry.column + static_cast<std::size_t>(std::max(request.text_gap, 1));
    TKxRowSweepColumn column;
    column.column = static_cast<int>(entry.column);
    column.at_start = entry.at_start;
    column.changes = entry.records;
    column.unknown = entry.unknown;
    column.low = entry.low;
    column.high = entry.high;
    // A coarse column of numbers is drawn as the stroke of its range,
    // which holds its value too.
    const bool covered = (skip && !entry.at_start && entry.records > 1 && after && !after->at_start &&
                          after->column == entry.column + 1 && after->records > 1) ||
                         (entry.coarse && ask.numbers && ask.limits);
    if (covered) {
      column.value.time = entry.time;
      column.value.read = false;
    } else if (entry.has_number && numbers_only) {
      column.value.time = entry.time;
      column.value.real = entry.number;
    } else {
      const TKxDumpBuffer::TPlace place =
          entry.coarse ? buffer->PlaceIn(entry.last.chunk, entry.last.index) : entry.last;
      column.value = SweptValue(reader, *buffer, place, entry.time, request, text);
    }
    answer.columns.push_back(column);
  }
  return &answer;
}

}  // namespace Kelvox
