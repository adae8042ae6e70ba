// Synthetic VCD dumps: a deterministic generator used by the dump-generator
// program, the load benchmark and the reader tests. For a given seed and
// options the output is byte-for-byte the same on every run.
//
// The dump has a $date/$version/$timescale header, a few scope levels, a mix
// of scalars, 8/32/64/128-bit vectors with x and z digits, integers, a time,
// reals, events, a parameter and one code shared by two scopes; then a
// $dumpvars section and time steps with random changes. A caller may ask for
// the list of emitted changes, which serves tests as an independent model of
// what a reader must end up with.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace Kelvox {

struct TKxSynthOptions {
  uint64_t seed = 1;
  uint64_t target_bytes = 1 << 20;  // stop after the first time step that passes this size
  uint64_t first_time = 0;
  uint64_t time_increment = 0;      // mean step between time marks; 0 picks one that passes 2^32
  int scalars_per_scope = 6;
  int lanes = 4;                    // generate-style instances lanes[0] .. lanes[n-1]
  int max_changes_per_step = 12;
  bool keep_model = false;          // fill TKxSynthDump::changes
};

enum class TKxSynthKind { kWire, kReg, kInteger, kTime, kReal, kEvent, kParameter };

struct TKxSynthSignal {
  TKxSynthKind kind;
  int width;
  std::string code;
  std::string path;  // dotted full name below the top, e.g. "top.cpu.acc"
  std::string type;  // the $var type word
};

// One emitted change: the value text as written after the kind letter
// ("1", "x" for scalars; the digits of a vector; the number of a real).
struct TKxSynthChange {
  uint64_t time;
  int signal;
  char letter;  // 's' scalar, 'b' vector, 'r' real
  std::string value;
};

struct TKxSynthDump {
  std::vector<TKxSynthSignal> signals;
  std::vector<TKxSynthChange> changes;  // only with keep_model
  uint64_t last_time = 0;
  uint64_t bytes = 0;
  uint64_t value_changes = 0;
};

class TKxVcdSynth {
 public:
  explicit TKxVcdSynth(const TKxSynthOptions& options) : options_(options), state_(options.seed * 0x9E3779B97F4A7C15ull + 1) {}

  // Writes the whole dump through `sink(data, size)`, in pieces of a few
  // hundred kilobytes.
  template <typename Sink>
  TKxSynthDump Generate(Sink&& sink) {
    TKxSynthDump dump;
    DeclareSignals(dump);
    std::string out;
    out.reserve(kChunk + 4096);
    WriteHeader(dump, out);
    WriteDumpvars(dump, out);
    uint64_t now = options_.first_time;
    const uint64_t increment = options_.time_increment ? options_.time_increment : DefaultIncrement();
    while (dump.bytes + out.size() < options_.target_bytes) {
      now += 1 + Next() % (2 * increment);
      WriteStep(dump, now, out);
      if (out.size() >= kChunk) Flush(dump, out, sink);
    }
    dump.last_time = now;
    Flush(dump, out, sink);
    return dump;
  }

  // Convenience: the whole dump as one string.
  std::string GenerateText(TKxSynthDump* dump_out = nullptr) {
    std::string text;
    TKxSynthDump dump = Generate([&](const char* data, std::size_t size) { text.append(data, size); });
    if (dump_out) *dump_out = std::move(dump);
    return text;
  }

  // Convenience: the whole dump into a file; false when it cannot be written.
  bool GenerateFile(const char* path, TKxSynthDump* dump_out = nullptr) {
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    bool ok = true;
    TKxSynthDump dump = Generate([&](const char* data, std::size_t size) {
      if (ok && std::fwrite(data, 1, size, file) != size) ok = false;
    });
    if (std::fclose(file) != 0) ok = false;
    if (dump_out) *dump_out = std::move(dump);
    return ok;
  }

 private:
  static constexpr std::size_t kChunk = 256 * 1024;

  uint64_t Next() {
    // splitmix64: fast, good enough, and the same everywhere.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // Identifier codes as simulators make them: base-94 numbers over '!'..'~'.
  static std::string CodeFor(int index) {
    std::string code;
    do {
      code += static_cast<char>('!' + index % 94);
      index /= 94;
    } while (index > 0);
    return code;
  }

  // A step size that takes a dump of the target size past 2^32, so long
  // dumps exercise 64-bit time marks.
  uint64_t DefaultIncrement() const {
    const uint64_t steps = options_.target_bytes / 64 + 1;
    const uint64_t wanted = (uint64_t{1} << 33) / steps;
    return wanted ? wanted : 1;
  }

  void Add(TKxSynthDump& dump, TKxSynthKind kind, int width, const std::string& path, const char* type) {
    dump.signals.push_back({kind, width, CodeFor(static_cast<int>(dump.signals.size())), path, type});
  }

  void DeclareScope(TKxSynthDump& dump, const std::string& scope) {
    for (int i = 0; i < options_.scalars_per_scope; ++i)
      Add(dump, i % 2 ? TKxSynthKind::kReg : TKxSynthKind::kWire, 1, scope + ".s" + std::to_string(i),
          i % 2 ? "reg" : "wire");
    static constexpr int kWidths[] = {8, 32, 64, 128};
    for (int w : kWidths) Add(dump, TKxSynthKind::kReg, w, scope + ".v" + std::to_string(w), "reg");
  }

  void DeclareSignals(TKxSynthDump& dump) {
    DeclareScope(dump, "top");
    Add(dump, TKxSynthKind::kInteger, 32, "top.count", "integer");
    Add(dump, TKxSynthKind::kTime, 64, "top.stamp", "time");
    Add(dump, TKxSynthKind::kReal, 1, "top.level", "real");
    Add(dump, TKxSynthKind::kEvent, 1, "top.tick", "event");
    Add(dump, TKxSynthKind::kParameter, 16, "top.DEPTH", "parameter");
    DeclareScope(dump, "top.cpu");
    DeclareScope(dump, "top.cpu.alu");
    Add(dump, TKxSynthKind::kReal, 1, "top.cpu.alu.gain", "real");
    for (int i = 0; i < options_.lanes; ++i) DeclareScope(dump, "top.lanes[" + std::to_string(i) + "]");
  }

  // The scope path of a signal: everything before the last dot.
  static std::string ScopeOf(const std::string& path) { return path.substr(0, path.rfind('.')); }
  static std::string NameOf(const std::string& path) { return path.substr(path.rfind('.') + 1); }

  void OpenScopes(const std::string& from, const std::string& to, std::string& out) {
    // Close the scopes of `from` that are not a prefix of `to`, open the rest.
    std::vector<std::string> a = Split(from), b = Split(to);
    std::size_t common = 0;
    while (common < a.size() && common < b.size() && a[common] == b[common]) ++common;
    for (std::size_t i = a.size(); i > common; --i) out += "$upscope $end\n";
    for (std::size_t i = common; i < b.size(); ++i) out += "$scope module " + b[i] + " $end\n";
  }

  static std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    if (path.empty()) return parts;
    for (;;) {
      const std::size_t dot = path.find('.', start);
      parts.push_back(path.substr(start, dot - start));
      if (dot == std::string::npos) break;
      start = dot + 1;
    }
    return parts;
  }

  void WriteHeader(const TKxSynthDump& dump, std::string& out) {
    out += "$date\n\tMon Jan  5 10:00:00 2026\n$end\n";
    out += "$version\n\tKelvox synthetic dump, seed " + std::to_string(options_.seed) + "\n$end\n";
    out += "$timescale\n\t1ps\n$end\n";
    std::string open;
    for (const TKxSynthSignal& s : dump.signals) {
      const std::string scope = ScopeOf(s.path);
      OpenScopes(open, scope, out);
      open = scope;
      out += "$var " + s.type + " " + std::to_string(s.width) + " " + s.code + " " + NameOf(s.path);
      if (s.width > 1 && s.kind != TKxSynthKind::kInteger && s.kind != TKxSynthKind::kTime)
        out += " [" + std::to_string(s.width - 1) + ":0]";
      out += " $end\n";
    }
    // The same signal seen from a second scope: one code, two variables.
    OpenScopes(open, "top.cpu", out);
    open = "top.cpu";
    out += "$var wire 1 " + dump.signals[0].code + " s0_alias $end\n";
    OpenScopes(open, "", out);
    out += "$enddefinitions $end\n";
  }

  void WriteDumpvars(TKxSynthDump& dump, std::string& out) {
    out += "#" + std::to_string(options_.first_time) + "\n$dumpvars\n";
    for (int i = 0; i < static_cast<int>(dump.signals.size()); ++i) {
      if (dump.signals[i].kind == TKxSynthKind::kEvent) continue;
      WriteChange(dump, i, options_.first_time, out, true);
    }
    out += "$end\n";
  }

  void WriteStep(TKxSynthDump& dump, uint64_t now, std::string& out) {
    out += '#';
    out += std::to_string(now);
    out += '\n';
    const int n = 1 + static_cast<int>(Next() % options_.max_changes_per_step);
    const int count = static_cast<int>(dump.signals.size());
    for (int k = 0; k < n; ++k) {
      // Scalars change most often, as in real dumps: favour the first ones.
      const int i = Next() % 4 ? static_cast<int>(Next() % options_.scalars_per_scope)
                               : static_cast<int>(Next() % count);
      if (dump.signals[i].kind == TKxSynthKind::kParameter) continue;
      WriteChange(dump, i, now, out, false);
    }
  }

  char Digit(int x_rate) {
    const uint64_t r = Next() % 1000;
    if (static_cast<int>(r) < x_rate) return r % 2 ? 'x' : 'z';
    return r % 2 ? '1' : '0';
  }

  void WriteChange(TKxSynthDump& dump, int i, uint64_t now, std::string& out, bool initial) {
    const TKxSynthSignal& s = dump.signals[i];
    std::string value;
    char letter = 'b';
    switch (s.kind) {
      case TKxSynthKind::kEvent:
        letter = 's';
        value = "1";
        break;
      case TKxSynthKind::kReal:
        letter = 'r';
        value = RealText(initial);
        break;
      case TKxSynthKind::kParameter:
        value = "1000000000";
        break;
      default:
        if (s.width == 1) {
          letter = 's';
          value = initial ? "x" : std::string(1, Digit(30));
        } else {
          value = VectorText(s.width, initial);
        }
    }
    if (letter == 's') {
      out += value;
    } else {
      out += letter;
      out += value;
      out += ' ';
    }
    out += s.code;
    out += '\n';
    ++dump.value_changes;
    if (options_.keep_model) dump.changes.push_back({now, i, letter, std::move(value)});
  }

  std::string RealText(bool initial) {
    if (initial) return "0";
    static constexpr const char* kReals[] = {"1.5", "-2.25", "3.125e-3", "1e+20", "0.1", "-7"};
    return kReals[Next() % 6];
  }

  // Vector digits as simulators write them: leading zeros dropped, all-x
  // and all-z as one digit, occasionally a few x/z digits inside.
  std::string VectorText(int width, bool initial) {
    if (initial) return "x";
    const uint64_t r = Next() % 100;
    if (r < 3) return r ? "z" : "x";
    std::string digits(static_cast<std::size_t>(width), '0');
    const int x_rate = r < 10 ? 60 : 0;
    for (int b = 0; b < width; ++b) digits[b] = Digit(x_rate);
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return "0";
    // A leading x or z would extend over the dropped zeros: keep one zero.
    if (digits[first] != '1') return digits.substr(first - (first > 0 ? 1 : 0));
    return digits.substr(first);
  }

  template <typename Sink>
  static void Flush(TKxSynthDump& dump, std::string& out, Sink& sink) {
    if (out.empty()) return;
    sink(out.data(), out.size());
    dump.bytes += out.size();
    out.clear();
  }

  TKxSynthOptions options_;
  uint64_t state_;
};

}  // namespace Kelvox
